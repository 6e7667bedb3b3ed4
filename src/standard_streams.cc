// Tying the standard streams together.
#include "standard_streams.h"

namespace faro {

StandardStreams::StandardStreams()
    : stdin_(kStdin),
      stdout_(kStdout),
      stderr_(kStderr),
      typed_here_(same_console(kStdin, kStdout)),
      line_(typed_here_ ? &stdin_ : nullptr),
      shown_(stdout_.console() ? &line_ : nullptr),
      out_(stdout_, stdout_.console() ? Buffering::kNone : Buffering::kBlocks, shown_),
      err_(stderr_, Buffering::kNone, same_console(kStderr, kStdout) ? shown_ : nullptr),
      in_(stdin_, out_, typed_here_ ? shown_ : nullptr) {}

}  // namespace faro
