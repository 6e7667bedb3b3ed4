// Following the console's cursor line through output and echoed input.
#include "console_line.h"

#include <algorithm>

namespace faro {

void ConsoleLine::begin_output() {
  // Counted before the write, never after it: a key pressed the moment the output shows
  // is echoed after it, and must not be taken for one typed ahead.
  waiting_ = typed_ != nullptr ? typed_->typed_ahead() : 0;
}

void ConsoleLine::show_output(std::string_view text) {
  if (text.empty()) return;
  const std::size_t line_feed = text.rfind('\n');
  const std::string_view tail =
      line_feed == std::string_view::npos ? text : text.substr(line_feed + 1);
  // Keep the start of the text on the line: a new line starts it, and the rest of an open
  // one adds to it.
  if (line_feed != std::string_view::npos || !open_) open_size_ = 0;
  open_size_ += tail.copy(open_text_.data() + open_size_, kOpenTextCapacity - open_size_);
  open_ = !tail.empty();
  echoed_before_ = waiting_;
  waiting_ = 0;
}

std::string_view ConsoleLine::resume() {
  const std::string_view shown(open_text_.data(), open_ ? open_size_ : 0);
  open_ = false;
  open_size_ = 0;
  echoed_before_ = 0;
  return shown;
}

void ConsoleLine::show_input(std::string_view text) {
  if (typed_ == nullptr) return;
  const std::size_t before = std::min(echoed_before_, text.size());
  echoed_before_ -= before;
  text.remove_prefix(before);
  if (text.empty()) return;
  switch (typed_->echo()) {
    case Echo::kEverything:
      open_ = text.back() != '\n';
      break;
    case Echo::kCaretControls:
      open_ = true;
      break;
    case Echo::kLineFeeds:
      if (text.find('\n') != std::string_view::npos) open_ = false;
      break;
    case Echo::kNothing:
      break;
  }
}

}  // namespace faro
