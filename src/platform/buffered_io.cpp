// The line reader and the text writer: one 64 KB block at a time, a
// character 26 ending the text, and a write that fails ending the run.
#include "platform/buffered_io.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/signals.h"

namespace korvelt {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr int kEndOfText = 26;

}  // namespace

void LineReader::Open(std::unique_ptr<InputStream> stream) {
  stream_ = std::move(stream);
  buffer_.resize(kBufferSize);
  position_ = 0;
  length_ = 0;
  ended_ = false;
  end_of_text_seen_ = false;
  last_was_cr_ = false;
  buffer_offset_ = 0;
  filled_ = 0;
  end_of_text_offset_.reset();
}

void LineReader::Close() {
  if (stream_ == nullptr) return;
  auto stream = std::move(stream_);
  stream->Close();
}

bool LineReader::Fill() {
  if (ended_ || stream_ == nullptr) return false;
  // Once a block: often enough to end a run soon after a signal, rare
  // enough to cost nothing.
  ThrowIfInterrupted();
  position_ = 0;
  buffer_offset_ += filled_;
  length_ = filled_ = stream_->Read(buffer_.data(), buffer_.size());
  if (length_ == 0) ended_ = true;
  // The text ends at a character 26: what follows it is never read.
  if (const void* end = std::memchr(buffer_.data(), kEndOfText, length_)) {
    length_ = static_cast<std::size_t>(static_cast<const char*>(end) - buffer_.data());
    end_of_text_seen_ = true;
    end_of_text_offset_ = buffer_offset_ + length_;
  }
  return length_ != 0;
}

bool LineReader::AtEnd() {
  if (position_ < length_) return false;
  if (end_of_text_seen_) {
    ended_ = true;
    return true;
  }
  return !Fill();
}

std::string_view LineReader::NextBlock() {
  if (AtEnd()) return {};
  const std::string_view block(buffer_.data() + position_, length_ - position_);
  position_ = length_;
  return block;
}

std::size_t LineReader::ReadLine(char* line, std::size_t capacity) {
  std::size_t count = 0;
  while (!AtEnd()) {
    const char* start = buffer_.data() + position_;
    const std::size_t available = length_ - position_;
    const auto* newline = static_cast<const char*>(std::memchr(start, '\n', available));
    const std::size_t size = newline != nullptr ? static_cast<std::size_t>(newline - start) : available;
    if (count < capacity) std::memcpy(line + count, start, std::min(size, capacity - count));
    count += size;
    position_ += size;
    if (newline != nullptr) {
      ++position_;
      // A CR directly before the LF belongs to the line end.
      if (size > 0 ? start[size - 1] == '\r' : last_was_cr_) --count;
      last_was_cr_ = false;
      return count;
    }
    last_was_cr_ = size > 0 && start[size - 1] == '\r';
  }
  return count;
}

TextWriter::~TextWriter() = default;

void TextWriter::Open(std::unique_ptr<OutputStream> stream) {
  stream_ = std::move(stream);
  buffer_ = std::make_unique<char[]>(kBufferSize);
  next_ = buffer_.get();
  end_ = buffer_.get() + kBufferSize;
}

void TextWriter::WriteLong(std::string_view text) {
  if (stream_ == nullptr || text.empty()) return;
  if (text.size() > static_cast<std::size_t>(end_ - next_)) Flush();
  if (text.size() > kBufferSize) {
    stream_->Write(text.data(), text.size());
    return;
  }
  std::memcpy(next_, text.data(), text.size());
  next_ += text.size();
}

void TextWriter::Flush() {
  const auto count = static_cast<std::size_t>(next_ - buffer_.get());
  if (count == 0) return;
  next_ = buffer_.get();
  if (stream_ != nullptr) stream_->Write(buffer_.get(), count);
}

void TextWriter::CloseDurably() {
  if (stream_ == nullptr) return;
  Flush();
  stream_->Sync();
  Close();
}

void TextWriter::Close() {
  if (stream_ == nullptr) return;
  Flush();
  auto stream = std::move(stream_);
  buffer_.reset();
  next_ = end_ = nullptr;
  stream->Close();
}

}  // namespace korvelt
