// The write that every platform's FdSink starts with: a console gets whole characters.
#include "os_io.h"

namespace faro {

bool FdSink::write(const char* data, std::size_t size) {
  wrote_any_ = false;
  began_after_signal_ = false;
  const std::string_view text(data, size);
  if (device_ != Device::kConsole) return write_bytes(text);
  const auto [finished, rest] = held_.take(text);
  return write_console(finished) && write_console(rest);
}

}  // namespace faro
