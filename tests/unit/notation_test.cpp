// Whole music environments from the data files in tests/notation: the music
// in; the translation, the log after its header and the exit code out.
// The format of the files is described in tests/notation/README.md.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/job_driver.h"
#include "test_support.h"

namespace korvelt {
namespace {

using testing::TranslateMusicSource;
using testing::Translation;

// A line opens or closes a block when it begins with these sixteen backticks. The rest of the line
// names the block or carries the exit code.
const std::string kFence = "````````````````";
constexpr char kEscape = '\xF0';  // "≡" in code page 437, followed by two hex digits

// One case of a data file: its music input, the translation, log and exit code it must produce,
// and the range of file lines that record mode replaces.
struct NotationCase {
  std::string File;                // path of the data file
  std::string Topic;               // the file's name without ".txt"
  std::size_t Line = 0;            // line of the case's "###" heading, from 1
  std::string Name;                // letters, digits and underscores
  std::string Music;               // the lines between the two "!!" lines
  std::string Translation;         // between the \beginsong line and the closing "%" line
  std::optional<std::string> Log;  // the log after its header; none when the run leaves no log
  int ExitCode = 0;
  std::size_t ExpectedFrom = 0;  // index of the translation fence line: record mode rewrites from here
  std::size_t ExpectedTo = 0;    // index of the line after the exit line
};

// Lets googletest print a failing parameter as its file and heading line instead of as raw bytes.
void PrintTo(const NotationCase& c, std::ostream* os) { *os << c.File << ":" << c.Line; }

struct NotationFile {
  std::string Path;
  std::vector<std::string> Lines;  // without their line ends
  std::vector<NotationCase> Cases;
  std::vector<std::string> Errors;  // "path:line: what is wrong"
};

// Only upper-case hex digits count, so an escape such as a lower-case "a" after the escape byte is
// reported as malformed.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// The bytes a block line stands for; `error` is set when the line is malformed.
std::string DecodeLine(const std::string& line, std::string& error) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (line[i] == kEscape) {
      // The escape needs two more characters. When fewer remain, `high` stays -1, so `low` does
      // too and the error is set.
      const int high = i + 2 < line.size() ? HexDigit(line[i + 1]) : -1;
      const int low = high >= 0 ? HexDigit(line[i + 2]) : -1;
      if (low < 0) {
        error = "the escape is not followed by two upper-case hex digits";
        return out;
      }
      // For example, the escape byte followed by "2" and "0" yields 2*16+0 = 32, a space. `i += 2`
      // then skips both digits.
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (byte < 0x20 || byte == 0x7F) {
      // A raw control byte is most likely a line end changed by an editor or a checkout.
      error = "raw control byte; write it as an escape";
      return out;
    } else {
      out += line[i];
    }
  }
  return out;
}

/// The block lines of a text: one line per "\n"-separated piece, escaped
/// where the bytes would not survive an editor or would read as a fence.
std::vector<std::string> EncodeText(const std::string& text) {
  // Empty text yields no lines, and read_block joins zero lines to "". A text of one empty line
  // would also read back as "", so both encodings round-trip.
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  static const char* const kHex = "0123456789ABCDEF";
  std::string line;
  const auto escaped = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::string{kEscape, kHex[byte >> 4], kHex[byte & 15]};
  };
  const auto finish = [&] {
    // A trailing space is escaped because editors commonly strip trailing whitespace, which would
    // silently change the expected text.
    if (!line.empty() && line.back() == ' ') line.replace(line.size() - 1, 1, escaped(' '));
    // Escaping the first backtick keeps a content line that starts like a fence from being read as
    // one. DecodeLine restores the backtick.
    if (line.compare(0, kFence.size(), kFence) == 0) line.replace(0, 1, escaped('`'));
    lines.push_back(line);
    line.clear();
  };
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      finish();
    } else if (byte < 0x20 || byte == 0x7F || c == kEscape || byte == 0xFF) {
      line += escaped(c);
    } else {
      line += c;
    }
  }
  // The last piece is always finished, so a text ending in "\n" gets a final empty line. That line
  // restores the trailing newline when the lines are joined again.
  finish();
  return lines;
}

