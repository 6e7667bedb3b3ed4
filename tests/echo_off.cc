// A helper that the Windows tests run under Wine: turns off the echo of typed input on its
// console, as a program that starts faro.exe may, and with --keys first also the console's
// line input, so that each key is handed over as it is typed; then runs the command line
// that follows and exits with that command's status.
#include <windows.h>

#include <cwchar>

int main() {
  // The command line after this program's own name, which may stand in quotes.
  wchar_t* rest = ::GetCommandLineW();
  const wchar_t end = *rest == L'"' ? L'"' : L' ';
  if (*rest == L'"') ++rest;
  while (*rest != L'\0' && *rest != end) ++rest;
  if (*rest == L'"') ++rest;
  while (*rest == L' ') ++rest;
  DWORD off = ENABLE_ECHO_INPUT;
  if (std::wcsncmp(rest, L"--keys ", 7) == 0) {
    off |= ENABLE_LINE_INPUT;
    rest += 7;
  }
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!::GetConsoleMode(input, &mode) || !::SetConsoleMode(input, mode & ~off)) return 125;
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
