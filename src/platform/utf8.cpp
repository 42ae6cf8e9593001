// UTF-8 sources: the scan that decides the encoding, the codec that lends
// free code page 437 codes to other characters, and its streams.
#include "platform/utf8.h"

#include <algorithm>
#include <cstring>

namespace korvelt {
namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;
// The character that code page 437 puts at 255, the code that stands for an
// empty line inside the program: it needs a code of its own.
constexpr char32_t kNoBreakSpace = 0x00A0;
// The control character whose code the program gives to the section sign.
constexpr char32_t kSectionSignCodeAsCharacter = static_cast<unsigned char>(kSectionSignCode);

/// The byte of each character of code page 437 beyond ASCII, sorted by
/// code point; U+00A0 is left out.
const std::vector<std::pair<char32_t, char>>& Cp437Bytes() {
  static const std::vector<std::pair<char32_t, char>> bytes = [] {
    std::vector<std::pair<char32_t, char>> all{{kSectionSign, kSectionSignCode}};
    for (std::size_t i = 0; i < kCp437High.size(); ++i) {
      if (kCp437High[i] != kNoBreakSpace) all.emplace_back(kCp437High[i], static_cast<char>(0x80 + i));
    }
    std::sort(all.begin(), all.end());
    return all;
  }();
  return bytes;
}

std::optional<char> FindByte(const std::vector<std::pair<char32_t, char>>& bytes, char32_t code_point) {
  const auto found = std::lower_bound(bytes.begin(), bytes.end(), code_point,
                                      [](const auto& entry, char32_t wanted) { return entry.first < wanted; });
  if (found == bytes.end() || found->first != code_point) return std::nullopt;
  return found->second;
}

/// The first byte from `p` on that is not ASCII, or `end`; most of a source
/// is ASCII, which is passed over 128 bytes at a time.
const unsigned char* SkipAscii(const unsigned char* p, const unsigned char* end) {
  // Sixteen bytes as one value, which the compiler keeps in a vector register.
  using Bytes = std::uint64_t __attribute__((vector_size(16)));
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  for (; end - p >= 128; p += 128) {
    Bytes any{};
    for (std::size_t offset = 0; offset < 128; offset += sizeof(Bytes)) {
      Bytes part;
      std::memcpy(&part, p + offset, sizeof part);
      any |= part;
    }
    if (((any[0] | any[1]) & kHigh) != 0) break;
  }
  while (p != end && *p < 0x80) ++p;
  return p;
}

}  // namespace

void EncodingScan::Scan(std::string_view block) {
  if (!following_ || block.empty()) return;
  const auto* p = reinterpret_cast<const unsigned char*>(block.data());
  const auto* const end = p + block.size();
  if (!started_ && *p < 0x80) started_ = true;
  while (cut_size_ != 0 && p != end) {
    cut_[cut_size_++] = *p++;
    Take(cut_.data(), cut_.data() + cut_size_);
  }
  Take(p, end);
}

void EncodingScan::Finish() {
  // What is left is the start of a sequence that never ended.
  while (cut_size_ != 0 && following_) {
    Note({}, cut_.data());
    std::memmove(cut_.data(), cut_.data() + 1, --cut_size_);
    Take(cut_.data(), cut_.data() + cut_size_);
  }
}

void EncodingScan::AddHostText(std::string_view text) {
  if (!ReadAsUtf8()) return;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  while (p != end) {
    const Utf8Step step = DecodeUtf8(p, end);
    if (step.Result != Utf8Step::kCharacter) {
      code_used_[*p++] = true;
    } else {
      if (step.Length > 1 || *p == kSectionSignCode) NoteCharacter(step.CodePoint);
      p += step.Length;
    }
  }
}

void EncodingScan::Take(const unsigned char* p, const unsigned char* end) {
  // `p` may lie inside cut_, which the tail of the text replaces.
  const unsigned char* const begin = p;
  while (following_) {
    p = SkipAscii(p, end);
    if (p == end) break;
    const Utf8Step step = DecodeUtf8(p, end);
    if (step.Result == Utf8Step::kCut) {
      const std::size_t rest = static_cast<std::size_t>(end - p);
      std::memmove(cut_.data(), p, rest);
      cut_size_ = rest;
      return;
    }
    Note(step, p);
    p += step.Length;
  }
  if (begin == cut_.data()) cut_size_ = 0;
}

void EncodingScan::Note(const Utf8Step& step, const unsigned char* p) {
  const bool first = !started_;
  started_ = true;
  if (step.Result != Utf8Step::kCharacter) {
    valid_ = false;
    // Read as code page 437, the byte stands for itself.
    code_used_[*p] = true;
    if (asked_ == TextEncoding::kDetect && !byte_order_mark_) following_ = false;
    return;
  }
  if (step.Length > 1) beyond_ascii_ = true;
  const char32_t code_point = step.CodePoint;
  if (first && code_point == kByteOrderMark) {
    byte_order_mark_ = true;
    return;
  }
  NoteCharacter(code_point);
}

void EncodingScan::NoteCharacter(char32_t code_point) {
  if (const std::optional<char> byte = FindByte(Cp437Bytes(), code_point)) {
    code_used_[static_cast<unsigned char>(*byte)] = true;
  } else if (foreign_.size() <= Utf8Codec::kLentCodes &&
             std::find(foreign_.begin(), foreign_.end(), code_point) == foreign_.end()) {
    // One more than can be lent is enough to refuse the source.
    foreign_.push_back(code_point);
  }
}

