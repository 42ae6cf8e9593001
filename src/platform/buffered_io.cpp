#include "platform/buffered_io.h"

#include <algorithm>
#include <cstring>
#include <utility>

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
}

void LineReader::Close() {
  if (stream_ == nullptr) return;
  auto stream = std::move(stream_);
  stream->Close();
}

bool LineReader::Fill() {
  if (ended_ || stream_ == nullptr) return false;
  position_ = 0;
  length_ = stream_->Read(buffer_.data(), buffer_.size());
  if (length_ == 0) ended_ = true;
  return length_ != 0;
}

bool LineReader::AtEnd() {
  if (position_ == length_ && !Fill()) return true;
  if (buffer_[position_] == static_cast<char>(kEndOfText)) {
    ended_ = true;
    position_ = length_ = 0;
    return true;
  }
  return false;
}

int LineReader::Get() {
  if (AtEnd()) return -1;
  return static_cast<unsigned char>(buffer_[position_++]);
}

std::size_t LineReader::ReadLine(char* line, std::size_t capacity) {
  std::size_t count = 0;
  while (!AtEnd()) {
    // Scan the buffered run up to the next line end or end-of-text mark.
    const char* start = buffer_.data() + position_;
    const std::size_t available = length_ - position_;
    std::size_t run = 0;
    while (run < available && start[run] != '\n' && start[run] != '\r' &&
           start[run] != static_cast<char>(kEndOfText)) {
      ++run;
    }
    if (count < capacity) {
      std::memcpy(line + count, start, std::min(run, capacity - count));
    }
    count += run;
    position_ += run;
    if (run == available) continue;
    const char stop = buffer_[position_];
    if (stop == '\n') {
      ++position_;
      return count;
    }
    if (stop == '\r') {
      ++position_;
      // A CR directly before the LF belongs to the line end; any other CR is text.
      if (!AtEnd() && buffer_[position_] == '\n') {
        ++position_;
        return count;
      }
      if (count < capacity) line[count] = '\r';
      ++count;
    }
    // A character 26 is left in place: AtEnd() sees it and ends the text.
  }
  return count;
}

TextWriter::~TextWriter() = default;

void TextWriter::Open(std::unique_ptr<OutputStream> stream) {
  stream_ = std::move(stream);
  buffer_.resize(kBufferSize);
  used_ = 0;
}

void TextWriter::Write(std::string_view text) {
  if (stream_ == nullptr || text.empty()) return;
  if (buffer_.size() - used_ < text.size()) {
    Flush();
    if (text.size() > buffer_.size()) {
      stream_->Write(text.data(), text.size());
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, text.data(), text.size());
  used_ += text.size();
}

void TextWriter::Flush() {
  if (used_ == 0) return;
  const std::size_t count = std::exchange(used_, 0);
  if (stream_ != nullptr) stream_->Write(buffer_.data(), count);
}

void TextWriter::Close() {
  if (stream_ == nullptr) return;
  Flush();
  auto stream = std::move(stream_);
  buffer_ = {};
  stream->Close();
}

}  // namespace korvelt
