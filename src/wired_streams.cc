// Tying the streams of a run together.
#include "wired_streams.h"

namespace faro {

namespace {

/// Whether anything of faro's text is shown on a console.
bool shown(const ConsoleFacts& facts) { return facts.out_console || facts.err_shown; }

}  // namespace

WiredStreams::WiredStreams(ByteSource& in, const Keyboard* keyboard, JobControl* job, ByteSink& out,
                           ByteSink& err, const ConsoleFacts& facts)
    : line_(shown(facts) && facts.typed_there ? keyboard : nullptr, shown(facts) ? job : nullptr),
      out_(out, facts.out_console ? Buffering::kNone : Buffering::kBlocks,
           facts.out_console ? &line_ : nullptr),
      err_(err, Buffering::kNone, facts.err_shown ? &line_ : nullptr),
      in_(in, out_, shown(facts) ? &line_ : nullptr) {
  err_.tie(out_);
  if (job != nullptr && shown(facts)) job->report_resumes_to(in_);
}

}  // namespace faro
