// Tying the streams of a run together.
#include "wired_streams.h"

namespace faro {

WiredStreams::WiredStreams(ByteSource& in, const Keyboard* keyboard, JobControl* job, ByteSink& out,
                           ByteSink& err, const ConsoleFacts& facts)
    : job_(job),
      line_(keyboard, job),
      out_(out, facts.out_on_console ? Buffering::kNone : Buffering::kBlocks,
           facts.out_on_console ? &line_ : nullptr),
      err_(err, Buffering::kNone, facts.err_on_console ? &line_ : nullptr),
      in_(in, out_, line_) {
  err_.tie(out_);
  if (job_ != nullptr) job_->report_resumes_to(&in_);
}

WiredStreams::~WiredStreams() {
  if (job_ != nullptr) job_->report_resumes_to(nullptr);
}

}  // namespace faro
