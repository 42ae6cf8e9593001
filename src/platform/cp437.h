// Code page 437: the character set of every text the program reads and writes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvelt {

/// Unicode code points of the code page 437 characters 128..255.
inline constexpr std::array<char32_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

inline constexpr char32_t kSectionSign = 0x00A7;  // code 21 in code page 437
inline constexpr char kSectionSignCode = '\x15';
// The pictures the console shows for the codes 2 and 14.
inline constexpr char32_t kSmilingFace = 0x263B;
inline constexpr char32_t kPairOfNotes = 0x266B;

/// The code page 437 byte of a code point, for the characters our texts use.
constexpr char Cp437FromCodePoint(char32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  if (cp == kSectionSign) return kSectionSignCode;
  for (std::size_t i = 0; i < kCp437High.size(); ++i) {
    if (kCp437High[i] == cp) return static_cast<char>(0x80 + i);
  }
  throw "character not in code page 437";  // a compile error where used in a constant
}

namespace detail {

template <std::size_t N>
struct Utf8Literal {
  char bytes[N] = {};
  constexpr Utf8Literal(const char (&s)[N]) {  // NOLINT(google-explicit-constructor)
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
};

/// Decodes UTF-8 into code page 437; returns the number of bytes written.
template <std::size_t N>
constexpr std::size_t ConvertUtf8(const Utf8Literal<N>& in, char* out) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < N;) {
    const auto b = static_cast<unsigned char>(in.bytes[i]);
    char32_t cp = 0;
    std::size_t len = 1;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      len = 3;
    } else {
      throw "unsupported UTF-8 sequence";
    }
    for (std::size_t k = 1; k < len; ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(in.bytes[i + k]) & 0x3F);
    }
    if (out != nullptr) out[n] = Cp437FromCodePoint(cp);
    ++n;
    i += len;
  }
  return n;
}

template <Utf8Literal S>
struct Cp437Text {
  static constexpr std::size_t kSize = ConvertUtf8(S, nullptr);
  static constexpr std::array<char, kSize + 1> kBytes = [] {
    std::array<char, kSize + 1> a{};
    ConvertUtf8(S, a.data());
    return a;
  }();
};

}  // namespace detail

/// A text written in the source as UTF-8 and stored as code page 437 bytes:
/// "Übersetzung"_cp is the byte 0x9A followed by "bersetzung".
template <detail::Utf8Literal S>
constexpr std::string_view operator""_cp() {
  return {detail::Cp437Text<S>::kBytes.data(), detail::Cp437Text<S>::kSize};
}

/// One step of decoding UTF-8: a character and the bytes it took.
struct Utf8Step {
  enum Kind : std::uint8_t { kCharacter, kCut, kInvalid };
  Kind Result = kInvalid;   // kCut: the bytes end inside a sequence that may still be valid
  std::size_t Length = 1;   // bytes taken; 1 for an invalid byte
  char32_t CodePoint = 0;
};

/// Decodes the sequence at the start of [p, end), p < end. Overlong forms,
/// surrogates and values past U+10FFFF are invalid.
Utf8Step DecodeUtf8(const unsigned char* p, const unsigned char* end);

/// Appends the UTF-8 form of a code point.
void AppendUtf8(char32_t code_point, std::string& out);

/// Converts code page 437 bytes to UTF-8 for a terminal. Bytes 128..255 and
/// the pictures of the codes 2 and 14 are converted; other bytes pass as they are.
void AppendCp437AsUtf8(std::string_view cp437, std::string& out);

/// True when the bytes are well-formed UTF-8 and hold at least one
/// character beyond ASCII: a host name spelt in UTF-8, not in code page 437.
bool IsUtf8BeyondAscii(std::string_view bytes);

}  // namespace korvelt
