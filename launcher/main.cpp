#include "StartCommand.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
constexpr char clientPath[] = "bin/Vexto.exe";
#else
constexpr char clientPath[] = "bin/Vexto";
#endif

// Arguments are ignored. The path is relative to the current directory, so a launcher started
// from elsewhere says so instead of failing without a word.
int main()
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(clientPath, error)) {
        std::fprintf(stderr,
                     "Vexto_Launcher: %s fehlt; der Launcher muss aus dem Installationsordner "
                     "gestartet werden.\n",
                     clientPath);
        return 1;
    }
    if (!startCommand(clientPath)) {
        std::fprintf(stderr, "Vexto_Launcher: %s konnte nicht gestartet werden.\n", clientPath);
        return 1;
    }
    return 0;
}
