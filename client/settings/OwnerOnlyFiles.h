#pragma once

#include <QString>

class QFile;

// Files that hold what only the player may read, made so from the start: on POSIX systems with
// the owner's rights alone, whatever the umask allows; on Windows with the rights the folder
// hands down.

// Makes the folder unless it is there already (a folder that exists keeps its rights).
bool makeOwnerOnlyFolder(const QString& path);

// Opens the file for appending, creating it owner-only when it does not exist yet; an existing
// file keeps its rights.
bool openOwnerOnlyForAppend(QFile& file);
