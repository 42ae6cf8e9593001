// Whole runs on generated sources of many lines. Whatever the lengths and
// ends of the lines, and wherever the reader's blocks cut them, the text
// around a music passage must reach the translation line for line, every
// report must name the line of its fault, and the run must end with the
// code its source calls for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/memory_host.h"
#include "test_support.h"

namespace korvelt {
namespace {

using testing::RunInMemory;

/// The reader takes the source in blocks of this size: lines, passages and
/// line ends are put across and right at these boundaries.
constexpr std::size_t kBlock = std::size_t{1} << 16;
constexpr std::size_t kLongest = 82;  // the longest line a source may have

constexpr const char* kMusic = "4 c d e f *";
constexpr const char* kFaultyMusic = "4 c d \\foo e";  // an unknown command: an error, and the run goes on
constexpr const char* kFaultMessage = "Befehl in KorVelt nicht definiert!";
// Text of every printable kind but "!", which opens music, and with a tab.
constexpr std::string_view kTextCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789      .,;:-_()'\"/\\{}<>$&#*%+=?@[]^`|~\t";

enum class End { kLf, kCrLf, kNone };

struct SourceLine {
  std::string Text;  // without its line end; a CR in it is text
  End LineEnd = End::kLf;
};

/// A music passage of three lines: "!!", one line of music, "!!".
struct Passage {
  std::size_t Open;  // the index of its first line
  bool Faulty;       // its music holds an unknown command
  std::size_t Close() const { return Open + 2; }
};

/// A generated source and the faults placed in it (indexes into Lines).
struct Generated {
  std::string Name;
  std::vector<SourceLine> Lines;
  std::vector<Passage> Passages;
  std::optional<std::size_t> TooLong;  // the line of 83 characters

  std::string Bytes() const {
    std::string bytes;
    for (const SourceLine& line : Lines) {
      bytes += line.Text;
      bytes += line.LineEnd == End::kLf ? "\n" : line.LineEnd == End::kCrLf ? "\r\n" : "";
    }
    return bytes;
  }
};

/// The line as the program reads it: a CR right before the LF belongs to
/// the line end, any other CR is text.
std::string Delivered(const SourceLine& line) {
  if (line.LineEnd == End::kLf && !line.Text.empty() && line.Text.back() == '\r') {
    return line.Text.substr(0, line.Text.size() - 1);
  }
  return line.Text;
}

/// How the lines of a run of text look.
struct Shape {
  std::size_t Shortest = 0;
  std::size_t Longest = kLongest;
  int EmptyPercent = 0;   // lines with no text at all
  int LoneCrPercent = 0;  // lines with a CR inside the text (or at its end)
  int CrLfPercent = 0;    // lines ending in CR LF rather than LF
};

Shape Equal(std::size_t length, int cr_lf_percent) { return {length, length, 0, 0, cr_lf_percent}; }

class SourceBuilder {
 public:
  SourceBuilder(std::string name, std::uint32_t seed) : random_(seed) { source_.Name = std::move(name); }

  std::size_t Size() const { return size_; }
  std::size_t LineCount() const { return source_.Lines.size(); }
  int Draw(int lowest, int highest) { return std::uniform_int_distribution<int>(lowest, highest)(random_); }
  bool Percent(int percent) { return Draw(0, 99) < percent; }

  void Line(std::string text, End end) {
    size_ += text.size() + (end == End::kLf ? 1 : end == End::kCrLf ? 2 : 0);
    source_.Lines.push_back({std::move(text), end});
  }

  void TextLine(const Shape& shape) {
    std::string text;
    if (!Percent(shape.EmptyPercent)) {
      const auto length = static_cast<std::size_t>(
          Draw(static_cast<int>(shape.Shortest), static_cast<int>(shape.Longest)));
      for (std::size_t i = 0; i < length; ++i) {
        text += kTextCharacters[static_cast<std::size_t>(Draw(0, static_cast<int>(kTextCharacters.size()) - 1))];
      }
      if (length > 0 && Percent(shape.LoneCrPercent)) {
        text[static_cast<std::size_t>(Draw(0, static_cast<int>(length) - 1))] = '\r';
      }
    }
    Line(std::move(text), Percent(shape.CrLfPercent) ? End::kCrLf : End::kLf);
  }

