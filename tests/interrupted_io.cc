// A library that the end-to-end tests preload into faro: on the standard streams, read and
// write now and then fail with EINTR, as when a signal arrives, and now and then do only
// part of what they were asked, as a pipe or a console may. Every retry loop then runs,
// and the transcript must still come out whole. Each disturbance is recorded in
// FARO_RECORD's file (act_record.h): "interrupted read", "cut read", "interrupted write",
// "cut write".
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

#include "act_record.h"

namespace {

/// What a call on a standard stream does, in a fixed round.
enum class Turn { kWhole, kInterrupted, kPart };

/// The round: one call in three whole, one interrupted, one doing part of its work. Reads
/// and writes share it, so that each meets every turn in the course of a run.
Turn next_turn() {
  static unsigned calls = 0;
  switch (calls++ % 3) {
    case 0:
      return Turn::kInterrupted;
    case 1:
      return Turn::kPart;
    default:
      return Turn::kWhole;
  }
}

/// Whether `fd` is one of the standard streams, the only descriptors that are disturbed.
bool is_standard_stream(int fd) { return fd >= 0 && fd <= 2; }

/// The real function called `name`, the one that this library's stands in front of.
template <typename Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

/// Calls `call` with the count to ask for, or fails with EINTR, as this call's turn says;
/// `what` names the call in the record.
template <typename Call>
ssize_t disturbed(std::string_view what, int fd, size_t count, Call call) {
  if (!is_standard_stream(fd) || count == 0) return call(count);
  switch (next_turn()) {
    case Turn::kInterrupted:
      faro_record::note("interrupted", what);
      errno = EINTR;
      return -1;
    case Turn::kPart:
      // Only a call that asks for more than a byte can be cut short.
      if (count > 1) faro_record::note("cut", what);
      return call((count + 1) / 2);
    case Turn::kWhole:
      break;
  }
  return call(count);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  static const auto real_read = real<ssize_t (*)(int, void*, size_t)>("read");
  return disturbed("read", fd, count, [&](size_t asked) { return real_read(fd, buffer, asked); });
}

extern "C" ssize_t write(int fd, const void* data, size_t count) {
  static const auto real_write = real<ssize_t (*)(int, const void*, size_t)>("write");
  return disturbed("write", fd, count, [&](size_t asked) { return real_write(fd, data, asked); });
}
