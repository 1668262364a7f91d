/*
 * Picks its output at compile time: Windows widens the UTF-8 message for a modal box, elsewhere
 * stderr gets it unchanged.
 */
#include "FailureMessage.h"

#ifdef _WIN32
#include "WideText.h"

#include <windows.h>
#else
#include <cstdio>
#endif

#ifdef _WIN32

void showFailure(const std::string& message)
{
    MessageBoxW(nullptr, wideText(message).c_str(), L"Eldrakar Vexto",
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

#else

void showFailure(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
}

#endif
