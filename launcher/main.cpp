#include "FailureMessage.h"
#include "StartCommand.h"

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
        showFailure(std::string("Vexto_Launcher: ") + clientPath +
                    " fehlt; der Launcher muss aus dem Installationsordner gestartet werden.");
        return 1;
    }
    if (!startCommand(clientPath)) {
        showFailure(std::string("Vexto_Launcher: ") + clientPath +
                    " konnte nicht gestartet werden.");
        return 1;
    }
    return 0;
}
