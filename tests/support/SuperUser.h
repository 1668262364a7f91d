#pragma once

// True when the test process ignores file permission bits (root on POSIX systems). On Windows
// a read-only file stays read-only for every user, administrators included.
bool isSuperUser();
