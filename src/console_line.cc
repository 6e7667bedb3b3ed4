// Following the console's cursor line through output, echoed input and resumes.
#include "console_line.h"

#include <algorithm>

namespace faro {

void ConsoleLine::begin_output() {
  take_breaks(Typed::kThrownAway);
  // Counted before the write, never after it: a key pressed the moment the output shows
  // is echoed after it, and must not be taken for one typed ahead.
  waiting_ = typed_ != nullptr ? typed_->typed_ahead() : 0;
}

void ConsoleLine::show_output(std::string_view text, Written written) {
  // The output went out after the resume, where what is typed from then on answers it.
  if (written == Written::kAfterSignal) take_breaks(Typed::kKept);
  if (text.empty()) return;
  const std::size_t line_feed = text.rfind('\n');
  const std::string_view tail =
      line_feed == std::string_view::npos ? text : text.substr(line_feed + 1);
  // What follows the last carriage return is what stands on the line.
  const std::size_t carriage_return = tail.rfind('\r');
  const std::string_view kept =
      carriage_return == std::string_view::npos ? tail : tail.substr(carriage_return + 1);
  // Keep the text on the line: a new line starts it, and so does the answer echoed on an
  // open one; otherwise the rest of an open line adds to it. When it would outgrow the room
  // kept, the latest output starts it afresh, so that the question being asked, which is
  // written last and whole, is always among what is shown again.
  if (line_feed != std::string_view::npos || carriage_return != std::string_view::npos || !open() ||
      echoed_on_line_ || kept.size() > kOpenTextCapacity - open_size_) {
    open_size_ = 0;
  }
  echoed_on_line_ = false;
  open_size_ += kept.copy(open_text_.data() + open_size_, kOpenTextCapacity - open_size_);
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

std::string_view ConsoleLine::question_again() {
  // Asked from the background, the question would not be on the line that the break left
  // where it is shown: the breaks wait until the program is in the foreground. The question
  // stands whether the cursor is after it or below it, where the echo of a blank line left
  // it: the answer to it is still awaited.
  if (job_ == nullptr || !job_->in_foreground() || !take_breaks(Typed::kThrownAway) ||
      open_size_ == 0)
    return {};
  const std::string_view start = line_start();
  std::size_t size = start.copy(again_.data(), start.size());
  size += std::string_view(open_text_.data(), open_size_).copy(again_.data() + size, open_size_);
  return {again_.data(), size};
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

bool ConsoleLine::take_breaks(Typed typed) {
  if (job_ == nullptr) return false;
  const unsigned resumes = job_->resumes();
  const unsigned flushes = job_->flushes();
  if (resumes == resumes_ && flushes == flushes_) return false;
  // What was typed and not read yet is gone with the line: the console threw it away, or
  // is made to, whatever sent the break and whatever its mode keeps.
  echoed_before_ = 0;
  waiting_ = 0;
  // From the background the console would stop the program (SIGTTOU) instead, and what
  // is typed there goes to the shell.
  if (typed_ != nullptr && typed == Typed::kThrownAway && job_->in_foreground()) {
    typed_->discard_typed();
  }
  // A Ctrl-Z that stopped nothing is echoed where the cursor stands, when the console
  // echoes what is typed.
  if (flushes != flushes_ && typed_ != nullptr &&
      (typed_->echo() == Echo::kEverything || typed_->echo() == Echo::kCaretControls)) {
    cursor_ = Cursor::kAfterText;
    echoed_on_line_ = true;
  }
  // After a resume the shell has left the cursor on a fresh line: at its start where the
  // console returns on a line feed, in the column its line feed kept otherwise. A shell
  // on another console leaves this one's cursor where it was.
  if (resumes != resumes_ && shell_ == Shell::kHere) {
    cursor_ = typed_ == nullptr ? Cursor::kLineStart : after_line_feed();
    echoed_on_line_ = false;
  }
  resumes_ = resumes;
  flushes_ = flushes;
  return true;
}

ConsoleLine::Cursor ConsoleLine::after_line_feed() const {
  // An echoed line feed leaves the cursor on the next line, at its start only when the
  // console writes line feeds as CR LF; otherwise in the column where it stood.
  if (typed_->line_feed_returns()) return Cursor::kLineStart;
  return Cursor::kBelowText;
}

}  // namespace faro
