// Following the console's cursor line through output and echoed input.
#include "console_line.h"

#include <algorithm>

#include "text_stream.h"

namespace faro {

void ConsoleLine::show_output(std::string_view text) {
  if (text.empty()) return;
  open_ = text.back() != '\n';
  // Whatever waits to be read now was echoed before this output, not after it.
  echoed_before_ = typed_ != nullptr ? typed_->typed_ahead() : 0;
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
    case Echo::kLineFeeds:
      if (text.find('\n') != std::string_view::npos) open_ = false;
      break;
    case Echo::kNothing:
      break;
  }
}

}  // namespace faro
