// Text output in blocks with CR LF line ends, and text input without CRs up to Ctrl-Z.
#include "text_stream.h"

#include <algorithm>
#include <cstring>

namespace faro {

namespace {

/// The byte that ends text input, as the console's Ctrl-Z does.
constexpr char kCtrlZ = '\x1a';

}  // namespace

TextOutput::TextOutput(ByteSink& sink, Buffering buffering, ConsoleLine* line)
    : sink_(sink),
      buffering_(buffering),
      line_(line),
      block_size_(std::max(sink.block_size(), ByteSink::kPipeBlock)),
      buffer_(std::make_unique_for_overwrite<char[]>(block_size_ + 1)) {}

void TextOutput::write(std::string_view text) {
  if (tied_ != nullptr) tied_->flush();
  // Copy a line at a time, flushing as the buffer fills, CR LF where each "\n" stood.
  while (!text.empty()) {
    const std::size_t line_feed = text.find('\n');
    if (line_feed == std::string_view::npos) {
      append(text.data(), text.size());
      break;
    }
    append(text.data(), line_feed);
    append(kLineEnd.data(), kLineEnd.size());
    text.remove_prefix(line_feed + 1);
  }
  if (buffering_ == Buffering::kNone) flush();
}

bool TextOutput::flush() {
  if (used_ > 0 && !failed_) {
    char* start = text();
    std::size_t size = used_;
    if (line_ != nullptr) {
      line_->begin_output();
      // Where an echoed line feed left the cursor in the column it stood in, the output
      // starts at the row's start, as what it writes after its own line ends does.
      if (line_->below_text() && *start != '\r') {
        *--start = '\r';
        ++size;
      }
    }
    failed_ = !sink_.write(start, size);
    if (!failed_ && line_ != nullptr) {
      line_->show_output({start, size},
                         sink_.began_after_signal() ? Written::kAfterSignal : Written::kAtOnce);
    }
  }
  used_ = 0;
  return !failed_;
}

void TextOutput::start_line() {
  if (tied_ != nullptr) tied_->flush();
  if (line_ != nullptr) write(line_->line_start());
}

void TextOutput::append(const char* data, std::size_t size) {
  while (size > 0) {
    if (used_ == block_size_) flush();
    const std::size_t room = block_size_ - used_;
    const std::size_t chunk = size < room ? size : room;
    std::memcpy(text() + used_, data, chunk);
    used_ += chunk;
    data += chunk;
    size -= chunk;
  }
  if (failed_) used_ = 0;
}

TextInput::TextInput(ByteSource& source, TextOutput& tied, ConsoleLine& line, Input input)
    : source_(source),
      tied_(tied),
      line_(line),
      input_(input),
      buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

int TextInput::peek() {
  // Skip the CRs, which text input drops, refilling as often as the source asks.
  for (;;) {
    if (ended_ || (pos_ == size_ && !refill())) return kEnd;
    const char byte = buffer_[pos_];
    if (byte == '\r') {
      ++pos_;
      continue;
    }
    if (byte == kCtrlZ) {
      ended_ = true;
      return kEnd;
    }
    return static_cast<unsigned char>(byte);
  }
}

void TextInput::next() {
  if (peek() != kEnd) ++pos_;
}

bool TextInput::refill() {
  for (;;) {
    // Output that cannot be written ends the input too: waiting for an answer to a prompt
    // that never reached the console would leave the person typing to nobody.
    if (!tied_.flush() || !ask_again()) {
      ended_ = true;
      return false;
    }
    const Chunk chunk = source_.read(buffer_.get(), kBufferSize);
    switch (chunk.read) {  // GCOVR_EXCL_BR_LINE: gcc adds a branch for values out of range
      case Read::kBreak:
        continue;
      case Read::kEnd:
      case Read::kError:
        ended_ = true;
        failed_ = chunk.read == Read::kError;
        return false;
      case Read::kBytes:
        break;
    }
    pos_ = 0;
    size_ = chunk.size;
    line_.show_input({buffer_.get(), size_});
    return true;
  }
}

bool TextInput::ask_again() {
  // The console decides what to show again: nothing when no break came, or output since
  // the break has already gone on the fresh line. The question goes out again only where
  // the output that asked it is shown.
  const std::string_view again = line_.question_again();
  if (again.empty()) return true;
  if (tied_.on_console(line_)) tied_.write(again);
  return tied_.flush();
}

}  // namespace faro
