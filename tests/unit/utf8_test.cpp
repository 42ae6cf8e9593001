#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace korvelt {
namespace {

const std::string kBom = "\xEF\xBB\xBF";

struct DetectionRow {
  const char* Name;
  std::string Text;
  TextEncoding Asked;
  bool Utf8;
  bool ByteOrderMark;
};

const DetectionRow kDetectionRows[] = {
    {"ascii only", "!!4 c d!! plain text", TextEncoding::kDetect, false, false},
    {"umlauts in utf8", "Gr\xC3\xBC\xC3\x9F" "e", TextEncoding::kDetect, true, false},
    {"umlauts in cp437", "Gr\x81\xE1" "e", TextEncoding::kDetect, false, false},
    {"cp437 after valid utf8", "\xC3\xBC then \x81", TextEncoding::kDetect, false, false},
    {"mark and ascii", kBom + "abc", TextEncoding::kDetect, true, true},
    {"mark then invalid", kBom + "a\x81", TextEncoding::kDetect, true, true},
    {"mark only", kBom, TextEncoding::kDetect, true, true},
    {"mark not at the start", "a" + kBom, TextEncoding::kDetect, true, false},
    {"cut at the end", "abc\xE2\x82", TextEncoding::kDetect, false, false},
    {"overlong slash", "a\xC0\xAF", TextEncoding::kDetect, false, false},
    {"surrogate", "a\xED\xA0\x80", TextEncoding::kDetect, false, false},
    {"past U+10FFFF", "a\xF4\x90\x80\x80", TextEncoding::kDetect, false, false},
    {"four bytes", "a\xF0\x9F\x8E\xB5", TextEncoding::kDetect, true, false},
    {"utf8 asked for cp437", "Gr\xC3\xBC" "e", TextEncoding::kCp437, false, false},
    {"cp437 asked for utf8", "Gr\x81" "e", TextEncoding::kUtf8, true, false},
    {"ascii asked for utf8", "abc", TextEncoding::kUtf8, true, false},
};

/// Scans `text` cut into blocks at the given offsets.
EncodingScan ScanInBlocks(const std::string& text, TextEncoding asked, const std::vector<std::size_t>& cuts) {
  EncodingScan scan(asked);
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    scan.Scan(std::string_view(text).substr(from, cut - from));
    from = cut;
  }
  scan.Scan(std::string_view(text).substr(from));
  scan.Finish();
  return scan;
}

TEST(EncodingScan, DecidesAsTheTextAsksWhereverTheBlocksEnd) {
  for (const DetectionRow& row : kDetectionRows) {
    // Whole, cut once at every place, and one byte at a time.
    std::vector<std::vector<std::size_t>> cuttings{{}};
    std::vector<std::size_t> every;
    for (std::size_t cut = 1; cut < row.Text.size(); ++cut) {
      cuttings.push_back({cut});
      every.push_back(cut);
    }
    cuttings.push_back(every);
    for (const std::vector<std::size_t>& cuts : cuttings) {
      const EncodingScan scan = ScanInBlocks(row.Text, row.Asked, cuts);
      EXPECT_EQ(row.Utf8, scan.ReadAsUtf8()) << row.Name << ", cut at " << (cuts.empty() ? 0 : cuts.front());
      EXPECT_EQ(row.ByteOrderMark, scan.ByteOrderMark()) << row.Name;
    }
  }
}

TEST(EncodingScan, LongAsciiStretchesHideNoCharacter) {
  // The character lies past the stretches passed over a word at a time.
  std::string text(300, 'a');
  text += "\xE2\x82\xAC";
  text += std::string(300, 'b');
  const EncodingScan scan = ScanInBlocks(text, TextEncoding::kDetect, {10, 500});
  EXPECT_TRUE(scan.ReadAsUtf8());
  EXPECT_EQ(std::vector<char32_t>{0x20AC}, scan.Foreign());
}

/// An input stream that hands out its text a few bytes at a time.
class TextStream final : public InputStream {
 public:
  TextStream(std::string text, std::size_t step) : text_(std::move(text)), step_(step) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, step_, text_.size() - position_});
    std::copy_n(text_.data() + position_, n, buffer);
    position_ += n;
    return n;
  }
  void Close() override {}

 private:
  std::string text_;
  std::size_t step_;
  std::size_t position_ = 0;
};

class TextSink final : public OutputStream {
 public:
  explicit TextSink(std::string& out) : out_(out) {}
  void Write(const char* data, std::size_t size) override { out_.append(data, size); }
  void Sync() override {}
  void Close() override {}

 private:
  std::string& out_;
};

std::shared_ptr<const Utf8Codec> CodecFor(const std::string& text) {
  const EncodingScan scan = ScanInBlocks(text, TextEncoding::kUtf8, {});
  std::optional<Utf8Codec> codec = Utf8Codec::From(scan);
  if (!codec) return nullptr;
  return std::make_shared<const Utf8Codec>(std::move(*codec));
}

/// The text as the reader gets it, read `step` bytes at a time and taken in
/// reads of `size` bytes.
std::string Decode(const std::string& text, const std::shared_ptr<const Utf8Codec>& codec, std::size_t step,
                   std::size_t size) {
  Utf8DecodingStream stream(std::make_unique<TextStream>(text, step), codec);
  std::string decoded;
  std::vector<char> buffer(size);
  while (const std::size_t n = stream.Read(buffer.data(), buffer.size())) decoded.append(buffer.data(), n);
  return decoded;
}

