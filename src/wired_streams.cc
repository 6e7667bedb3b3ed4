// Tying the streams of a run together.
#include "wired_streams.h"

namespace faro {

namespace {

/// Whether anything of faro's text is shown on a console.
bool shown(const ConsoleFacts& facts) { return facts.out_console || facts.err_shown; }

}  // namespace

WiredStreams::WiredStreams(ByteSource& in, const Keyboard* keyboard, ByteSink& out, ByteSink& err,
                           const ConsoleFacts& facts)
    : line_(shown(facts) && facts.typed_there ? keyboard : nullptr),
      out_(out, facts.out_console ? Buffering::kNone : Buffering::kBlocks,
           facts.out_console ? &line_ : nullptr),
      err_(err, Buffering::kNone, facts.err_shown ? &line_ : nullptr),
      in_(in, out_, shown(facts) && facts.typed_there ? &line_ : nullptr) {
  err_.tie(out_);
}

}  // namespace faro