std::string Topic(const std::string& path) { return std::filesystem::path(path).stem().string(); }

/// Reads the cases of one file; `content` is the file's bytes.
NotationFile ParseNotationFile(const std::string& path, const std::string& content) {
  NotationFile file;
  file.Path = path;
  // A final "\n" does not produce an extra empty line, because the loop stops once `start` reaches
  // the size.
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    file.Lines.push_back(content.substr(start, end - start));
    start = end + 1;
  }
  // Errors carry 1-based line numbers, while every index used in this function is 0-based.
  const auto fail = [&](std::size_t index, const std::string& what) {
    file.Errors.push_back(path + ":" + std::to_string(index + 1) + ": " + what);
  };
  // The fence is matched as a prefix, so block names and the exit code may follow it on the same
  // line.
  const auto is_fence = [&](std::size_t index) { return file.Lines[index].compare(0, kFence.size(), kFence) == 0; };
  // The block that follows the fence line at `index`: its text and the index of the next fence.
  const auto read_block = [&](std::size_t index, std::string& text) -> std::optional<std::size_t> {
    std::vector<std::string> decoded;
    for (std::size_t i = index + 1; i < file.Lines.size(); ++i) {
      if (is_fence(i)) {
        // The lines are joined with "\n" and no newline is added after the last one. EncodeText's
        // split on "\n" is the exact inverse.
        for (std::size_t k = 0; k < decoded.size(); ++k) text += (k > 0 ? "\n" : "") + decoded[k];
        // The closing fence is also the opening fence of the next block, which is why callers pass
        // the returned index straight back in.
        return i;
      }
      std::string error;
      decoded.push_back(DecodeLine(file.Lines[i], error));
      if (!error.empty()) {
        fail(i, error);
        return std::nullopt;
      }
    }
    fail(index, "the block is not closed by a fence line");
    return std::nullopt;
  };
  std::set<std::string> names;
  std::size_t i = 0;
  // Parsing stops at the first error. Cases read before it stay in `Cases`, so they still run
  // while AreWellFormed reports the error.
  while (i < file.Lines.size()) {
    // Fences are consumed only while a case is read. A fence seen at this level therefore cannot
    // belong to any case.
    if (is_fence(i)) {
      fail(i, "fence line outside a case");
      return file;
    }
    if (file.Lines[i].compare(0, 4, "### ") != 0) {
      ++i;  // prose
      continue;
    }
    NotationCase c;
    c.File = path;
    c.Topic = Topic(path);
    c.Line = i + 1;
    c.Name = file.Lines[i].substr(4);
    // The name becomes part of a googletest test name. Letters, digits and underscores keep that
    // name valid.
    const bool plain_name = !c.Name.empty() && std::all_of(c.Name.begin(), c.Name.end(), [](char ch) {
      return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
    });
    if (!plain_name) {
      fail(i, "a case name holds letters, digits and underscores only");
      return file;
    }
    // Names must be unique within a file. TEST_P and record mode both locate a case by file and
    // name.
    if (!names.insert(c.Name).second) {
      fail(i, "second case named " + c.Name);
      return file;
    }
    if (i + 1 >= file.Lines.size() || file.Lines[i + 1] != kFence + " music") {
      fail(i + 1, "the case must begin with a music block");
      return file;
    }
    const std::optional<std::size_t> translation = read_block(i + 1, c.Music);
    if (!translation) return file;
    if (file.Lines[*translation] != kFence + " translation") {
      fail(*translation, "translation block expected");
      return file;
    }
    // The replaced range starts at the translation fence. The heading and the music block are kept
    // verbatim when the file is rewritten.
    c.ExpectedFrom = *translation;
    std::optional<std::size_t> next = read_block(*translation, c.Translation);
    if (!next) return file;
    // The log block is optional. Its absence means the run left no log file, which differs from a
    // log block that is empty.
    if (file.Lines[*next] == kFence + " log") {
      c.Log.emplace();
      next = read_block(*next, *c.Log);
      if (!next) return file;
    }
    const std::string exit_fence = kFence + " exit ";
    const std::string& exit_line = file.Lines[*next];
    // The `std::min` keeps `substr` from throwing on a line shorter than the exit fence, such as a
    // plain "exit" line.
    const std::string digits = exit_line.substr(std::min(exit_fence.size(), exit_line.size()));
    // At most three digits keeps `std::stoi` far from overflow.
    const bool exit_ok = exit_line.compare(0, exit_fence.size(), exit_fence) == 0 && !digits.empty() &&
                         digits.size() <= 3 && std::all_of(digits.begin(), digits.end(), [](char ch) {
                           return std::isdigit(static_cast<unsigned char>(ch));
                         });
    if (!exit_ok) {
      fail(*next, "log block or exit line (\"" + exit_fence + "N\") expected");
      return file;
    }
    c.ExitCode = std::stoi(digits);
    c.ExpectedTo = *next + 1;
    file.Cases.push_back(std::move(c));
    i = *next + 1;
  }
  if (file.Cases.empty()) fail(0, "no cases");
  return file;
}

