// Buffered reading and writing of text files on top of the host streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/always_inline.h"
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

  /// The bytes of the text that are buffered and not yet read, up to a
  /// character 26; they stay unread until Skip passes over them.
  std::string_view Buffered() const { return {buffer_.data() + position_, length_ - position_}; }
  /// Passes over `count` bytes of Buffered(), which must begin a line.
  void Skip(std::size_t count) { position_ += count; }

  /// Reads one line without its line end. Stores at most `capacity`
  /// characters in `line` and returns the full length of the line.
  std::size_t ReadLine(char* line, std::size_t capacity);

  /// Where in the file a character 26 ended the text, once it has been met.
  std::optional<std::uint64_t> EndOfTextOffset() const { return end_of_text_offset_; }

 private:
  bool Fill();

  std::unique_ptr<InputStream> stream_;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool ended_ = false;  // the file or a character 26 has ended the text
  bool end_of_text_seen_ = false;  // the buffer holds a character 26; length_ stops before it
  bool last_was_cr_ = false;  // the line read so far ends with a CR at a buffer end
  std::uint64_t buffer_offset_ = 0;  // where in the file the buffer begins
  std::size_t filled_ = 0;           // bytes the last read put into the buffer
  std::optional<std::uint64_t> end_of_text_offset_;
};

/// Copies n bytes, Width <= n <= 2 * Width, as two overlapping moves of
/// Width bytes.
template <std::size_t Width>
KORVELT_ALWAYS_INLINE void CopyEnds(char* out, const char* in, std::size_t n) {
  char head[Width];
  char tail[Width];
  std::memcpy(head, in, Width);
  std::memcpy(tail, in + n - Width, Width);
  std::memcpy(out, head, Width);
  std::memcpy(out + n - Width, tail, Width);
}

/// Copies a text of at most 16 bytes with fixed-size moves instead of a
/// call: the pieces of a translation are mostly two to six characters.
KORVELT_ALWAYS_INLINE void CopyShort(char* out, const char* in, std::size_t n) {
  if (n >= 8) {
    CopyEnds<8>(out, in, n);
  } else if (n >= 4) {
    CopyEnds<4>(out, in, n);
  } else if (n != 0) {
    out[0] = in[0];
    out[n / 2] = in[n / 2];
    out[n - 1] = in[n - 1];
  }
}

/// Writes a text file through a fixed buffer. A failed write ends the run
/// as a fault at once, so that nothing is translated into a full disk.
class TextWriter {
 public:
  /// Texts up to this length take the short path of Write.
  static constexpr std::size_t kShortText = 16;

  TextWriter() = default;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter();

  bool IsOpen() const { return stream_ != nullptr; }
  void Open(std::unique_ptr<OutputStream> stream);
  /// Flushes and closes; failures throw RunFault.
  void Close();
  /// Close, with the file's data written through to the disk first.
  void CloseDurably();

  KORVELT_ALWAYS_INLINE void Put(char c) {
    if (next_ == end_) {
      if (stream_ == nullptr) return;  // closed: nothing more reaches the file
      Flush();
    }
    *next_++ = c;
  }
  KORVELT_ALWAYS_INLINE void Write(std::string_view text) {
    if (text.size() <= kShortText && static_cast<std::size_t>(end_ - next_) >= kShortText) {
      CopyShort(next_, text.data(), text.size());
      next_ += text.size();
    } else {
      WriteLong(text);
    }
  }
  /// Write for a text whose buffer can be read kShortText bytes from its
  /// start, however short the text: a short one goes in with one move of
  /// fixed size, whatever its length.
  KORVELT_ALWAYS_INLINE void WriteFromRoomyBuffer(std::string_view text) {
    if (text.size() <= kShortText && static_cast<std::size_t>(end_ - next_) >= kShortText) {
      std::memcpy(next_, text.data(), kShortText);
      next_ += text.size();
    } else {
      WriteLong(text);
    }
  }
  void NewLine() { Put('\n'); }
  /// Write for longer texts, such as whole runs of a line.
  void WriteRun(std::string_view text) {
    if (text.size() <= static_cast<std::size_t>(end_ - next_)) {
      if (!text.empty()) std::memcpy(next_, text.data(), text.size());
      next_ += text.size();
    } else {
      WriteLong(text);
    }
  }

 private:
  void WriteLong(std::string_view text);
  void Flush();

  std::unique_ptr<OutputStream> stream_;
  std::unique_ptr<char[]> buffer_;
  char* next_ = nullptr;  // where the next character goes
  char* end_ = nullptr;   // the end of the buffer; null when closed
};

}  // namespace korvelt
