// A helper that the Windows tests run under Wine: turns off the echo of typed input on its
// console, as a program that starts faro.exe may, then runs the command line that follows
// its own name and exits with that command's status.
#include <windows.h>

#include <cwchar>

int main() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!::GetConsoleMode(input, &mode) || !::SetConsoleMode(input, mode & ~ENABLE_ECHO_INPUT)) {
    return 125;
  }
  // The command line after this program's own name, which may stand in quotes.
  wchar_t* rest = ::GetCommandLineW();
  const wchar_t end = *rest == L'"' ? L'"' : L' ';
  if (*rest == L'"') ++rest;
  while (*rest != L'\0' && *rest != end) ++rest;
  if (*rest == L'"') ++rest;
  while (*rest == L' ') ++rest;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, rest, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
    return 126;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
