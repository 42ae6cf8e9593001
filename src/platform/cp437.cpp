// Decoding and encoding UTF-8, and code page 437 shown as UTF-8 on a
// terminal that takes it.
#include "platform/cp437.h"

namespace korvelt {

// The result is a Utf8Step; an empty one, {}, is kInvalid with a length of 1.
Utf8Step DecodeUtf8(const unsigned char* p, const unsigned char* end) {
  const unsigned char lead = *p;
  if (lead < 0x80) return {Utf8Step::kCharacter, 1, lead};
  // The length of the sequence and the range its second byte must lie in,
  // which rules out overlong forms, surrogates and values past U+10FFFF.
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t code_point = 0;
  // The lead bytes C0 and C1 are rejected because they could only start overlong two-byte forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0Fu;
    // E0 with a second byte below A0 would be overlong, and ED above 9F would encode the
    // surrogates.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07u;
    // F0 below 90 would be overlong; F4 above 8F would pass U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Continuation bytes 80..BF and the bytes F5..FF cannot start a sequence.
    return {};
  }
  for (std::size_t k = 1; k < length; ++k) {
    // The bytes stop after k valid bytes, so the sequence is reported as cut rather than invalid.
    if (p + k == end) return {Utf8Step::kCut, k, 0};
    const unsigned char next = p[k];
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return {};
    // For example, E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    code_point = code_point << 6 | (next & 0x3Fu);
  }
  return {Utf8Step::kCharacter, length, code_point};
}

void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendCp437AsUtf8(std::string_view cp437, std::string& out) {
  for (const char c : cp437) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) {
      // Bytes 128..255 index the table from 0, so 0x80 maps to entry 0.
      AppendUtf8(kCp437High[b - 0x80], out);
    } else if (b == 2) {
      AppendUtf8(kSmilingFace, out);
    } else if (b == 14) {
      AppendUtf8(kPairOfNotes, out);
    } else {
      out.push_back(c);
    }
  }
}

bool IsUtf8BeyondAscii(std::string_view bytes) {
  bool beyond_ascii = false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p != end) {
    const Utf8Step step = DecodeUtf8(p, end);
    // A sequence cut at the end of the bytes also makes the result false.
    if (step.Result != Utf8Step::kCharacter) return false;
    beyond_ascii = beyond_ascii || step.Length > 1;
    p += step.Length;
  }
  // Text that is only ASCII gives false.
  return beyond_ascii;
}

}  // namespace korvelt