std::vector<NotationFile> LoadNotationFiles() {
  std::vector<std::string> paths;
  std::error_code error;
  // The error_code overload keeps a missing directory from throwing during static initialisation.
  // Such a directory leaves `paths` empty.
  for (const auto& entry : std::filesystem::directory_iterator(KORVELT_NOTATION_DIR, error)) {
    if (entry.path().extension() == ".txt") paths.push_back(entry.path().string());
  }
  // Sorting fixes the order of the files, and with it the order of the generated tests, across
  // directory listings.
  std::sort(paths.begin(), paths.end());
  std::vector<NotationFile> files;
  // A placeholder file that holds only an error makes AreWellFormed fail instead of letting the
  // suite pass with no cases.
  if (error || paths.empty()) {
    NotationFile missing;
    missing.Path = KORVELT_NOTATION_DIR;
    missing.Errors.push_back(std::string(KORVELT_NOTATION_DIR) + ": no data files");
    files.push_back(std::move(missing));
  }
  for (const std::string& path : paths) {
    // The file is read in binary mode so that line ends and high bytes reach the parser unchanged.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    files.push_back(ParseNotationFile(path, content.str()));
  }
  return files;
}

const std::vector<NotationFile>& NotationFiles() {
  // The files are loaded once and shared by test instantiation, the tests and TearDown. The case
  // indices used in record mode therefore refer to the same parse.
  static const std::vector<NotationFile> files = LoadNotationFiles();
  return files;
}

std::vector<NotationCase> AllCases() {
  std::vector<NotationCase> cases;
  for (const NotationFile& file : NotationFiles()) cases.insert(cases.end(), file.Cases.begin(), file.Cases.end());
  return cases;
}

// Every log starts with this header, which depends on the version. The data files store only the
// text after it, so they need no change when the version changes.
const std::string& LogHeader() {
  static const std::string header = std::string("Errors occured during transcription of file: (by KORVELT Version ") +
                                    kVersion + ").\n      (/WORK/SONG.TEX\n";
  return header;
}

Translation Translate(const NotationCase& c) {
  // "j" answers the nesting question of music whose environment marks do
  // not balance; elsewhere it only lets the first error question go on.
  return TranslateMusicSource(c.Music, {"j"});
}

// Record mode is on only when the variable is exactly "1".
bool Recording() {
  const char* value = std::getenv("KORVELT_RECORD_NOTATION");
  return value != nullptr && std::string(value) == "1";
}

/// The expected blocks of a case as they are written in its file.
std::vector<std::string> ExpectedBlocks(const Translation& t) {
  std::vector<std::string> lines{kFence + " translation"};
  const std::vector<std::string> music = EncodeText(t.Music);
  lines.insert(lines.end(), music.begin(), music.end());
  if (!t.Log.empty()) {
    lines.push_back(kFence + " log");
    // Translates asserts the header prefix before recording, so this `substr` never cuts off
    // report text.
    const std::vector<std::string> log = EncodeText(t.Log.substr(LogHeader().size()));
    lines.insert(lines.end(), log.begin(), log.end());
  }
  lines.push_back(kFence + " exit " + std::to_string(t.ExitCode));
  return lines;
}

