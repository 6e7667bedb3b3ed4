// Following the console's cursor line through output and echoed input.
#include "console_line.h"

#include <algorithm>

#include "text_stream.h"

namespace faro {

void ConsoleLine::begin_output() {
  // Counted before the write, never after it: a key pressed the moment the output shows
  // is echoed after it, and must not be taken for one typed ahead.
  waiting_ = typed_ != nullptr ? typed_->typed_ahead() : 0;
}

void ConsoleLine::show_output(std::string_view text) {
  if (text.empty()) return;
  open_ = text.back() != '\n';
  echoed_before_ = waiting_;
  waiting_ = 0;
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