std::string Encode(const std::string& bytes, const std::shared_ptr<const Utf8Codec>& codec, bool byte_order_mark) {
  std::string out;
  Utf8EncodingStream stream(std::make_unique<TextSink>(out), codec, byte_order_mark);
  // Written in two pieces: the mark comes once, before the first.
  stream.Write(bytes.data(), bytes.size() / 2);
  stream.Write(bytes.data() + bytes.size() / 2, bytes.size() - bytes.size() / 2);
  return out;
}

TEST(Utf8Codec, MusicCharactersBecomeTheirCodePageBytes) {
  const std::string text = "\xC2\xB2\xE2\x81\xBF\xC2\xB0\xC2\xB5\xC2\xA3\xC2\xA7\xC2\xAB\xC2\xBB\xC3\x9F\xE2\x88\x9A"
                           " \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C";
  const auto codec = CodecFor(text);
  ASSERT_NE(nullptr, codec);
  EXPECT_EQ("\xFD\xFC\xF8\xE6\x9C\x15\xAE\xAF\xE1\xFB \x84\x94\x81\x8E\x99\x9A", Decode(text, codec, 1 << 16, 4096));
}

TEST(Utf8Codec, ForeignCharactersBorrowFreeBoxCodesAndComeBackAsThemselves) {
  // U+2591 is the code page's 0xB0 and takes that code for itself; the euro
  // sign, the dash, the no-break space (the code page's 255, which the
  // program keeps for empty lines), the control character 21 (whose code
  // the section sign takes) and a note beyond U+FFFF borrow the codes after
  // it, the control character last: it takes the first code left over.
  const std::string text = kBom + "\xE2\x96\x91 \xE2\x82\xAC \xE2\x80\x94 \xC2\xA0 \x15 \xF0\x9D\x85\x9E \xC2\xA7 \xE2\x82\xAC";
  const auto codec = CodecFor(text);
  ASSERT_NE(nullptr, codec);
  const std::string expected = "\xB0 \xB1 \xB2 \xB3 \xB5 \xB4 \x15 \xB1";
  for (const std::size_t step : {1, 2, 3, 5, 1 << 16}) {
    for (const std::size_t size : {1, 3, 4096}) {
      EXPECT_EQ(expected, Decode(text, codec, step, size)) << step << " " << size;
    }
  }
  EXPECT_EQ(text, Encode(expected, codec, true));
  EXPECT_EQ(text.substr(kBom.size()), Encode(expected, codec, false));
}

TEST(Utf8Codec, InvalidBytesOfASourceReadAsUtf8StandForThemselves) {
  // The byte 0xB0 read as code page 437 keeps its code: the euro sign gets
  // the next; a sequence cut off by the end of the file is a byte as well.
  const std::string text = "\xB0 \xE2\x82\xAC \xC3";
  const auto codec = CodecFor(text);
  ASSERT_NE(nullptr, codec);
  EXPECT_EQ("\xB0 \xB1 \xC3", Decode(text, codec, 1, 4096));
  EXPECT_EQ("\xE2\x96\x91 \xE2\x82\xAC \xE2\x94\x9C", Encode("\xB0 \xB1 \xC3", codec, false));
}

/// `count` distinct characters beyond code page 437 (CJK ideographs).
std::string ForeignCharacters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) AppendUtf8(static_cast<char32_t>(0x4E00 + i), text);
  return text;
}

TEST(Utf8Codec, RefusesMoreForeignCharactersThanFreeCodes) {
  const auto full = CodecFor(ForeignCharacters(Utf8Codec::kLentCodes) + "\x15");
  ASSERT_NE(nullptr, full);
  // With no code left over, the control character 21 falls in with the section sign.
  EXPECT_EQ('\x15', full->ByteOf(0x15));
  EXPECT_EQ(nullptr, CodecFor(ForeignCharacters(Utf8Codec::kLentCodes + 1)));
  // A box-drawing character of the source keeps its code, which leaves one fewer.
  const std::string with_box = "\xE2\x95\x90" + ForeignCharacters(Utf8Codec::kLentCodes);
  EXPECT_EQ(nullptr, CodecFor(with_box));
  EXPECT_EQ(Utf8Codec::kLentCodes - 1, Utf8Codec::FreeCodes(ScanInBlocks(with_box, TextEncoding::kUtf8, {})));
}

TEST(Utf8Codec, ScreenShowsThePicturesOfCodes2And14) {
  const auto codec = CodecFor("\xE2\x82\xAC");
  ASSERT_NE(nullptr, codec);
  std::string screen;
  codec->AppendAsUtf8("\x0E \x02 \xB0 \x15 \x81", screen, true);
  EXPECT_EQ("\xE2\x99\xAB \xE2\x98\xBB \xE2\x82\xAC \xC2\xA7 \xC3\xBC", screen);
  std::string file;
  codec->AppendAsUtf8("\x0E \x02", file, false);
  EXPECT_EQ("\x0E \x02", file);
}

TEST(Utf8Codec, HostTextsTakeTheSourcesCodes) {
  EncodingScan scan(TextEncoding::kUtf8);
  scan.Scan("\xE2\x82\xAC");
  scan.Finish();
  scan.AddHostText("/tmp/\xE2\x80\x94/S\xC3\x9C\xC3\x9F\x81");
  const std::optional<Utf8Codec> codec = Utf8Codec::From(scan);
  ASSERT_TRUE(codec.has_value());
  EXPECT_EQ("/tmp/\xB1/S\x9A\xE1\x81", codec->FromHost("/tmp/\xE2\x80\x94/S\xC3\x9C\xC3\x9F\x81"));
}

}  // namespace
}  // namespace korvelt
