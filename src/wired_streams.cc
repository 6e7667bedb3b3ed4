// Tying the streams of a run together.
#include "wired_streams.h"

namespace faro {

// Members are built in declaration order, so line_ must stay declared before the streams that
// point to it, and out_ before in_.
WiredStreams::WiredStreams(ByteSource& in, ByteSink& out, ByteSink& err, const Console& console)
    : line_(console.keyboard, console.job, console.shell),
      out_(out, console.out_on_console ? Buffering::kNone : Buffering::kBlocks,
           console.out_on_console ? &line_ : nullptr),
      err_(err, Buffering::kNone, console.err_on_console ? &line_ : nullptr),
      in_(in, out_, line_, console.input) {
  // Matters when out_ collects blocks: its pending text would otherwise come out after a later
  // error message.
  err_.tie(out_);
}

}  // namespace faro