  void Text(std::size_t count, const Shape& shape) {
    for (std::size_t i = 0; i < count; ++i) TextLine(shape);
  }

  /// Plain lines up to the given offset: the next line begins there.
  void PadTo(std::size_t offset) {
    while (size_ < offset) {
      const std::size_t length = std::min(offset - size_ - 1, std::size_t{60});
      Line(std::string(length, 'p'), End::kLf);
    }
  }

  void Music(End end, bool faulty = false) {
    source_.Passages.push_back({LineCount(), faulty});
    Line("!!", end);
    Line(faulty ? kFaultyMusic : kMusic, end);
    Line("!!", end);
  }
  const std::vector<Passage>& Passages() const { return source_.Passages; }
  bool TooLongPlaced() const { return source_.TooLong.has_value(); }

  void TooLongLine(End end) {
    source_.TooLong = LineCount();
    Line(std::string(kLongest + 1, 'L'), end);
  }

  /// The source; its last line without a line end when asked (and when it
  /// has text, for an empty one would be no line at all).
  Generated Done(bool last_line_end = true) {
    if (!last_line_end && !source_.Lines.empty() && !source_.Lines.back().Text.empty()) {
      source_.Lines.back().LineEnd = End::kNone;
    }
    return source_;
  }

 private:
  Generated source_;
  std::size_t size_ = 0;
  std::mt19937 random_;
};

/// What the program writes around the translation of one passage, learnt
/// from a run on a source that holds nothing else.
struct Frame {
  std::string Head;   // the first line of every translation
  std::string Block;  // from "\beginsong" to the end of the "\endsong" line
  std::string Tail;   // what ends every translation
};

Frame FrameOf(bool faulty) {
  MemoryFileSystem files;
  files.AddFile("/work/song.tex", std::string("!!\n") + (faulty ? kFaultyMusic : kMusic) + "\n!!\n");
  RunInMemory(files, {"-interaction=nonstopmode", "song"});
  const std::string out = files.Content(faulty ? "/work/song.tem" : "/work/song.tex").value_or("");
  const std::size_t head_end = out.find('\n') + 1;
  const std::size_t begin = out.find("\\beginsong");
  const std::size_t end = out.find('\n', out.find("\\endsong")) + 1;
  Frame frame;
  if (begin != head_end + 1 || end == 0) {
    ADD_FAILURE() << "no passage in the translation of the passage alone:\n" << out;
    return frame;
  }
  frame.Head = out.substr(0, head_end);
  frame.Block = out.substr(begin, end - begin);
  frame.Tail = out.substr(end);
  return frame;
}

const Frame& CleanFrame() {
  static const Frame frame = FrameOf(false);
  return frame;
}

const Frame& FaultyFrame() {
  static const Frame frame = FrameOf(true);
  return frame;
}

/// The translation the program must write: every text line on a line of
/// its own (an empty one too, but for the source's last line), the passage
/// in its place; a line too long stops the run as it moves into the line
/// before it, so that only the lines up to two before it are written.
std::string ExpectedTranslation(const Generated& g) {
  std::string out = CleanFrame().Head;
  std::size_t written = g.Lines.size();
  if (g.TooLong) written = *g.TooLong > 0 ? *g.TooLong - 1 : 0;
  auto passage = g.Passages.begin();
  for (std::size_t i = 0; i < written; ++i) {
    if (passage != g.Passages.end() && i == passage->Open) {
      out += "\n" + (passage->Faulty ? FaultyFrame() : CleanFrame()).Block;
      i = passage->Close();
      ++passage;
      continue;
    }
    const std::string text = Delivered(g.Lines[i]);
    if (text.empty() && i + 1 == g.Lines.size()) break;
    out += "\n" + text;
  }
  return out + CleanFrame().Tail;
}

struct Report {
  std::uint32_t Line;
  std::string Message;
  bool operator==(const Report&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Report& r) { return os << r.Line << ": " << r.Message; }

/// The reports the run must give, in their order, as -file-line-error shows them.
std::vector<Report> ExpectedReports(const Generated& g) {
  std::vector<Report> reports;
  const auto number = [](std::size_t index) { return static_cast<std::uint32_t>(index + 1); };
  for (const Passage& p : g.Passages) {
    if (p.Faulty && (!g.TooLong || p.Open < *g.TooLong)) reports.push_back({number(p.Open + 1), kFaultMessage});
  }
  if (g.TooLong) {
    reports.push_back({number(*g.TooLong),
                       "Zeile Nr. " + std::to_string(number(*g.TooLong)) + " ist zu lang, darum wird hier abgebrochen."});
  }
  return reports;
}

/// The "song.tex:LINE: MESSAGE" lines of a screen or log; a message is cut
/// to the length of the one expected at that place, for the rest of it is
/// not at stake here.
std::vector<Report> ReportsIn(const std::string& text, const std::vector<Report>& expected) {
  std::vector<Report> reports;
  const std::string mark = "song.tex:";
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    if (at > 0 && text[at - 1] != '\n') continue;
    const std::size_t digits = at + mark.size();
    const std::size_t colon = text.find_first_not_of("0123456789", digits);
    const std::size_t end = std::min(text.find('\n', at), text.size());
    if (colon == digits || colon == std::string::npos || text.compare(colon, 2, ": ") != 0 || colon > end) continue;
    Report r{static_cast<std::uint32_t>(std::stoul(text.substr(digits, colon - digits))),
             text.substr(colon + 2, end - colon - 2)};
    if (reports.size() < expected.size()) {
      r.Message.resize(std::min(r.Message.size(), expected[reports.size()].Message.size()));
    }
    reports.push_back(r);
  }
  return reports;
}

/// Compares two long texts line by line and names the first line that differs.
::testing::AssertionResult SameLines(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  std::size_t line = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i < std::min(expected.size(), actual.size()) && expected[i] == actual[i]; ++i) {
    if (expected[i] == '\n') {
      ++line;
      start = i + 1;
    }
  }
  const auto line_at = [&](const std::string& s) {
    return ::testing::PrintToString(s.substr(start, std::min(s.find('\n', start), s.size()) - start));
  };
  return ::testing::AssertionFailure() << "translations differ from line " << line << " on: expected "
                                       << line_at(expected) << ", written " << line_at(actual) << " (sizes "
                                       << expected.size() << " and " << actual.size() << ")";
}

/// Runs the whole program on the source and checks what it leaves.
void CheckRun(const Generated& g) {
  SCOPED_TRACE(g.Name);
  const std::string source = g.Bytes();
  MemoryFileSystem files;
  files.AddFile("/work/song.tex", source);
  const auto result = RunInMemory(files, {"-interaction=nonstopmode", "-file-line-error", "song"});

  const bool faulty = std::any_of(g.Passages.begin(), g.Passages.end(), [&](const Passage& p) {
    return p.Faulty && (!g.TooLong || p.Open < *g.TooLong);
  });
  const int exit_code = g.TooLong ? 4 : faulty ? 2 : 0;
  EXPECT_EQ(exit_code, result.ExitCode) << result.Screen.substr(0, 2000);
  // A clean run renames: the translation takes the source's name. Else the
  // source stays and the translation is left beside it.
  const std::string kept_source = exit_code == 0 ? "/work/song.teo" : "/work/song.tex";
  const std::string translation = exit_code == 0 ? "/work/song.tex" : "/work/song.tem";
  EXPECT_TRUE(files.Content(kept_source) == source) << "the source did not survive as " << kept_source;
  EXPECT_TRUE(SameLines(ExpectedTranslation(g), files.Content(translation).value_or("(none)")));

  const std::vector<Report> reports = ExpectedReports(g);
  const std::string log = files.Content("/work/song.log").value_or("");
  EXPECT_EQ(reports, ReportsIn(result.Screen, reports));
  EXPECT_EQ(reports, ReportsIn(log, reports));
  for (const Report& report : reports) {
    if (report.Message != kFaultMessage) continue;
    const std::string line = std::to_string(report.Line);
    // The excerpt shows the faulty line up to the fault, the rest below it,
    // and the closing line.
    EXPECT_NE(std::string::npos, result.Screen.find("Fehler gefunden in Zeile: ----- " + line +
                                                    " ----- :\n4 c d \\foo\n           e\n!!\n"))
        << result.Screen.substr(0, 2000);
    EXPECT_NE(std::string::npos, log.find("\nl." + line + " 4 c d \\foo\n"));
  }
}

/// The bytes of a passage before its closing line.
std::size_t PassageBytesBeforeClosing(End end) {
  const std::size_t line_end = end == End::kCrLf ? 2 : 1;
  return 2 + line_end + std::string_view(kMusic).size() + line_end;
}

// Structures built on purpose: each aims at one way the reader may go wrong.
struct Structure {
  const char* Name;
  std::function<Generated(SourceBuilder&)> Build;
};

void PrintTo(const Structure& s, std::ostream* os) { *os << s.Name; }

const std::vector<Structure>& Structures() {
  static const std::vector<Structure> structures = {
      {"300 equal CR LF lines of one character before the first passage",
       [](SourceBuilder& b) {
         b.Text(300, Equal(1, 100));
         b.Music(End::kCrLf);
         return b.Done();
       }},
      {"thousands of equal CR LF lines of 40 characters around the passage",
       [](SourceBuilder& b) {
         b.Text(5000, Equal(40, 100));
         b.Music(End::kCrLf);
         b.Text(2000, Equal(40, 100));
         return b.Done();
       }},
      {"300 equal CR LF lines of every length up to 82, about 1 MB, before the passage",
       [](SourceBuilder& b) {
         for (std::size_t length = 1; length <= kLongest; ++length) b.Text(300, Equal(length, 100));
         b.Music(End::kCrLf);
         b.Text(10, Equal(5, 100));
         return b.Done();
       }},
      {"thousands of LF lines of varying length, the passage in the middle",
       [](SourceBuilder& b) {
         b.Text(2500, Shape{0, kLongest, 5, 0, 0});
         b.Music(End::kLf);
         b.Text(2500, Shape{0, kLongest, 5, 0, 0});
         return b.Done();
       }},
      {"CR LF lines growing shorter and longer in turn",
       [](SourceBuilder& b) {
         for (int round = 0; round < 60; ++round) {
           for (std::size_t step = 0; step < 10; ++step) b.Text(1, Equal(kLongest - 9 * step, 100));
           for (std::size_t length = 1; length <= kLongest; length += 7) b.Text(3, Equal(length, 100));
         }
         b.Music(End::kCrLf);
         b.Text(100, Shape{0, 20, 10, 0, 100});
         return b.Done();
       }},
      {"lone CRs inside lines and mixed line ends",
       [](SourceBuilder& b) {
         b.Text(3000, Shape{0, kLongest, 10, 40, 50});
         b.Music(End::kCrLf);
         b.Text(3000, Shape{0, kLongest, 10, 40, 50});
         return b.Done(false);
       }},
      {"runs of empty lines, in CR LF and LF, around the passage and at the end",
       [](SourceBuilder& b) {
         for (int round = 0; round < 200; ++round) {
           b.Text(static_cast<std::size_t>(b.Draw(1, 12)), Shape{0, 0, 100, 0, 50});
           b.Text(static_cast<std::size_t>(b.Draw(1, 5)), Shape{1, 30, 0, 0, 50});
         }
         b.Text(3, Shape{0, 0, 100, 0, 50});
         b.Music(End::kLf);
         b.Text(300, Shape{0, 0, 100, 0, 50});
         return b.Done();
       }},
      {"the passage at the very start",
       [](SourceBuilder& b) {
         b.Music(End::kCrLf);
         b.Text(4000, Shape{0, kLongest, 5, 5, 80});
         return b.Done();
       }},
      {"the passage at the very end, its last line without a line end",
       [](SourceBuilder& b) {
         b.Text(4000, Shape{10, 50, 0, 0, 90});
         b.Music(End::kCrLf);
         return b.Done(false);
       }},
      {"a passage opening at the second block's start, another closing at the third's",
       [](SourceBuilder& b) {
         b.Text(1000, Equal(70, 100));
         b.PadTo(kBlock);
         b.Music(End::kCrLf);
         b.Text(1000, Equal(70, 100));
         b.PadTo(2 * kBlock - PassageBytesBeforeClosing(End::kLf));
         b.Music(End::kLf);
         b.Text(100, Equal(70, 100));
         return b.Done();
       }},
      {"the opening !! cut by the block boundary",
       [](SourceBuilder& b) {
         b.Text(2000, Equal(30, 100));
         b.PadTo(kBlock - 1);
         b.Music(End::kCrLf);
         b.Text(2000, Equal(30, 100));
         return b.Done();
       }},
      {"the closing line's CR LF cut by the block boundary",
       [](SourceBuilder& b) {
         b.Text(1500, Equal(40, 100));
         b.PadTo(kBlock - 3 - PassageBytesBeforeClosing(End::kCrLf));
         b.Music(End::kCrLf);
         b.Text(1500, Equal(40, 100));
         return b.Done();
       }},
      {"text lines whose CR LF is cut by a block boundary",
       [](SourceBuilder& b) {
         b.Text(2000, Equal(25, 100));
         b.PadTo(kBlock - 20);
         b.Text(1, Equal(19, 100));  // its CR is the block's last byte
         b.Text(2500, Equal(25, 100));
         b.PadTo(2 * kBlock - 82);
         b.Text(1, Equal(81, 100));  // the same, on a line one short of the longest
         b.Text(200, Equal(81, 100));
         b.Music(End::kCrLf);
         b.Text(20, Equal(81, 100));
         return b.Done();
       }},
      {"lines of 82 characters in CR LF across two blocks",
       [](SourceBuilder& b) {
         b.Text(1700, Equal(kLongest, 100));
         b.Text(10, Equal(81, 100));
         b.Text(10, Equal(kLongest, 0));
         b.Music(End::kCrLf);
         b.Text(100, Equal(kLongest, 100));
         return b.Done();
       }},
      {"a fault in music after two blocks of CR LF text",
       [](SourceBuilder& b) {
         b.Text(3000, Shape{0, 60, 5, 0, 100});
         b.Music(End::kCrLf, true);
         b.Text(500, Shape{0, 60, 5, 0, 100});
         return b.Done();
       }},
      {"a fault in music right at a block boundary",
       [](SourceBuilder& b) {
         b.Text(900, Equal(70, 100));
         b.PadTo(kBlock - 3);
         b.Music(End::kCrLf, true);
         b.Text(900, Equal(70, 100));
         return b.Done();
       }},
      {"a line of 83 characters in the second block, after the passage",
       [](SourceBuilder& b) {
         b.Text(50, Equal(20, 100));
         b.Music(End::kCrLf);
         b.Text(1500, Equal(60, 100));
         b.TooLongLine(End::kCrLf);
         b.Text(100, Equal(60, 100));
         return b.Done();
       }},
      {"a line of 83 characters at the start of a block, before the passage",
       [](SourceBuilder& b) {
         b.Text(2000, Equal(81, 100));
         b.PadTo(kBlock);
         b.TooLongLine(End::kLf);
         b.Music(End::kLf);
         return b.Done();
       }},
      {"a fault in music, then a line of 83 characters",
       [](SourceBuilder& b) {
         b.Text(800, Shape{0, kLongest, 5, 10, 50});
         b.Music(End::kLf, true);
         b.Text(800, Shape{0, kLongest, 5, 10, 50});
         b.TooLongLine(End::kCrLf);
         return b.Done();
       }},
  };
  return structures;
}

/// A source of random make, of about `size` bytes: runs of lines of
/// random shapes; a passage at the start, at the end, anywhere or at a
/// block boundary, now and then with a fault; now and then a line too long
/// before or after it.
Generated RandomStructure(std::uint32_t seed, std::size_t size) {
  SourceBuilder b("seed " + std::to_string(seed), seed);
  const auto draw_size = [&](std::size_t highest) {
    return static_cast<std::size_t>(b.Draw(0, static_cast<int>(highest)));
  };
  std::size_t music_at = 0;
  switch (b.Draw(0, 3)) {
    case 0: break;
    case 1: music_at = size; break;
    case 2: music_at = draw_size(size); break;
    default: music_at = kBlock * std::max<std::size_t>(1, draw_size(size / kBlock)) - draw_size(4); break;
  }
  const bool faulty = b.Percent(30);
  const End music_end = b.Percent(50) ? End::kCrLf : End::kLf;
  const std::optional<std::size_t> too_long_at =
      b.Percent(20) ? std::optional<std::size_t>(draw_size(size)) : std::nullopt;
  const End too_long_end = b.Percent(50) ? End::kCrLf : End::kLf;
  // Before each line: the passage once it is due, and the line too long
  // where it is due and not right after the passage (which then would
  // end before it is closed).
  const auto place_due = [&] {
    if (b.Passages().empty() && b.Size() + kLongest + 2 >= music_at && music_at < size) {
      b.PadTo(music_at);
      b.Music(music_end, faulty);
    }
    if (too_long_at && !b.TooLongPlaced() && b.Size() >= *too_long_at &&
        (b.Passages().empty() || b.LineCount() >= b.Passages().front().Close() + 2)) {
      b.TooLongLine(too_long_end);
    }
  };
  while (b.Size() < size) {
    Shape shape;
    const int cr_lf_percents[] = {0, 50, 100};
    shape.CrLfPercent = cr_lf_percents[b.Draw(0, 2)];
    switch (b.Draw(0, 2)) {
      case 0:  // lines of equal length
        shape.Shortest = shape.Longest = draw_size(kLongest);
        break;
      case 1:  // of any length, some empty, some with a lone CR
        shape.Shortest = draw_size(kLongest);
        shape.Longest = shape.Shortest + draw_size(kLongest - shape.Shortest);
        shape.EmptyPercent = b.Draw(0, 30);
        shape.LoneCrPercent = b.Draw(0, 1) * 10;
        break;
      default:  // empty lines
        shape.EmptyPercent = 100;
        break;
    }
    const std::size_t count = 1 + draw_size(3000);
    for (std::size_t i = 0; i < count && b.Size() < size; ++i) {
      place_due();
      b.TextLine(shape);
    }
  }
  if (b.Passages().empty()) b.Music(music_end, faulty);
  return b.Done(b.Percent(70));
}

class LineStructure : public ::testing::TestWithParam<Structure> {};

TEST_P(LineStructure, TextReportsAndExitCodeFollowTheSource) {
  SourceBuilder builder(GetParam().Name, 20240611);
  CheckRun(GetParam().Build(builder));
}

INSTANTIATE_TEST_SUITE_P(Built, LineStructure, ::testing::ValuesIn(Structures()));

class RandomLineStructure : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RandomLineStructure, TextReportsAndExitCodeFollowTheSource) {
  // One source of about 1 MB, the others up to a few blocks.
  const std::uint32_t seed = GetParam();
  CheckRun(RandomStructure(seed, seed == 1 ? 1000000 : 2000 + seed * 7919 % 250000));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomLineStructure, ::testing::Range(std::uint32_t{1}, std::uint32_t{41}));

}  // namespace
}  // namespace korvelt
