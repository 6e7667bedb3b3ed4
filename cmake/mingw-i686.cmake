# Cross-compiles the 32-bit Windows console program, faro.exe as it is shipped.
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