/// Record mode: the results of the cases run, by file and case index;
/// the files are rewritten once all tests have run.
std::map<std::string, std::map<std::size_t, std::vector<std::string>>>& Recorded() {
  // The map is keyed by file path, then by the case's index in that file's `Cases`. Recording the
  // same case twice keeps the last result.
  static std::map<std::string, std::map<std::size_t, std::vector<std::string>>> recorded;
  return recorded;
}

class RecordNotation : public ::testing::Environment {
 public:
  // Each file is rebuilt by copying its lines up to each recorded case's ExpectedFrom, then that
  // case's new blocks, then resuming at its ExpectedTo. Cases that did not run, for example under
  // a filter, keep their lines.
  void TearDown() override {
    for (const NotationFile& file : NotationFiles()) {
      const auto results = Recorded().find(file.Path);
      // A file with no recorded case is left untouched on disk.
      if (results == Recorded().end()) continue;
      std::vector<std::string> lines;
      std::size_t next = 0;
      for (std::size_t k = 0; k < file.Cases.size(); ++k) {
        const auto result = results->second.find(k);
        if (result == results->second.end()) continue;
        lines.insert(lines.end(), file.Lines.begin() + static_cast<std::ptrdiff_t>(next),
                     file.Lines.begin() + static_cast<std::ptrdiff_t>(file.Cases[k].ExpectedFrom));
        lines.insert(lines.end(), result->second.begin(), result->second.end());
        next = file.Cases[k].ExpectedTo;
      }
      lines.insert(lines.end(), file.Lines.begin() + static_cast<std::ptrdiff_t>(next), file.Lines.end());
      std::string content;
      // Every line gets a "\n", so the rewritten file ends with a newline, as the parser's line
      // splitting expects.
      for (const std::string& line : lines) content += line + "\n";
      std::ofstream out(file.Path, std::ios::binary | std::ios::trunc);
      out << content;
      if (!out.flush()) ADD_FAILURE() << "cannot write " << file.Path;
    }
  }
};
// The environment is registered during static initialisation, before the tests run, and only in
// record mode. TearDown then runs after all tests.
[[maybe_unused]] ::testing::Environment* const kRecordNotation =
    Recording() ? ::testing::AddGlobalTestEnvironment(new RecordNotation) : nullptr;

TEST(NotationFiles, AreWellFormed) {
  for (const NotationFile& file : NotationFiles()) {
    for (const std::string& error : file.Errors) ADD_FAILURE() << error;
  }
}

class NotationCases : public ::testing::TestWithParam<NotationCase> {};

TEST_P(NotationCases, Translates) {
  const NotationCase& c = GetParam();
  const Translation t = Translate(c);
  // Stripping the header below requires that the log begins with it. An empty log means no log
  // file was written.
  ASSERT_TRUE(t.Log.empty() || t.Log.compare(0, LogHeader().size(), LogHeader()) == 0) << t.Log;
  if (Recording()) {
    // The file is always found, because every case came from NotationFiles(). The index search
    // relies on names being unique per file.
    const NotationFile& file = *std::find_if(NotationFiles().begin(), NotationFiles().end(),
                                             [&](const NotationFile& f) { return f.Path == c.File; });
    const auto index = static_cast<std::size_t>(
        std::find_if(file.Cases.begin(), file.Cases.end(), [&](const NotationCase& k) { return k.Name == c.Name; }) -
        file.Cases.begin());
    Recorded()[c.File][index] = ExpectedBlocks(t);
    // In record mode nothing is compared. The result is stored for TearDown to write.
    return;
  }
  SCOPED_TRACE(c.File + ":" + std::to_string(c.Line) + ": " + c.Name);
  EXPECT_EQ(c.Translation, t.Music);
  EXPECT_EQ(c.Log.value_or(""), t.Log.empty() ? "" : t.Log.substr(LogHeader().size()));
  EXPECT_EQ(c.Log.has_value(), !t.Log.empty()) << "a log block stands for a log file, even one without reports";
  EXPECT_EQ(c.ExitCode, t.ExitCode);
}

