#include "Wine.h"

#ifdef _WIN32
#include <windows.h>
#endif

bool runningUnderWine()
{
#ifdef _WIN32
    // Only Wine's ntdll exports its version.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}
