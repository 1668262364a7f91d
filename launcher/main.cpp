#include "StartCommand.h"

#ifdef _WIN32
constexpr char clientPath[] = "bin/Vexto.exe";
#else
constexpr char clientPath[] = "bin/Vexto";
#endif

// Arguments are ignored and the exit code is always 0, whatever happens to the client.
int main()
{
    startCommand(clientPath);
    return 0;
}
