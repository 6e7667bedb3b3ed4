// Force-included, in the test build faro_faults.exe only, into the Windows side of the
// standard streams: the calls there that can fail go through tests/windows_faults.cc,
// which makes the one that FARO_FAIL names fail on purpose. The shipped faro.exe never
// sees this file.
#ifndef FARO_TESTS_WINDOWS_FAULTS_H_
#define FARO_TESTS_WINDOWS_FAULTS_H_

#include <io.h>
#include <windows.h>

int faro_fault_write(int fd, const void* data, unsigned count);
int faro_fault_read(int fd, void* buffer, unsigned count);
BOOL WINAPI faro_fault_WriteConsoleW(HANDLE console, const VOID* text, DWORD units, LPDWORD written,
                                     LPVOID reserved);
BOOL WINAPI faro_fault_ReadConsoleW(HANDLE console, LPVOID text, DWORD units, LPDWORD read,
                                    PCONSOLE_READCONSOLE_CONTROL control);
BOOL WINAPI faro_fault_GetConsoleMode(HANDLE console, LPDWORD mode);

#define _write faro_fault_write
#define _read faro_fault_read
#define WriteConsoleW faro_fault_WriteConsoleW
#define ReadConsoleW faro_fault_ReadConsoleW
#define GetConsoleMode faro_fault_GetConsoleMode

#endif  // FARO_TESTS_WINDOWS_FAULTS_H_
