# Cross-build for Windows x86-64 with Debian's MinGW-w64 (POSIX thread model).
#
#     cmake -S . -B build/windows/client -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-x86_64.cmake -DVEXTO_WINDOWS_QT=<Qt prefix> \
#         -DVEXTO_WINDOWS_OPENSSL=<OpenSSL prefix>
#
# tools/package-windows builds both prefixes and passes them. Tests run under Wine through
# CMAKE_CROSSCOMPILING_EMULATOR when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(vexto_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${vexto_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${vexto_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${vexto_mingw}-windres)

set(VEXTO_WINDOWS_QT "" CACHE PATH "Qt 5 built for Windows x86-64 with MinGW")
set(VEXTO_WINDOWS_OPENSSL "" CACHE PATH "OpenSSL built for Windows x86-64 with MinGW")
# try_compile projects see only what is listed here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VEXTO_WINDOWS_QT VEXTO_WINDOWS_OPENSSL)

set(CMAKE_FIND_ROOT_PATH /usr/${vexto_mingw} ${VEXTO_WINDOWS_QT} ${VEXTO_WINDOWS_OPENSSL})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(VEXTO_WINDOWS_OPENSSL)
    set(OPENSSL_ROOT_DIR ${VEXTO_WINDOWS_OPENSSL})
endif()

find_program(VEXTO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VEXTO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VEXTO_WINE})
endif()
