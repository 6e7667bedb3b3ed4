// Converting Shift_JIS text with iconv, a whole character at a time.
#include "iconv_text.h"

#include <cerrno>
#include <cstring>

#include "shift_jis.h"

namespace faro {

std::size_t convert_some(iconv_t converter, std::string_view& text, char* out,
                         std::size_t capacity) {
  char* in_at = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* out_at = out;
  std::size_t out_left = capacity;
  // Convert until the text ends or the room does; iconv stops at each character it
  // refuses, which is copied as it stands before converting goes on after it.
  while (in_left > 0 &&
         ::iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1)) {
    const std::size_t raw =
        is_lead_byte(static_cast<unsigned char>(*in_at)) && in_left >= 2 ? 2 : 1;
    if (errno == E2BIG || out_left < raw) break;
    std::memcpy(out_at, in_at, raw);
    out_at += raw;
    out_left -= raw;
    in_at += raw;
    in_left -= raw;
  }
  ::iconv(converter, nullptr, nullptr, &out_at, &out_left);
  text.remove_prefix(text.size() - in_left);
  return capacity - out_left;
}

}  // namespace faro
