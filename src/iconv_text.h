// Shift_JIS text converted with iconv, whole characters at a time, on POSIX systems.
#ifndef FARO_ICONV_TEXT_H_
#define FARO_ICONV_TEXT_H_

#include <iconv.h>

#include <cstddef>
#include <string_view>

namespace faro {

/// Converts the start of `text` with `converter`, which converts from code page 932, into
/// `out`, which has room for `capacity` bytes, and removes what it converted from `text`.
/// A character that the converter refuses goes out as its Shift_JIS bytes, both of them
/// together, so that nothing is lost and no trail byte is shown as a character of its own.
/// Returns how many bytes it wrote to `out`.
std::size_t convert_some(iconv_t converter, std::string_view& text, char* out,
                         std::size_t capacity);

}  // namespace faro

#endif  // FARO_ICONV_TEXT_H_
