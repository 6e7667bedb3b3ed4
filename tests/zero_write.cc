// A library that the end-to-end tests preload into faro: every write to standard output
// takes nothing and reports so, as a device that accepts no bytes may. Each such write is
// recorded as "took nothing" in FARO_RECORD's file (act_record.h).
#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>

#include "act_record.h"

extern "C" ssize_t write(int fd, const void* data, size_t count) {
  static const auto real_write =
      reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(::dlsym(RTLD_NEXT, "write"));
  if (fd == STDOUT_FILENO) {
    faro_record::note("took nothing");
    return 0;
  }
  return real_write(fd, data, count);
}