// The test name joins topic and case name. Case names are unique per file and the topic is the
// file's stem, so the generated names do not clash.
INSTANTIATE_TEST_SUITE_P(Notation, NotationCases, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<NotationCase>& param) {
                           return param.param.Topic + "_" + param.param.Name;
                         });

// ---------------------------------------------------------------------------
// The file format itself.

TEST(NotationFormat, EscapesSurviveTheRoundTrip) {
  // These texts cover empty text, a lone newline, spaces next to line ends, CR and tab bytes, the
  // escape byte and other high bytes, and lines that look like fences.
  const std::string texts[] = {"",
                               "\n",
                               "a \n b",
                               "%\nab\ncd%\n",
                               "x\r\ny\tz",
                               std::string("\xFF\xF0\xE1\x15", 4),
                               kFence + " exit 0\n" + kFence};
  for (const std::string& text : texts) {
    const std::vector<std::string> lines = EncodeText(text);
    std::string content = "### Case\n" + kFence + " music\nc\n" + kFence + " translation\n";
    for (const std::string& line : lines) {
      // No encoded line may end in a raw space, which is the property that protects expected text
      // from editors.
      EXPECT_TRUE(line.empty() || line.back() != ' ') << line;
      content += line + "\n";
    }
    content += kFence + " exit 0\n";
    const NotationFile file = ParseNotationFile("t.txt", content);
    ASSERT_EQ(std::vector<std::string>{}, file.Errors);
    ASSERT_EQ(1u, file.Cases.size());
    EXPECT_EQ(text, file.Cases[0].Translation);
    EXPECT_FALSE(file.Cases[0].Log.has_value());
  }
}

TEST(NotationFormat, ReadsCaseWithLog) {
  const NotationFile file = ParseNotationFile(
      "t.txt", "Prose.\n### A_1\n" + kFence + " music\n4. c\n\n" + kFence + " translation\n\\v{-2}\n" + kFence +
                   " log\n\n!M\n  \xF0" "20\n" + kFence + " exit 2\nMore prose.\n");
  ASSERT_EQ(std::vector<std::string>{}, file.Errors);
  ASSERT_EQ(1u, file.Cases.size());
  const NotationCase& c = file.Cases[0];
  EXPECT_EQ("A_1", c.Name);
  EXPECT_EQ(2u, c.Line);
  EXPECT_EQ("4. c\n", c.Music);
  EXPECT_EQ("\\v{-2}", c.Translation);
  EXPECT_EQ("\n!M\n   ", c.Log.value_or("none"));
  EXPECT_EQ(2, c.ExitCode);
}

TEST(NotationFormat, MalformedFilesAreReported) {
  const std::string music = "### A\n" + kFence + " music\nc\n";
  const std::string translation = kFence + " translation\n\\h{-2}\n";
  const std::string exit = kFence + " exit 0\n";
  const std::string no_exit = "t.txt:6: log block or exit line (\"" + kFence + " exit N\") expected";
  const std::pair<std::string, std::string> cases[] = {
      {"", "t.txt:1: no cases"},
      {"### A\nc\n", "t.txt:2: the case must begin with a music block"},
      {"### A b\n", "t.txt:1: a case name holds letters, digits and underscores only"},
      {music + exit, "t.txt:4: translation block expected"},
      {music + translation, "t.txt:4: the block is not closed by a fence line"},
      {music + translation + kFence + " exit\n", no_exit},
      {music + translation + kFence + " exit x\n", no_exit},
      {music + translation + kFence + " output\n", no_exit},
      {music + translation + exit + music + translation + exit, "t.txt:7: second case named A"},
      {music + translation + exit + kFence + " music\n", "t.txt:7: fence line outside a case"},
      {"### A\n" + kFence + " music\nc\xF0" "4\n" + translation + exit,
       "t.txt:3: the escape is not followed by two upper-case hex digits"},
      {"### A\n" + kFence + " music\nc\r\n" + translation + exit, "t.txt:3: raw control byte; write it as an escape"},
  };
  for (const auto& [content, error] : cases) {
    EXPECT_EQ(std::vector<std::string>{error}, ParseNotationFile("t.txt", content).Errors) << content;
  }
}

}  // namespace
}  // namespace korvelt
