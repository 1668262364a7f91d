#pragma once

// Whether this Windows program runs under Wine rather than on Windows itself.
bool runningUnderWine();
