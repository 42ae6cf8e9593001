// UTF-8 sources. Everything behind the reader works on code page 437
// bytes, one byte per character, so that every length counts characters;
// UTF-8 is decoded where the source is read and encoded again where the
// translation, the log and the screen are written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/host.h"

namespace korvelt {

/// How the source is read: as UTF-8 when it looks so (kDetect), or as asked.
enum class TextEncoding : std::uint8_t { kDetect, kCp437, kUtf8 };

/// The first byte and the last of the range that lends its codes to the
/// characters a source holds beyond code page 437: box-drawing signs, which
/// neither the notation nor the program's messages use.
inline constexpr unsigned char kFirstLentCode = 0xB0;
inline constexpr unsigned char kLastLentCode = 0xDF;

/// The one pass over the source that decides its encoding, fed the text
/// block by block: a byte-order mark, whether the text is valid UTF-8 with
/// a character beyond ASCII, and what decoding it needs.
class EncodingScan {
 public:
  explicit EncodingScan(TextEncoding asked) : asked_(asked), following_(asked != TextEncoding::kCp437) {}

  void Scan(std::string_view block);
  /// The text has ended: a sequence cut off at its end makes it invalid.
  void Finish();
  /// A text of the host that the run writes into the translation or the
  /// log besides the source (its path), whose characters need codes too.
  void AddHostText(std::string_view text);

  bool ReadAsUtf8() const;
  bool ByteOrderMark() const { return byte_order_mark_; }
  /// The characters beyond code page 437, in the order met.
  const std::vector<char32_t>& Foreign() const { return foreign_; }
  /// True for a code that a character of the source already stands for.
  bool CodeUsed(unsigned char code) const { return code_used_[code]; }

 private:
  void Take(const unsigned char* p, const unsigned char* end);
  void Note(const Utf8Step& step, const unsigned char* p);
  /// Gives the character a code, or records that it needs one.
  void NoteCharacter(char32_t code_point);

  TextEncoding asked_;
  bool following_;              // the scan still decides something
  bool started_ = false;        // the first character has been seen
  bool byte_order_mark_ = false;
  bool valid_ = true;           // no invalid sequence so far
  bool beyond_ascii_ = false;   // a multi-byte sequence has been met
  std::array<unsigned char, 4> cut_{};  // the start of a sequence the last block cut off
  std::size_t cut_size_ = 0;
  std::vector<char32_t> foreign_;
  std::array<bool, 256> code_used_{};
};

/// The mapping between the characters of a UTF-8 source and the code page
/// 437 bytes the program works on. Each character beyond code page 437 gets
/// a code of its own from the box-drawing range that the source leaves free.
class Utf8Codec {
 public:
  /// Nothing when the source holds more such characters than there are free codes.
  static std::optional<Utf8Codec> From(const EncodingScan& scan);

  /// The byte a character stands as; a byte that is not valid UTF-8 stands
  /// as itself, read as code page 437.
  char ByteOf(char32_t code_point) const;
  /// Appends the UTF-8 form of code page 437 bytes; `pictures` shows the
  /// codes 2 and 14 as the console pictures them.
  void AppendAsUtf8(std::string_view bytes, std::string& out, bool pictures) const;
  /// A host text (UTF-8 where it is valid) as the bytes the program works on.
  std::string FromHost(std::string_view text) const;

  bool ByteOrderMark() const { return byte_order_mark_; }
  /// The codes the scanned source leaves free to lend.
  static std::size_t FreeCodes(const EncodingScan& scan);
  /// The number of codes that can be lent to characters beyond code page 437.
  static constexpr std::size_t kLentCodes = kLastLentCode - kFirstLentCode + 1;

 private:
  Utf8Codec() = default;

  std::array<char32_t, 256> characters_{};                  // the character of each byte
  std::vector<std::pair<char32_t, char>> bytes_;            // sorted by code point: the byte of each
  bool byte_order_mark_ = false;
};

/// Reads a UTF-8 source as code page 437 bytes; a leading byte-order mark is dropped.
class Utf8DecodingStream final : public InputStream {
 public:
  Utf8DecodingStream(std::unique_ptr<InputStream> inner, std::shared_ptr<const Utf8Codec> codec)
      : inner_(std::move(inner)), codec_(std::move(codec)), raw_(1 << 16) {}

  std::size_t Read(char* buffer, std::size_t size) override;
  void Close() override { inner_->Close(); }

 private:
  void Refill();

  std::unique_ptr<InputStream> inner_;
  std::shared_ptr<const Utf8Codec> codec_;
  std::vector<char> raw_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool ended_ = false;        // the file has no more bytes
  bool started_ = false;      // the first character has been delivered or dropped
};

/// Writes code page 437 bytes as UTF-8, after a byte-order mark if asked.
class Utf8EncodingStream final : public OutputStream {
 public:
  Utf8EncodingStream(std::unique_ptr<OutputStream> inner, std::shared_ptr<const Utf8Codec> codec,
                     bool byte_order_mark)
      : inner_(std::move(inner)), codec_(std::move(codec)), mark_pending_(byte_order_mark) {}

  void Write(const char* data, std::size_t size) override;
  void Sync() override { inner_->Sync(); }
  void Close() override { inner_->Close(); }

 private:
  std::unique_ptr<OutputStream> inner_;
  std::shared_ptr<const Utf8Codec> codec_;
  bool mark_pending_;
  std::string converted_;
};

}  // namespace korvelt
