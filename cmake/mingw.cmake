# Cross-compiles a Windows console program with Debian's MinGW-w64 toolchain for the
# processor that the including toolchain file names in CMAKE_SYSTEM_PROCESSOR, in its POSIX
# thread model, whose std::mutex GoogleTest needs; faro itself starts no thread.
set(CMAKE_SYSTEM_NAME Windows)
set(faro_mingw ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${faro_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${faro_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${faro_mingw}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${faro_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
