// Tying the streams of a run together.
#include "wired_streams.h"

namespace faro {

// Members are built in declaration order, so line_ and out_ exist before in_ binds to them.
WiredStreams::WiredStreams(ByteSource& in, ByteSink& out, ByteSink& err, const Console& console)
    : job_(console.job),
      line_(console.keyboard, console.job),
      out_(out, console.out_on_console ? Buffering::kNone : Buffering::kBlocks,
           console.out_on_console ? &line_ : nullptr),
      err_(err, Buffering::kNone, console.err_on_console ? &line_ : nullptr),
      in_(in, out_, line_) {
  err_.tie(out_);
  if (job_ != nullptr) job_->report_resumes_to(&in_);
}

WiredStreams::~WiredStreams() {
  // This body runs before the members are destroyed, so in_ is still alive when the job control
  // lets go of it.
  if (job_ != nullptr) job_->report_resumes_to(nullptr);
}

}  // namespace faro
