// Buffered reading and writing of text files on top of the host streams.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace korvelt {

/// Reads a DOS or Unix text file: lines end with LF or CR LF, and a
/// character 26 ends the text.
class LineReader {
 public:
  bool IsOpen() const { return stream_ != nullptr; }
  void Open(std::unique_ptr<InputStream> stream);
  void Close();

  /// True when no character of the text is left.
  bool AtEnd();
  /// The bytes of the text that are buffered, up to a character 26;
  /// empty at the end. They count as read.
  std::string_view NextBlock();

  /// Reads one line without its line end. Stores at most `capacity`
  /// characters in `line` and returns the full length of the line.
  std::size_t ReadLine(char* line, std::size_t capacity);

 private:
  bool Fill();

  std::unique_ptr<InputStream> stream_;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool ended_ = false;  // the file or a character 26 has ended the text
  bool end_of_text_seen_ = false;  // the buffer holds a character 26; length_ stops before it
  bool last_was_cr_ = false;  // the line read so far ends with a CR at a buffer end
};

/// Writes a text file through a fixed buffer. A failed write ends the run
/// as a fault at once, so that nothing is translated into a full disk.
class TextWriter {
 public:
  TextWriter() = default;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter();

  bool IsOpen() const { return stream_ != nullptr; }
  void Open(std::unique_ptr<OutputStream> stream);
  /// Flushes and closes; failures throw RunFault.
  void Close();

  void Put(char c) {
    if (used_ == buffer_.size()) {
      if (stream_ == nullptr) return;  // closed: nothing more reaches the file
      Flush();
    }
    buffer_[used_++] = c;
  }
  void Write(std::string_view text) {
    if (text.size() <= buffer_.size() - used_) {
      // Most writes are a few characters: copied here without a call.
      char* out = buffer_.data() + used_;
      for (const char c : text) *out++ = c;
      used_ += text.size();
    } else {
      WriteLong(text);
    }
  }
  void NewLine() { Put('\n'); }
  /// Write for longer texts, such as whole runs of a line.
  void WriteRun(std::string_view text) {
    if (text.empty()) return;
    if (text.size() <= buffer_.size() - used_) {
      std::memcpy(buffer_.data() + used_, text.data(), text.size());
      used_ += text.size();
    } else {
      WriteLong(text);
    }
  }

 private:
  void WriteLong(std::string_view text);
  void Flush();

  std::unique_ptr<OutputStream> stream_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace korvelt
