#include "platform/cp437.h"

namespace korvelt {
namespace {

void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

void AppendCp437AsUtf8(std::string_view cp437, std::string& out) {
  for (const char c : cp437) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) {
      AppendUtf8(kCp437High[b - 0x80], out);
    } else if (b == 2) {
      AppendUtf8(0x263B, out);  // smiling face
    } else if (b == 14) {
      AppendUtf8(0x266B, out);  // pair of notes
    } else {
      out.push_back(c);
    }
  }
}

}  // namespace korvelt
