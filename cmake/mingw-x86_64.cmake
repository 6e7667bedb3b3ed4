# Cross-compiles a 64-bit Windows console program, which Wine's 64-bit half runs where the
# kernel runs no 32-bit x86 program, so that the Windows code is tested there too.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
