// Following the console's cursor line through output, echoed input and resumes.
#include "console_line.h"

#include <algorithm>

namespace faro {

void ConsoleLine::begin_output() {
  // Output after a resume goes on the shell's fresh line, with nothing left to show again.
  if (job_ != nullptr && job_->resumes() != resumes_) {
    resumes_ = job_->resumes();
    start_fresh();
  }
  // Counted before the write, never after it: a key pressed the moment the output shows
  // is echoed after it, and must not be taken for one typed ahead.
  waiting_ = typed_ != nullptr ? typed_->typed_ahead() : 0;
}

void ConsoleLine::show_output(std::string_view text) {
  if (text.empty()) return;
  const std::size_t line_feed = text.rfind('\n');
  const std::string_view tail =
      line_feed == std::string_view::npos ? text : text.substr(line_feed + 1);
  // Keep the text on the line: a new line starts it, and so does the answer echoed on an
  // open one; otherwise the rest of an open line adds to it. When it would outgrow the room
  // kept, the latest output starts it afresh, so that the question being asked, which is
  // written last and whole, is always among what is shown again.
  if (line_feed != std::string_view::npos || !open() || echoed_on_line_ ||
      tail.size() > kOpenTextCapacity - open_size_) {
    open_size_ = 0;
  }
  echoed_on_line_ = false;
  open_size_ += tail.copy(open_text_.data() + open_size_, kOpenTextCapacity - open_size_);
  // The output's own line feeds come with their carriage returns, and a carriage return
  // alone brings the cursor back to the start of the empty line it stands on.
  if (tail.find_first_not_of('\r') != std::string_view::npos) {
    cursor_ = Cursor::kAfterText;
  } else if (line_feed != std::string_view::npos || cursor_ == Cursor::kBelowText) {
    cursor_ = Cursor::kLineStart;
  }
  echoed_before_ = waiting_;
  waiting_ = 0;
}

std::optional<std::string_view> ConsoleLine::resume() {
  if (job_ == nullptr || job_->resumes() == resumes_) return std::nullopt;
  resumes_ = job_->resumes();
  const std::string_view shown(open_text_.data(), open() ? open_size_ : 0);
  start_fresh();
  return shown;
}

std::string_view ConsoleLine::line_start() const {
  switch (cursor_) {  // GCOVR_EXCL_BR_LINE: gcc adds a branch for values out of range
    case Cursor::kAfterText:
      return "\n";
    case Cursor::kBelowText:
      return "\r";
    case Cursor::kLineStart:
      break;
  }
  return {};
}

void ConsoleLine::show_input(std::string_view text) {
  if (typed_ == nullptr) return;
  const std::size_t before = std::min(echoed_before_, text.size());
  echoed_before_ -= before;
  text.remove_prefix(before);
  if (text.empty()) return;
  switch (typed_->echo()) {  // GCOVR_EXCL_BR_LINE: gcc adds a branch for values out of range
    case Echo::kEverything:
      cursor_ = text.back() == '\n' ? after_line_feed() : Cursor::kAfterText;
      echoed_on_line_ = true;
      break;
    case Echo::kCaretControls:
      cursor_ = Cursor::kAfterText;
      echoed_on_line_ = true;
      break;
    case Echo::kLineFeeds:
      if (text.find('\n') != std::string_view::npos) cursor_ = after_line_feed();
      break;
    case Echo::kNothing:
      break;
  }
}

void ConsoleLine::start_fresh() {
  cursor_ = Cursor::kLineStart;
  open_size_ = 0;
  echoed_on_line_ = false;
  echoed_before_ = 0;
}

ConsoleLine::Cursor ConsoleLine::after_line_feed() const {
  // An echoed line feed leaves the cursor on the next line, at its start only when the
  // console writes line feeds as CR LF; otherwise in the column where it stood.
  if (typed_->line_feed_returns()) return Cursor::kLineStart;
  return Cursor::kBelowText;
}

}  // namespace faro
