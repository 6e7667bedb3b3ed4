// Reading a count the way "%d" reads a decimal integer from text input.
#ifndef FARO_COUNT_READER_H_
#define FARO_COUNT_READER_H_

#include <cstdint>

#include "text_stream.h"

namespace faro {

/// How a read of a count ended.
enum class ReadStatus {
  kNumber,      ///< a number in the 32-bit signed range was read
  kNoNumber,    ///< no digit followed the white space and the optional sign
  kOutOfRange,  ///< the digits stand for a number outside the 32-bit signed range
  kEnd,         ///< the input ended before any digit, or failed before the number ended
};

/// The outcome of read_count(): `value` holds the number when `status` is kNumber, else 0.
struct ReadResult {
  ReadStatus status;
  std::int32_t value;
};

/// Reads one decimal integer: skips tab, line feed, vertical tab, form feed, carriage return
/// and space, takes an optional "+" or "-", then every decimal digit that follows. The first
/// byte that is not a digit stays unread. However many digits there are, no memory is used
/// beyond the input's own buffer. A number that a read error cuts short is no number: the
/// read ends as kEnd, and the input's failed() tells why. A sign and digits typed before
/// a stop and a resume are gone from the console, and are dropped: the number is what is
/// typed after the resume.
ReadResult read_count(TextInput& in);

/// Consumes the input up to and including the next line feed, or to the end of the input;
/// a stop and a resume also end the line, which the console no longer shows.
void discard_line(TextInput& in);

}  // namespace faro

#endif  // FARO_COUNT_READER_H_
