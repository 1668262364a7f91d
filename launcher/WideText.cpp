/*
 * Converts UTF-8 to UTF-16 with one call that measures and one that fills.
 */
#include "WideText.h"

#ifdef _WIN32
#include <windows.h>

std::wstring wideText(const std::string& text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    // 0 is a failure, 1 the terminator alone.
    if (length <= 1) {
        return std::wstring();
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), length);
    // The measured length includes the terminator.
    wide.pop_back();
    return wide;
}
#endif
