// A library that the end-to-end tests preload into faro to make one system call fail on
// purpose, as a real system now and then does: FARO_FAIL=CALL:N:ERRNO makes the Nth use of
// CALL (counted from 1) fail with the error ERRNO, and CALL:N-:ERRNO every use from the
// Nth on. CALL is poll, ppoll, read, write, ioctl, tcgetattr, fstat, open, ttyname_r,
// sigaction (its uses for the job control's signals), pthread_sigmask or iconv_open; ERRNO
// is a number or one of the names below. Without FARO_FAIL every call goes through.
#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdlib>
#include <string>
#include <string_view>

#include "faro_fail.h"

namespace {

/// The errors the tests name, by name; a number names itself.
constexpr struct {
  const char* name;
  int value;
} kErrors[] = {{"EINTR", EINTR},   {"EAGAIN", EAGAIN}, {"EIO", EIO},      {"ENOMEM", ENOMEM},
               {"EMFILE", EMFILE}, {"ENOTTY", ENOTTY}, {"EINVAL", EINVAL}};

/// The errno that FARO_FAIL names.
int named_error() {
  static const int value = [] {
    const std::string_view error = faro_fail::failure().error;
    for (const auto& known : kErrors) {
      if (error == known.name) return known.value;
    }
    int number = 0;
    const char* const end = error.data() + error.size();
    const auto [stop, fault] = std::from_chars(error.data(), end, number);
    if (fault != std::errc() || stop != end || number <= 0) faro_fail::unknown_error();
    return number;
  }();
  return value;
}

/// Whether this use of `call` is the one to fail; sets errno when it is.
bool fails(std::string_view call, unsigned long& uses) {
  if (!faro_fail::fails_now(call, uses)) return false;
  errno = named_error();
  return true;
}

/// The real function called `name`, the one that this library's stands in front of.
template <typename Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int poll(pollfd* fds, nfds_t count, int timeout) {
  static const auto real_poll = real<int (*)(pollfd*, nfds_t, int)>("poll");
  static unsigned long uses = 0;
  if (fails("poll", uses)) return -1;
  return real_poll(fds, count, timeout);
}

extern "C" int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
  static const auto real_ppoll =
      real<int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*)>("ppoll");
  static unsigned long uses = 0;
  if (fails("ppoll", uses)) return -1;
  return real_ppoll(fds, count, timeout, mask);
}

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  static const auto real_read = real<ssize_t (*)(int, void*, size_t)>("read");
  static unsigned long uses = 0;
  if (fails("read", uses)) return -1;
  return real_read(fd, buffer, count);
}

extern "C" ssize_t write(int fd, const void* data, size_t count) {
  static const auto real_write = real<ssize_t (*)(int, const void*, size_t)>("write");
  static unsigned long uses = 0;
  if (fails("write", uses)) return -1;
  return real_write(fd, data, count);
}

extern "C" int ioctl(int fd, unsigned long request, ...) {
  static const auto real_ioctl = real<int (*)(int, unsigned long, void*)>("ioctl");
  static unsigned long uses = 0;
  va_list rest;
  va_start(rest, request);
  void* const argument = va_arg(rest, void*);
  va_end(rest);
  if (fails("ioctl", uses)) return -1;
  return real_ioctl(fd, request, argument);
}

extern "C" int tcgetattr(int fd, termios* modes) {
  static const auto real_tcgetattr = real<int (*)(int, termios*)>("tcgetattr");
  static unsigned long uses = 0;
  if (fails("tcgetattr", uses)) return -1;
  return real_tcgetattr(fd, modes);
}

extern "C" int fstat(int fd, struct stat* status) {
  static const auto real_fstat = real<int (*)(int, struct stat*)>("fstat");
  static unsigned long uses = 0;
  if (fails("fstat", uses)) return -1;
  return real_fstat(fd, status);
}

extern "C" int open(const char* path, int flags, ...) {
  static const auto real_open = real<int (*)(const char*, int, mode_t)>("open");
  static unsigned long uses = 0;
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(rest, int)) : 0;
  va_end(rest);
  if (fails("open", uses)) return -1;
  return real_open(path, flags, mode);
}

extern "C" int sigaction(int signal, const struct sigaction* action, struct sigaction* old) {
  static const auto real_sigaction =
      real<int (*)(int, const struct sigaction*, struct sigaction*)>("sigaction");
  static unsigned long uses = 0;
  // Only the uses for the job control's signals count: the coverage build's faro sets up
  // other signals before main.
  const bool job_signal =
      signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU || signal == SIGCONT;
  if (job_signal && fails("sigaction", uses)) return -1;
  return real_sigaction(signal, action, old);
}

extern "C" int pthread_sigmask(int how, const sigset_t* mask, sigset_t* old) {
  static const auto real_pthread_sigmask =
      real<int (*)(int, const sigset_t*, sigset_t*)>("pthread_sigmask");
  static unsigned long uses = 0;
  if (fails("pthread_sigmask", uses)) return errno;
  return real_pthread_sigmask(how, mask, old);
}

extern "C" int pipe2(int ends[2], int flags) {
  static const auto real_pipe2 = real<int (*)(int*, int)>("pipe2");
  static unsigned long uses = 0;
  if (fails("pipe2", uses)) return -1;
  return real_pipe2(ends, flags);
}

extern "C" int ttyname_r(int fd, char* name, size_t size) {
  static const auto real_ttyname_r = real<int (*)(int, char*, size_t)>("ttyname_r");
  static unsigned long uses = 0;
  if (fails("ttyname_r", uses)) return errno;
  return real_ttyname_r(fd, name, size);
}

extern "C" iconv_t iconv_open(const char* to, const char* from) {
  static const auto real_iconv_open = real<iconv_t (*)(const char*, const char*)>("iconv_open");
  static unsigned long uses = 0;
  if (fails("iconv_open", uses)) return reinterpret_cast<iconv_t>(-1);
  return real_iconv_open(to, from);
}
