#pragma once

#ifdef _WIN32
#include <string>

// UTF-8 as the UTF-16 that Windows' wide functions take.
std::wstring wideText(const std::string& text);
#endif