bool EncodingScan::ReadAsUtf8() const {
  switch (asked_) {
    case TextEncoding::kCp437: return false;
    case TextEncoding::kUtf8: return true;
    case TextEncoding::kDetect: break;
  }
  return byte_order_mark_ || (valid_ && beyond_ascii_ && cut_size_ == 0);
}

std::size_t Utf8Codec::FreeCodes(const EncodingScan& scan) {
  std::size_t free = 0;
  for (unsigned code = kFirstLentCode; code <= kLastLentCode; ++code) {
    if (!scan.CodeUsed(static_cast<unsigned char>(code))) ++free;
  }
  return free;
}

std::optional<Utf8Codec> Utf8Codec::From(const EncodingScan& scan) {
  Utf8Codec codec;
  codec.byte_order_mark_ = scan.ByteOrderMark();
  for (std::size_t b = 0; b < 0x80; ++b) codec.characters_[b] = static_cast<char32_t>(b);
  for (std::size_t b = 0x80; b < 0x100; ++b) codec.characters_[b] = kCp437High[b - 0x80];
  codec.characters_[static_cast<unsigned char>(kSectionSignCode)] = kSectionSign;

  std::array<bool, 256> lent{};
  std::size_t next = 0;
  const std::vector<char32_t>& foreign = scan.Foreign();
  for (unsigned code = kFirstLentCode; code <= kLastLentCode && next < foreign.size(); ++code) {
    if (scan.CodeUsed(static_cast<unsigned char>(code))) continue;
    lent[code] = true;
    codec.characters_[code] = foreign[next];
    codec.bytes_.emplace_back(foreign[next], static_cast<char>(code));
    ++next;
  }
  if (next < foreign.size()) return std::nullopt;
  // The control character 21 stands for itself only where its code is not the
  // section sign's: a spare code, if one is left, keeps the two apart. The
  // scan does not look for it, to keep the pass over ASCII cheap.
  for (unsigned code = kFirstLentCode; code <= kLastLentCode; ++code) {
    if (!scan.CodeUsed(static_cast<unsigned char>(code)) && !lent[code]) {
      codec.characters_[code] = kSectionSignCodeAsCharacter;
      codec.bytes_.emplace_back(kSectionSignCodeAsCharacter, static_cast<char>(code));
      lent[code] = true;
      break;
    }
  }
  for (const auto& [code_point, byte] : Cp437Bytes()) {
    if (!lent[static_cast<unsigned char>(byte)]) codec.bytes_.emplace_back(code_point, byte);
  }
  std::sort(codec.bytes_.begin(), codec.bytes_.end());
  return codec;
}

char Utf8Codec::ByteOf(char32_t code_point) const {
  if (code_point < 0x80 && code_point != kSectionSignCodeAsCharacter) return static_cast<char>(code_point);
  // Every character of the source has been given a byte by the scan.
  // Without a spare code the control character 21 falls in with the section sign.
  return FindByte(bytes_, code_point).value_or(code_point == kSectionSignCodeAsCharacter ? kSectionSignCode : '?');
}

void Utf8Codec::AppendAsUtf8(std::string_view bytes, std::string& out, bool pictures) const {
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (pictures && b == 2) {
      AppendUtf8(kSmilingFace, out);
    } else if (pictures && b == 14) {
      AppendUtf8(kPairOfNotes, out);
    } else if (b < 0x80 && c != kSectionSignCode) {
      out.push_back(c);
    } else {
      AppendUtf8(characters_[b], out);
    }
  }
}

std::string Utf8Codec::FromHost(std::string_view text) const {
  std::string bytes;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  while (p != end) {
    const Utf8Step step = DecodeUtf8(p, end);
    if (step.Result == Utf8Step::kCharacter) {
      bytes.push_back(ByteOf(step.CodePoint));
      p += step.Length;
    } else {
      bytes.push_back(static_cast<char>(*p++));
    }
  }
  return bytes;
}

void Utf8DecodingStream::Refill() {
  std::memmove(raw_.data(), raw_.data() + position_, length_ - position_);
  length_ -= position_;
  position_ = 0;
  while (length_ < 4 && !ended_) {
    const std::size_t n = inner_->Read(raw_.data() + length_, raw_.size() - length_);
    if (n == 0) ended_ = true;
    length_ += n;
  }
}

std::size_t Utf8DecodingStream::Read(char* buffer, std::size_t size) {
  std::size_t n = 0;
  while (n < size) {
    // A whole sequence is always in view unless the file ends inside it.
    if (length_ - position_ < 4 && !ended_) Refill();
    if (position_ == length_) break;
    const auto* p = reinterpret_cast<const unsigned char*>(raw_.data()) + position_;
    if (*p < 0x80 && *p != kSectionSignCodeAsCharacter) {
      buffer[n++] = static_cast<char>(*p);
      ++position_;
      started_ = true;
      continue;
    }
    const Utf8Step step = DecodeUtf8(p, reinterpret_cast<const unsigned char*>(raw_.data()) + length_);
    if (step.Result != Utf8Step::kCharacter) {
      buffer[n++] = static_cast<char>(*p);
      ++position_;
    } else if (!started_ && step.CodePoint == kByteOrderMark) {
      position_ += step.Length;
    } else {
      buffer[n++] = codec_->ByteOf(step.CodePoint);
      position_ += step.Length;
    }
    started_ = true;
  }
  return n;
}

void Utf8EncodingStream::Write(const char* data, std::size_t size) {
  converted_.clear();
  if (mark_pending_) {
    AppendUtf8(kByteOrderMark, converted_);
    mark_pending_ = false;
  }
  codec_->AppendAsUtf8({data, size}, converted_, false);
  inner_->Write(converted_.data(), converted_.size());
}

}  // namespace korvelt
