// The pre-scan of the whole source: whether it holds "!!" and whether the
// "<" and ">" inside music balance. The marks are found with the C
// library's vector search, the depth is followed eight bytes at a time.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/buffered_io.h"
#include "platform/utf8.h"

namespace korvelt {

struct PreScan {
  bool BoundaryFound = false;  // at least one "!!"
  bool CloseAtBase = false;    // a ">" in music met depth 0
  long Depth = 0;              // "<" in music not yet closed, over the whole source
};

namespace prescan_detail {

using Word = std::uint64_t;
constexpr Word kOnes = 0x0101010101010101;
constexpr Word kHigh = kOnes * 0x80;

/// Eight bytes from `p` as a word with p[0] lowest, whatever the host's
/// byte order.
inline Word Load(const void* p) {
  static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
  Word word = 0;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    Word reversed = 0;
    for (int i = 0; i < 8; ++i, word >>= 8) reversed = reversed << 8 | (word & 0xFF);
    word = reversed;
  }
  return word;
}

/// The high bit of every byte of `word` that equals `c`, and no other bit.
constexpr Word Matches(Word word, unsigned char c) {
  const Word x = word ^ (kOnes * c);
  // A byte's high bit survives the sum only when one of its bits was set;
  // no carry crosses into the next byte.
  return ~(((x & ~kHigh) + ~kHigh) | x) & kHigh;
}

/// Nonzero when a byte of `word` is below n (n at most 128); then its lowest
/// set bit is the high bit of the first such byte. A borrow may mark bytes
/// after that one too.
constexpr Word FirstBelow(Word word, unsigned n) { return (word - kOnes * n) & ~word & kHigh; }

/// The least byte of `word` (every byte below 128).
constexpr Word LeastByte(Word word) {
  for (int shift = 32; shift >= 8; shift /= 2) {
    const Word other = word >> shift;
    const Word word_not_less = ((((word | kHigh) - other) & kHigh) >> 7) * 0xFF;
    word = (other & word_not_less) | (word & ~word_not_less);
  }
  return word & 0xFF;
}

/// The bytes from `p` to `end`, fewer than eight, filled up with 0, which
/// is no mark.
inline Word LoadLast(const char* p, const char* end) {
  unsigned char last[8] = {};
  std::memcpy(last, p, static_cast<std::size_t>(end - p));
  return Load(last);
}

/// Follows the depth over the "<" and ">" of one word of music. A ">" at
/// depth 0 closes at the base and leaves the depth at 0.
inline void FollowDepth(PreScan& scan, Word word) {
  // "<" and ">" differ in one bit only: setting it asks for both at once.
  static_assert(('<' | 0x02) == '>');
  if (Matches(word | kOnes * 0x02, '>') == 0) return;
  const Word opens = Matches(word, '<');
  const Word closes = Matches(word, '>');
  // Byte i: 8 plus the unclamped walk after byte i; prefix sums by multiplying.
  const Word walk = (opens >> 7) * kOnes + kOnes * 8 - (closes >> 7) * kOnes;
  const long sum = static_cast<long>(walk >> 56) - 8;
  // Held at 0 only where the walk sinks below the depth it started from; it
  // then goes on from 0 at its lowest point.
  if (scan.Depth < 8 && FirstBelow(walk, static_cast<unsigned>(8 - scan.Depth)) != 0) {
    scan.CloseAtBase = true;
    scan.Depth = sum - (static_cast<long>(LeastByte(walk)) - 8);
  } else {
    scan.Depth += sum;
  }
}

/// Follows the depth over a stretch of music without "!" or "%".
inline void CountEnvironmentMarks(PreScan& scan, const char* p, const char* end) {
  for (; end - p >= 8; p += 8) FollowDepth(scan, Load(p));
  if (p != end) FollowDepth(scan, LoadLast(p, end));
}

/// The first `c` from `p` on, or `end`: the C library's search takes a
/// vector at a time, which plain text is mostly made of.
inline const char* FindByte(const char* p, const char* end, char c) {
  const void* found = std::memchr(p, c, static_cast<std::size_t>(end - p));
  return found != nullptr ? static_cast<const char*>(found) : end;
}

}  // namespace prescan_detail

/// The pre-scan, fed the text block by block in order.
class MarkScanner {
 public:
  void Scan(std::string_view block) {
    using namespace prescan_detail;
    const char* p = block.data();
    const char* const end = p + block.size();
    if (pending_bang_ && p != end) {
      pending_bang_ = false;
      if (*p == '!') {
        CrossBoundary();
        ++p;
      }
    }
    // The next "!" and "%" of the block, each searched for once.
    const char* bang = FindByte(p, end, '!');
    const char* percent = FindByte(p, end, '%');
    while (p != end) {
      if (in_comment_) {
        p = FindByte(p, end, '\n');
      } else {
        if (bang < p) bang = FindByte(p, end, '!');
        if (percent < p) percent = FindByte(p, end, '%');
        const char* const mark = std::min(bang, percent);
        if (in_music_) CountEnvironmentMarks(scan_, p, mark);
        p = mark;
      }
      if (p == end) return;
      const char mark = *p++;
      if (mark == '\n') {
        in_comment_ = false;
      } else if (mark == '%') {
        in_comment_ = true;
      } else if (p == end) {
        pending_bang_ = true;
      } else if (*p == '!') {
        CrossBoundary();
        ++p;
      }
    }
  }

  const PreScan& Result() const { return scan_; }

 private:
  void CrossBoundary() {
    scan_.BoundaryFound = true;
    in_music_ = !in_music_;
  }

  PreScan scan_;
  bool pending_bang_ = false;  // the last block ended with a "!" not yet paired
  bool in_music_ = false;      // between an odd and the next even "!!"
  bool in_comment_ = false;    // skipping the rest of a line after "%"
};

/// Reads the whole text of `source` and pre-scans it; the same pass tells
/// `encoding` how the text is to be read.
inline PreScan ScanMarks(LineReader& source, EncodingScan& encoding) {
  MarkScanner scanner;
  for (std::string_view block = source.NextBlock(); !block.empty(); block = source.NextBlock()) {
    scanner.Scan(block);
    encoding.Scan(block);
  }
  encoding.Finish();
  return scanner.Result();
}

/// ScanMarks for a text read as code page 437.
inline PreScan ScanMarks(LineReader& source) {
  EncodingScan code_page(TextEncoding::kCp437);
  return ScanMarks(source, code_page);
}

}  // namespace korvelt
