// Failing file operations of lookup and completion: each one in turn in
// whole in-memory jobs, rename targets that turn up during the job, a disk
// that fills and a source that cannot be read any more while translating,
// and the faults the real file system can produce here. Every run must end
// with the fault report (or, for the batch file, with its message and the
// job going on), and the source must survive byte for byte as NAME.TEX or
// NAME.TEO.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/job_driver.h"
#include "support/memory_host.h"
#include "platform/paths.h"
#include "platform/posix_host.h"

namespace korvelt {
namespace {

using Operation = MemoryFileSystem::Operation;

const char* OperationName(Operation op) {
  switch (op) {
    case Operation::kOpenRead: return "open for reading";
    case Operation::kRead: return "read";
    case Operation::kCloseRead: return "close after reading";
    case Operation::kCreate: return "create";
    case Operation::kWrite: return "write";
    case Operation::kCloseWrite: return "close after writing";
    case Operation::kRename: return "rename";
    case Operation::kReplace: return "replace";
    case Operation::kLink: return "link";
    case Operation::kRemove: return "remove";
    case Operation::kSync: return "sync";
    case Operation::kList: return "list";
  }
  return "?";
}

// The texts of the fault report for the codes the host raises.
const std::map<std::uint16_t, std::string> kFaultTexts = {
    {2, "Datei nicht gefunden"},
    {3, "Pfad nicht gefunden"},
    {5, "Dateizugriff verweigert"},
    {100, "Platten-Lesefehler (EOF \x81" "berschritten)"},
    {101, "Platten-Schreibfehler (Disk voll)"},
};

/// The fault report for a code, naming the file concerned.
std::string Report(std::uint16_t code, const std::string& path) {
  return "\nBetroffene Datei: " + path + "\n!!! Programmabbruch: " + kFaultTexts.at(code) + " !!! \xFE\n";
}

const std::string kBatchMessage = "!Die gew\x81nschte Batch-Datei konnte nicht angelegt werden!\n";
const std::string kNormalEnd = " (normal termination of job)  Have a good time and enjoy your music ! \x0E \x02\n\n\n";
const std::string kTranslationHeader = " %%% This is KORVELT Version 11.XI.'94, transcribing SONG\n";
const std::string kTranslationEnd = "              \\bye\n";

/// A console that answers from a script (the last key of each burst counts)
/// and notes where on the screen each wait for a key happened.
class WatchedConsole final : public Console {
 public:
  using KeyHook = std::function<void(const std::string& screen)>;
  explicit WatchedConsole(std::deque<std::string> bursts, KeyHook hook = {})
      : bursts_(std::move(bursts)), hook_(std::move(hook)) {}

  void Write(std::string_view text) override { screen_.append(text); }
  void WriteHostText(std::string_view text) override { screen_.append(text); }
  void Flush() override {}
  std::optional<char> ReadKeyBurst() override {
    waits_.push_back(screen_.size());
    if (hook_) hook_(screen_);
    if (bursts_.empty()) return std::nullopt;
    std::string burst = std::move(bursts_.front());
    bursts_.pop_front();
    return burst.empty() ? '\r' : burst.back();
  }
  void DiscardKeys() override {}
  void ShowAsUtf8(std::shared_ptr<const Utf8Codec> /*codec*/) override {}  // these sources are code page 437

  const std::string& Screen() const { return screen_; }
  const std::vector<std::size_t>& Waits() const { return waits_; }

 private:
  std::deque<std::string> bursts_;
  KeyHook hook_;
  std::string screen_;
  std::vector<std::size_t> waits_;
};

/// Checks the end of a run through the fault report: the report closes the
/// screen, shows up once, and the run waited for a key between its text and
/// the character 254.
void ExpectFaultReport(int exit_code, const WatchedConsole& console, std::uint16_t code, const std::string& path) {
  EXPECT_EQ(222, exit_code);
  const std::string& screen = console.Screen();
  const std::string report = Report(code, path);
  ASSERT_TRUE(screen.ends_with(report)) << "screen ends with: "
                                        << screen.substr(screen.size() - std::min<std::size_t>(screen.size(), 160));
  EXPECT_EQ(screen.find("Programmabbruch"), screen.rfind("Programmabbruch"));
  EXPECT_EQ(std::string::npos, screen.find("(normal termination"));
  ASSERT_FALSE(console.Waits().empty());
  EXPECT_EQ(screen.size() - 2, console.Waits().back()) << "no key wait after the report text";
}

/// What a file must hold after a run: exactly a text, or a beginning of it
/// (a file the job was writing when the run stopped).
struct Expected {
  enum Mode { kExactly, kBeginningOf, kStartingWith };
  std::string Text;
  Mode Compare = kExactly;
};
using ExpectedTree = std::map<std::string, Expected>;

void ExpectTree(const ExpectedTree& expected, const std::map<std::string, std::string>& actual) {
  for (const auto& [path, want] : expected) {
    const auto it = actual.find(path);
    if (it == actual.end()) {
      ADD_FAILURE() << path << " is missing";
      continue;
    }
    if (want.Compare == Expected::kBeginningOf) {
      EXPECT_TRUE(want.Text.starts_with(it->second))
          << path << " (" << it->second.size() << " bytes) is not a beginning of what the job writes into it";
    } else if (want.Compare == Expected::kStartingWith) {
      EXPECT_TRUE(it->second.starts_with(want.Text)) << path << " begins with other bytes";
    } else {
      EXPECT_TRUE(want.Text == it->second) << path << " holds other bytes (" << it->second.size() << " instead of "
                                           << want.Text.size() << ")";
    }
  }
  for (const auto& [path, content] : actual) {
    if (expected.count(path) == 0) ADD_FAILURE() << path << " should not exist";
  }
}

// ---------------------------------------------------------------------------
// Sources

const std::string kMusicLine = "4 c d e f * \\ubeam<8 g a h c> * \\lchord<c e g> 2 r * 8. c 6 d 4 e *\n";

/// A source of `passages` music passages of `lines` lines each between text
/// lines; `extra` goes into the first passage (a warning or an error).
std::string BuildSource(int passages, int lines, const std::string& extra = "") {
  std::string source = "\\section*{Lieder}\n";
  for (int p = 0; p < passages; ++p) {
    source += "Strophe " + std::to_string(p + 1) + ": Worte, die zwischen den Noten stehen bleiben.\n!!\n";
    source += "\\vio \\G \\meter<4/4>\n";
    if (p == 0) source += extra;
    for (int l = 0; l < lines; ++l) source += kMusicLine;
    source += "!!\n";
  }
  return source + "Ende.\n";
}

// ---------------------------------------------------------------------------
// A whole job in memory, run in /work, which holds old files of the same
// name, with a batch file UNDO.BAT asked for. The source SONG.TEX is found
// along TEXINPUT in /texin/sub (parameter sub/song), or for a scenario
// marked so lies in /work itself, where translation and backup take its place.

const std::string kSourcePath = "/texin/sub/song.tex";
const std::string kBackupPath = "/texin/sub/song.teo";
const std::string kOldTranslation = "/work/song.tex";
const std::string kOutputPath = "/work/song.tem";
const std::string kLogPath = "/work/song.log";
const std::string kBatchPath = "/work/undo.bat";
const std::string kBatchAside = "/work/.undo.bat.korvelt-0";  // written there, then renamed
const std::string kBatchText = "ren SONG.TEX SONG.TEM\nren /TEXIN/SUB/SONG.TEO SONG.TEX\n";

struct Scenario {
  std::string Name;
  std::string Source;
  std::deque<std::string> Keys;  // answers of an undisturbed run
  int ExitCode;                  // of an undisturbed run
  bool KeepsLog;
  bool SourceHere = false;       // the source lies in the current directory

  std::string SourcePath() const { return SourceHere ? "/work/song.tex" : kSourcePath; }
  std::string BackupPath() const { return SourceHere ? "/work/song.teo" : kBackupPath; }
  std::string BatchText() const {
    return SourceHere ? "ren SONG.TEX SONG.TEM\nren /WORK/SONG.TEO SONG.TEX\n" : kBatchText;
  }
  std::vector<std::string> Parameters() const { return {SourceHere ? "song" : "sub/song", "!undo.bat"}; }
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.Name; }

ExpectedTree InitialTree(const Scenario& s) {
  ExpectedTree tree = {{kOldTranslation, {"old translation\n"}},
                       {kOutputPath, {"old draft\n"}},
                       {kLogPath, {"old log\n"}}};
  tree[s.SourcePath()] = {s.Source};
  return tree;
}

struct Step {
  Operation Op;
  std::string Path;
  int Occurrence;  // 1 for the first operation of this kind on this path
  bool operator==(const Step&) const = default;
};

std::string Describe(const Step& step) {
  return std::string(OperationName(step.Op)) + " #" + std::to_string(step.Occurrence) + " of " + step.Path;
}

/// One run of the scenario's job. Every file operation is logged; the rule
/// may make one of them fail or change the files just before it.
struct JobRun {
  explicit JobRun(const Scenario& s) : console(s.Keys), parameters(s.Parameters()) {
    for (const auto& [path, content] : InitialTree(s)) files.AddFile(path, content.Text);
  }

  using Rule = std::function<std::optional<std::uint16_t>(const Step&)>;
  int Run(const Rule& rule = {}) {
    std::map<std::pair<Operation, std::string>, int> counts;
    files.SetFailureRule([&](Operation op, const std::string& path) -> std::optional<std::uint16_t> {
      const Step step{op, path, ++counts[{op, path}]};
      steps.push_back(step);
      screen_at_step.push_back(console.Screen().size());
      if (op == Operation::kCloseWrite) written[path] = files.Content(path).value_or("");
      return rule ? rule(step) : std::nullopt;
    });
    Host host{files, console, "/bin/korvelt", "/texin"};
    const int exit_code = RunKorvelt(host, parameters);
    files.SetFailureRule({});
    return exit_code;
  }

  std::size_t IndexOf(Operation op, const std::string& path) const {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (steps[i].Op == op && steps[i].Path == path) return i;
    }
    return steps.size();
  }

  MemoryFileSystem files;
  WatchedConsole console;
  std::vector<std::string> parameters;
  std::vector<Step> steps;
  std::vector<std::size_t> screen_at_step;        // screen length when the step began
  std::map<std::string, std::string> written;     // each written file as it was closed
};

/// The fault code each kind of operation fails with in these runs.
std::uint16_t CodeFor(Operation op) {
  switch (op) {
    case Operation::kOpenRead: return 2;
    case Operation::kRead: return 100;
    case Operation::kCloseRead: return 5;
    case Operation::kCreate: return 3;
    case Operation::kWrite:
    case Operation::kCloseWrite: return 101;
    case Operation::kRename:
    case Operation::kReplace:
    case Operation::kLink:
    case Operation::kRemove: return 5;
    case Operation::kSync: return 101;
    case Operation::kList: return 3;
  }
  return 0;
}

std::vector<Scenario> Scenarios() {
  // About 130 KB of source: lookup and translation read it in several
  // pieces, and the translation is written out several times.
  return {
      {"clean", BuildSource(40, 40), {}, 0, false},
      {"warnings", BuildSource(40, 40, "4 c d ~ e f *\n"), {}, 1, true},
      {"errors_answered_j", BuildSource(40, 40, "4 c d \\foo e f *\n"), {"", "j"}, 1, true},
      {"clean_source_here", BuildSource(40, 40), {}, 0, false, true},
      {"warnings_source_here", BuildSource(40, 40, "4 c d ~ e f *\n"), {}, 1, true, true},
  };
}

class FaultEachStep : public ::testing::TestWithParam<Scenario> {};

// The undisturbed run: its outcome and the order of its file operations.
TEST_P(FaultEachStep, UndisturbedRunRenamesInTheDefinedOrder) {
  const Scenario& s = GetParam();
  JobRun run(s);
  EXPECT_EQ(s.ExitCode, run.Run());
  EXPECT_TRUE(run.console.Screen().ends_with(kNormalEnd));

  const std::string translation = run.files.Content(kOldTranslation).value_or("");
  EXPECT_TRUE(translation.starts_with(kTranslationHeader));
  EXPECT_TRUE(translation.ends_with("\n" + kTranslationEnd));
  ExpectedTree final_tree = {
      {s.BackupPath(), {s.Source}}, {kOldTranslation, {translation}}, {kBatchPath, {s.BatchText()}}};
  if (s.KeepsLog) final_tree[kLogPath] = {run.written[kLogPath]};
  ExpectTree(final_tree, run.files.Files());

  // Every operation but reads, writes and directory listings, in order:
  // lookup reads the source once, the job opens it again and creates
  // translation and log; completion closes all three, the translation put on
  // the disk first, deletes the log of a clean run, gives the source its
  // backup name, lets the new translation take the source's name or replace
  // the old one in one step, removes the source's old name where it lies
  // elsewhere and puts both directories on the disk, then writes the batch
  // file.
  std::vector<Step> milestones;
  for (const Step& step : run.steps) {
    if (step.Op != Operation::kRead && step.Op != Operation::kWrite && step.Op != Operation::kList) {
      milestones.push_back(step);
    }
  }
  const std::string source = s.SourcePath();
  std::vector<Step> expected = {{Operation::kOpenRead, source, 1},       {Operation::kCloseRead, source, 1},
                                {Operation::kOpenRead, source, 2},       {Operation::kCreate, kOutputPath, 1},
                                {Operation::kCreate, kLogPath, 1},       {Operation::kCloseRead, source, 2},
                                {Operation::kSync, kOutputPath, 1},      {Operation::kCloseWrite, kOutputPath, 1},
                                {Operation::kCloseWrite, kLogPath, 1}};
  if (!s.KeepsLog) expected.push_back({Operation::kRemove, kLogPath, 1});
  expected.push_back({Operation::kLink, source, 1});
  expected.push_back({Operation::kReplace, kOutputPath, 1});
  if (!s.SourceHere) expected.push_back({Operation::kRemove, source, 1});
  expected.push_back({Operation::kSync, s.SourceHere ? "/work" : "/texin/sub", 1});
  if (!s.SourceHere) expected.push_back({Operation::kSync, "/work", 1});
  expected.push_back({Operation::kCreate, kBatchAside, 1});
  expected.push_back({Operation::kCloseWrite, kBatchAside, 1});
  expected.push_back({Operation::kReplace, kBatchAside, 1});
  EXPECT_EQ(expected, milestones);

  // The source is big enough for several reads and several writes.
  auto count = [&](Operation op, const std::string& path) {
    return std::count_if(run.steps.begin(), run.steps.end(),
                         [&](const Step& step) { return step.Op == op && step.Path == path; });
  };
  EXPECT_GE(count(Operation::kRead, source), 6);
  EXPECT_GE(count(Operation::kWrite, kOutputPath), 3);
}

// Each step of the undisturbed run fails in turn.
TEST_P(FaultEachStep, EndsAsDefinedAndKeepsTheSource) {
  const Scenario& s = GetParam();
  JobRun reference(s);
  ASSERT_EQ(s.ExitCode, reference.Run());
  const std::vector<Step>& steps = reference.steps;
  const std::size_t create_output = reference.IndexOf(Operation::kCreate, kOutputPath);
  const std::size_t create_log = reference.IndexOf(Operation::kCreate, kLogPath);
  const std::size_t remove_log = reference.IndexOf(Operation::kRemove, kLogPath);
  const std::size_t link_source = reference.IndexOf(Operation::kLink, s.SourcePath());
  // The source's old name goes only when it lies elsewhere.
  const std::size_t remove_source = reference.IndexOf(Operation::kRemove, s.SourcePath());
  const std::size_t replace_old = reference.IndexOf(Operation::kReplace, kOutputPath);
  const std::size_t create_batch = reference.IndexOf(Operation::kCreate, kBatchAside);
  ASSERT_LT(replace_old, create_batch);
  // The batch file's steps begin with the listing of its folder for names
  // that killed runs left beside it.
  const std::size_t batch_begins = create_batch - 1;
  ASSERT_EQ(Operation::kList, steps[batch_begins].Op);
  const std::string translation = *reference.files.Content(kOldTranslation);

  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step failing = steps[i];
    SCOPED_TRACE("failing step " + std::to_string(i) + ": " + Describe(failing));
    const std::uint16_t code = CodeFor(failing.Op);
    JobRun run(s);
    const int exit_code = run.Run([&](const Step& step) -> std::optional<std::uint16_t> {
      if (step == failing) return code;
      return std::nullopt;
    });

    // The run did the same as the undisturbed one up to the failing step;
    // after it, only the undoing of what that step was part of.
    const auto done = static_cast<std::ptrdiff_t>(i) + 1;
    ASSERT_LE(static_cast<std::size_t>(done), run.steps.size());
    ASSERT_EQ(std::vector<Step>(steps.begin(), steps.begin() + done),
              std::vector<Step>(run.steps.begin(), run.steps.begin() + done));
    const bool folder_sync = failing.Op == Operation::kSync && run.files.Kind(failing.Path) == EntryKind::kDirectory;
    const bool batch_step = i >= batch_begins;
    if (!batch_step && !folder_sync) {
      for (auto undo = run.steps.begin() + done; undo != run.steps.end(); ++undo) {
        EXPECT_TRUE(undo->Op == Operation::kRemove || undo->Op == Operation::kRename) << Describe(*undo);
      }
    }

    ExpectedTree tree;
    if (batch_step) {
      // The batch file is not worth stopping the job for, and no half of it stays.
      EXPECT_EQ(s.ExitCode, exit_code);
      EXPECT_EQ(reference.console.Screen().substr(0, reference.screen_at_step[create_batch]) + kBatchMessage +
                    kNormalEnd,
                run.console.Screen());
      tree = {{s.BackupPath(), {s.Source}}, {kOldTranslation, {translation}}};
      if (s.KeepsLog) tree[kLogPath] = {reference.written[kLogPath]};
    } else if (folder_sync) {
      // The files are in place: the run says which folder may not be on the
      // disk and ends as it would have.
      EXPECT_EQ(s.ExitCode, exit_code);
      const std::string& screen = reference.console.Screen();
      const std::size_t at = reference.screen_at_step[i];
      EXPECT_EQ(screen.substr(0, at) + "Hinweis: Das Verzeichnis " + failing.Path +
                    "/ konnte nicht auf die Platte geschrieben werden\n"
                    "         (" + kFaultTexts.at(code) + "); die Dateien stehen an ihrem Platz.\n" + screen.substr(at),
                run.console.Screen());
      tree = {{s.BackupPath(), {s.Source}}, {kOldTranslation, {translation}}, {kBatchPath, {s.BatchText()}}};
      if (s.KeepsLog) tree[kLogPath] = {reference.written[kLogPath]};
    } else {
      ExpectFaultReport(exit_code, run.console, code, failing.Path);
      // The screen showed what the undisturbed run showed up to that step,
      // and where the translation could not take its place, where the source is.
      std::string where;
      if (i == replace_old) {
        where = "Die \x9A" "bersetzung konnte SONG.TEX nicht ersetzen;\ndie Quelle steht wieder unter " +
                UpperAscii(s.SourcePath()) + ", die \x9A" "bersetzung unter SONG.TEM.\n";
      } else if (i == remove_source) {
        where = "Die \x9A" "bersetzung steht unter SONG.TEX; die Quelle steht noch unter " +
                UpperAscii(s.SourcePath()) + " und unter " + UpperAscii(s.BackupPath()) + ".\n";
      }
      EXPECT_EQ(reference.console.Screen().substr(0, reference.screen_at_step[i]) + where + Report(code, failing.Path),
                run.console.Screen());
      tree = InitialTree(s);
      if (i > create_output) tree[kOutputPath] = {reference.written[kOutputPath], Expected::kBeginningOf};
      if (i > create_log) tree[kLogPath] = {reference.written[kLogPath], Expected::kBeginningOf};
      if (i > remove_log) tree.erase(kLogPath);
      // A failed replacement takes the second name of the source back.
      if (i > link_source && i != replace_old) tree[s.BackupPath()] = {s.Source};
      // Up to the one-step replacement the old translation (or the source,
      // under the same name) stays whole; after it the new one is in place.
      if (i > replace_old) {
        tree.erase(kOutputPath);
        tree[kOldTranslation] = {translation};
      }
      if (i > remove_source) tree.erase(s.SourcePath());
    }
    ExpectTree(tree, run.files.Files());
    if (::testing::Test::HasFailure()) return;  // one failing step is enough to read
  }
}

INSTANTIATE_TEST_SUITE_P(FaultRuns, FaultEachStep, ::testing::ValuesIn(Scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& param_info) { return param_info.param.Name; });

// ---------------------------------------------------------------------------
// Representative steps with what the user sees and what is left.

struct FaultCase {
  std::string Name;
  std::string Source;
  Step Failing;
  std::uint16_t Code;
  int ExitCode;
  std::string ScreenBefore;   // the screen text just before the report (or the batch-file message)
  ExpectedTree Tree;          // source and old files afterwards; the new translation and log only where listed
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.Name; }

const std::string kSmallSource = "Text\n!!\n4 c d\n!!\nmore text\n";
const std::string kSmallWarningSource = "Text\n!!\n4 c ~ d\n!!\nmore text\n";
const std::string kBanner =
    "**********  This is KORVELT, version 11.XI.'94 **********\n /bin/korvelt sub/song !undo.bat\n";
const std::string kFound = "....Datei gefunden als: /TEXIN/SUB/SONG.TEX .\n";
const std::string kStarted = kFound + "Mindestens eine Musik-Umgebungsgrenze ('!!') gefunden!\n"
                             "        (Alte Datei SONG.TEM wird \x81" "berschrieben.)\n";
const std::string kWarned = "W\x84hrend der Transkription durch KORVELT trat Anla\xE1 zu Warnungen auf...!\n";
const std::string kOldTexNotice = "        (Alte Datei SONG.TEX wird \x81" "berschrieben.)\n";

ExpectedTree Untouched(const std::string& source) { return InitialTree(Scenario{"", source, {}, 0, false}); }

class FaultAtStep : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultAtStep, ShowsTheReportAndLeavesTheFiles) {
  const FaultCase& c = GetParam();
  const Scenario scenario{c.Name, c.Source, {}, 0, false};
  JobRun run(scenario);
  const int exit_code = run.Run([&](const Step& step) -> std::optional<std::uint16_t> {
    if (step == c.Failing) return c.Code;
    return std::nullopt;
  });
  const std::string& screen = run.console.Screen();
  if (c.ExitCode == 222) {
    ExpectFaultReport(exit_code, run.console, c.Code, c.Failing.Path);
    EXPECT_TRUE(screen.ends_with(c.ScreenBefore + Report(c.Code, c.Failing.Path))) << screen;
  } else {
    EXPECT_EQ(c.ExitCode, exit_code);
    EXPECT_TRUE(screen.ends_with(c.ScreenBefore + kBatchMessage + kNormalEnd)) << screen;
  }
  std::map<std::string, std::string> left = run.files.Files();
  for (const std::string& path : {kOutputPath, kLogPath}) {
    if (c.Tree.count(path) == 0) left.erase(path);
  }
  if (c.Tree.count(kOldTranslation) == 0 && left.count(kOldTranslation) != 0 &&
      left[kOldTranslation].starts_with(kTranslationHeader)) {
    left.erase(kOldTranslation);  // the new translation, checked by FaultEachStep
  }
  ExpectTree(c.Tree, left);
}

INSTANTIATE_TEST_SUITE_P(
    FaultCases, FaultAtStep,
    ::testing::Values(
        FaultCase{"source_cannot_be_opened_by_lookup", kSmallSource,
                  {Operation::kOpenRead, kSourcePath, 1}, 2, 222, kBanner + kFound, Untouched(kSmallSource)},
        FaultCase{"source_access_refused_to_lookup", kSmallSource,
                  {Operation::kOpenRead, kSourcePath, 1}, 5, 222, kBanner + kFound, Untouched(kSmallSource)},
        FaultCase{"source_read_fails_in_lookup", kSmallSource,
                  {Operation::kRead, kSourcePath, 1}, 100, 222, kBanner + kFound, Untouched(kSmallSource)},
        FaultCase{"source_close_fails_in_lookup", kSmallSource,
                  {Operation::kCloseRead, kSourcePath, 1}, 5, 222, kBanner + kFound, Untouched(kSmallSource)},
        FaultCase{"source_gone_when_the_job_opens_it", kSmallSource,
                  {Operation::kOpenRead, kSourcePath, 2}, 2, 222, kStarted, Untouched(kSmallSource)},
        FaultCase{"translation_cannot_be_created", kSmallSource,
                  {Operation::kCreate, kOutputPath, 1}, 5, 222, kStarted, Untouched(kSmallSource)},
        FaultCase{"log_directory_gone", kSmallSource,
                  {Operation::kCreate, kLogPath, 1}, 3, 222, kStarted,
                  {{kSourcePath, {kSmallSource}}, {kOldTranslation, {"old translation\n"}},
                   {kOutputPath, {""}}, {kLogPath, {"old log\n"}}}},
        FaultCase{"translation_write_fails_at_completion", kSmallSource,
                  {Operation::kWrite, kOutputPath, 1}, 101, 222, "",
                  {{kSourcePath, {kSmallSource}}, {kOldTranslation, {"old translation\n"}}, {kOutputPath, {""}}}},
        FaultCase{"log_close_fails", kSmallWarningSource,
                  {Operation::kCloseWrite, kLogPath, 1}, 101, 222, "",
                  {{kSourcePath, {kSmallWarningSource}}, {kOldTranslation, {"old translation\n"}}}},
        FaultCase{"log_of_a_clean_run_cannot_be_deleted", kSmallSource,
                  {Operation::kRemove, kLogPath, 1}, 5, 222, "\n",
                  {{kSourcePath, {kSmallSource}}, {kOldTranslation, {"old translation\n"}}}},
        FaultCase{"source_cannot_get_its_backup_name", kSmallWarningSource,
                  {Operation::kLink, kSourcePath, 1}, 5, 222, kWarned,
                  {{kSourcePath, {kSmallWarningSource}}, {kOldTranslation, {"old translation\n"}}}},
        FaultCase{"translation_cannot_be_put_on_the_disk", kSmallSource,
                  {Operation::kSync, kOutputPath, 1}, 101, 222, "",
                  {{kSourcePath, {kSmallSource}}, {kOldTranslation, {"old translation\n"}}}},
        // The source loses the second name it got, and the screen says where each file is.
        FaultCase{"translation_cannot_replace_the_old_one", kSmallWarningSource,
                  {Operation::kReplace, kOutputPath, 1}, 5, 222,
                  kOldTexNotice + "Die \x9A" "bersetzung konnte SONG.TEX nicht ersetzen;\n"
                  "die Quelle steht wieder unter /TEXIN/SUB/SONG.TEX, die \x9A" "bersetzung unter SONG.TEM.\n",
                  {{kSourcePath, {kSmallWarningSource}}, {kOldTranslation, {"old translation\n"}}}},
        FaultCase{"source_keeps_its_old_name_too", kSmallSource,
                  {Operation::kRemove, kSourcePath, 1}, 5, 222,
                  kOldTexNotice + "Die \x9A" "bersetzung steht unter SONG.TEX; die Quelle steht noch unter "
                  "/TEXIN/SUB/SONG.TEX und unter /TEXIN/SUB/SONG.TEO.\n",
                  {{kSourcePath, {kSmallSource}}, {kBackupPath, {kSmallSource}}}},
        FaultCase{"batch_file_directory_gone", kSmallSource,
                  {Operation::kCreate, kBatchAside, 1}, 3, 0, kOldTexNotice + "\n", {{kBackupPath, {kSmallSource}}}},
        // Neither an empty nor a half batch file is left.
        FaultCase{"batch_file_cannot_be_written", kSmallWarningSource,
                  {Operation::kWrite, kBatchAside, 1}, 101, 1, kOldTexNotice + "\n",
                  {{kBackupPath, {kSmallWarningSource}}}},
        FaultCase{"batch_file_cannot_be_closed", kSmallWarningSource,
                  {Operation::kCloseWrite, kBatchAside, 1}, 101, 1, kOldTexNotice + "\n",
                  {{kBackupPath, {kSmallWarningSource}}}},
        FaultCase{"batch_file_cannot_take_its_name", kSmallWarningSource,
                  {Operation::kReplace, kBatchAside, 1}, 5, 1, kOldTexNotice + "\n",
                  {{kBackupPath, {kSmallWarningSource}}}}),
    [](const ::testing::TestParamInfo<FaultCase>& param_info) { return param_info.param.Name; });

// ---------------------------------------------------------------------------
// Rename targets that turn up after start-up: the renaming must refuse them
// and leave both the source and the file in the way untouched.

struct IntruderCase {
  std::string Name;
  Step Before;          // the intruder appears just before this step
  std::string Path;     // as this file
  bool AsDirectory;
  ExpectedTree Tree;    // source and old files afterwards (translation and log left out)
};

void PrintTo(const IntruderCase& c, std::ostream* os) { *os << c.Name; }

class FaultRenameTarget : public ::testing::TestWithParam<IntruderCase> {};

TEST_P(FaultRenameTarget, ExistingTargetIsRefused) {
  const IntruderCase& c = GetParam();
  const Scenario scenario{c.Name, BuildSource(2, 3), {}, 0, false};
  JobRun run(scenario);
  const int exit_code = run.Run([&](const Step& step) -> std::optional<std::uint16_t> {
    if (step == c.Before) {
      if (c.AsDirectory) {
        run.files.AddDirectory(c.Path);
      } else {
        run.files.AddFile(c.Path, "in the way\n");
      }
    }
    return std::nullopt;
  });
  ExpectFaultReport(exit_code, run.console, 5, c.Path);
  std::map<std::string, std::string> left = run.files.Files();
  left.erase(kOutputPath);
  left.erase(kLogPath);
  ExpectTree(c.Tree, left);
  EXPECT_EQ(c.AsDirectory, run.files.Kind(c.Path) == EntryKind::kDirectory);
}

INSTANTIATE_TEST_SUITE_P(
    FaultIntruders, FaultRenameTarget,
    ::testing::Values(
        IntruderCase{"backup_appears_in_the_source_directory",
                     {Operation::kCreate, kOutputPath, 1}, kBackupPath, false,
                     {{kSourcePath, {BuildSource(2, 3)}}, {kBackupPath, {"in the way\n"}},
                      {kOldTranslation, {"old translation\n"}}}},
        IntruderCase{"backup_appears_as_a_directory",
                     {Operation::kLink, kSourcePath, 1}, kBackupPath, true,
                     {{kSourcePath, {BuildSource(2, 3)}}, {kOldTranslation, {"old translation\n"}}}},
        IntruderCase{"translation_name_taken_by_a_directory",
                     {Operation::kReplace, kOutputPath, 1}, kOldTranslation, true,
                     {{kSourcePath, {BuildSource(2, 3)}}}}),
    [](const ::testing::TestParamInfo<IntruderCase>& param_info) { return param_info.param.Name; });

TEST(FaultRenameTarget, OldTranslationThatIsADirectoryIsNotDeletedAndBlocksTheRenaming) {
  const Scenario scenario{"directory", kSmallSource, {}, 0, false};
  JobRun run(scenario);
  run.files.Remove(kOldTranslation);
  run.files.AddFile("/work/song.tex/notes.txt", "kept\n");
  ExpectFaultReport(run.Run(), run.console, 5, kOldTranslation);
  EXPECT_EQ(kSmallSource, run.files.Content(kSourcePath).value_or("(missing)"));
  EXPECT_FALSE(run.files.Content(kBackupPath));
  EXPECT_EQ("kept\n", run.files.Content("/work/song.tex/notes.txt").value_or("(missing)"));
  EXPECT_EQ(std::string::npos, run.console.Screen().find("(Alte Datei SONG.TEX"));
}

// ---------------------------------------------------------------------------
// Faults while translating a large source: a disk that fills up and a
// source that can no longer be read. The run stops at once, renames nothing
// and leaves a translation that is only a beginning of the whole.

struct TranslationFaultCase {
  std::string Name;
  Operation Op;
  std::string Path;
  std::size_t Threshold;  // writes: fail once the file holds this many bytes; reads: fail the n-th read by the job
  std::uint16_t Code;
};

void PrintTo(const TranslationFaultCase& c, std::ostream* os) { *os << c.Name; }

constexpr std::size_t kLastRead = SIZE_MAX;  // the read that finds the end of the source

class FaultWhileTranslating : public ::testing::TestWithParam<TranslationFaultCase> {
 protected:
  static const std::string& Source() {
    static const std::string source = BuildSource(60, 120);  // about 600 KB
    return source;
  }
};

TEST_P(FaultWhileTranslating, StopsAtOnceAndKeepsTheSource) {
  const TranslationFaultCase& c = GetParam();
  const Scenario scenario{c.Name, Source(), {}, 0, false};
  JobRun reference(scenario);
  ASSERT_EQ(0, reference.Run());
  const std::string translation = *reference.files.Content(kOldTranslation);
  ASSERT_GT(translation.size(), 4u * 65536u);

  // The job's own reads of the source follow the reads of lookup.
  const auto all_reads = static_cast<std::size_t>(std::count_if(
      reference.steps.begin(), reference.steps.end(),
      [](const Step& s) { return s.Op == Operation::kRead && s.Path == kSourcePath; }));
  std::size_t lookup_reads = 0;
  for (const Step& s : reference.steps) {
    if (s.Op == Operation::kOpenRead && s.Path == kSourcePath && s.Occurrence == 2) break;
    if (s.Op == Operation::kRead && s.Path == kSourcePath) ++lookup_reads;
  }
  const std::size_t failing_read = c.Threshold == kLastRead ? all_reads - lookup_reads : c.Threshold;
  if (c.Op == Operation::kRead) {
    ASSERT_LE(failing_read, all_reads - lookup_reads);
  }

  JobRun run(scenario);
  std::optional<Step> failed;
  const int exit_code = run.Run(
      [&](const Step& step) -> std::optional<std::uint16_t> {
        if (step.Op != c.Op || step.Path != c.Path) return std::nullopt;
        const bool fail = c.Op == Operation::kWrite
                              ? run.files.Content(step.Path).value_or("").size() >= c.Threshold
                              : static_cast<std::size_t>(step.Occurrence) == lookup_reads + failing_read;
        if (!fail) return std::nullopt;
        failed = step;
        return c.Code;
      });
  ASSERT_TRUE(failed.has_value()) << "the failing operation never came";
  ExpectFaultReport(exit_code, run.console, c.Code, c.Path);
  EXPECT_EQ(*failed, run.steps.back()) << "the run went on after the fault";

  const std::string output = run.files.Content(kOutputPath).value_or("(missing)");
  EXPECT_TRUE(translation.starts_with(output)) << "the translation written is not a beginning of the whole";
  EXPECT_LT(output.size(), translation.size());
  if (c.Op == Operation::kWrite) {
    EXPECT_GE(output.size(), c.Threshold);
  }
  ExpectTree({{kSourcePath, {Source()}},
              {kOldTranslation, {"old translation\n"}},
              {kOutputPath, {output}},
              {kLogPath, {"Errors occured during transcription of file: (by KORVELT Version 11.XI.'94).\n"
                          "      (/TEXIN/SUB/SONG.TEX\n", Expected::kBeginningOf}}},
             run.files.Files());
}

INSTANTIATE_TEST_SUITE_P(
    FaultDuringTranslation, FaultWhileTranslating,
    ::testing::Values(
        TranslationFaultCase{"disk_full_at_once", Operation::kWrite, kOutputPath, 0, 101},
        TranslationFaultCase{"disk_full_after_64_KiB", Operation::kWrite, kOutputPath, 65536, 101},
        TranslationFaultCase{"disk_full_after_300_KB", Operation::kWrite, kOutputPath, 300000, 101},
        TranslationFaultCase{"source_unreadable_after_the_first_piece", Operation::kRead, kSourcePath, 2, 100},
        TranslationFaultCase{"source_unreadable_in_the_middle", Operation::kRead, kSourcePath, 5, 100},
        TranslationFaultCase{"source_unreadable_at_its_end", Operation::kRead, kSourcePath, kLastRead, 100}),
    [](const ::testing::TestParamInfo<TranslationFaultCase>& param_info) { return param_info.param.Name; });

// ---------------------------------------------------------------------------
// The same endings on the real file system, for the faults that can be made
// here even as root: names taken by directories, the full device, files and
// directories marked immutable, a backup that turns up while the job asks,
// and a small in-memory file system that fills up. A case that the machine
// cannot produce is skipped with its reason.

/// A job in a fresh directory tree: ROOT/texin/sub holds the source (found
/// along TEXINPUT by the parameter sub/song), ROOT/work is the current
/// directory of the run.
class DiskJob {
 public:
  DiskJob() {
    char pattern[] = "/tmp/korvelt-faults-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    std::filesystem::create_directory(root_ + "/texin");
    std::filesystem::create_directory(root_ + "/work");
  }
  ~DiskJob() {
    for (const std::string& path : immutable_) static_cast<void>(SetImmutable(path, false));
    if (mounted_) ::umount2((root_ + "/work").c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  DiskJob(const DiskJob&) = delete;
  DiskJob& operator=(const DiskJob&) = delete;

  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  void Write(const std::string& relative, const std::string& content) const {
    std::ofstream(Path(relative), std::ios::binary) << content;
  }

  /// Marks a file or directory immutable; the error text when it cannot be done.
  std::optional<std::string> MakeImmutable(const std::string& relative) {
    if (auto error = SetImmutable(Path(relative), true)) return error;
    immutable_.push_back(Path(relative));
    return std::nullopt;
  }

  /// Mounts a small in-memory file system as the current directory of the run.
  std::optional<std::string> MountSmallDisk(std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", Path("work").c_str(), "tmpfs", 0, options.c_str()) != 0) {
      return std::string("mount: ") + std::strerror(errno);
    }
    mounted_ = true;
    return std::nullopt;
  }

  int Run(WatchedConsole& console, std::vector<std::string> parameters, const std::string& texinput = "texin") {
    const std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(Path("work"));
    PosixFileSystem files;
    Host host{files, console, "/bin/korvelt", Path(texinput)};
    const int exit_code = RunKorvelt(host, parameters);
    std::filesystem::current_path(previous);
    return exit_code;
  }

  /// Every file under the root by its relative path; a symbolic link as "-> target".
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> tree;
    for (auto it = std::filesystem::recursive_directory_iterator(root_); it != std::filesystem::end(it); ++it) {
      const std::string relative = it->path().lexically_relative(root_);
      if (it->is_symlink()) {
        tree[relative] = "-> " + std::filesystem::read_symlink(it->path()).string();
      } else if (it->is_regular_file()) {
        std::ifstream in(it->path(), std::ios::binary);
        tree[relative] = std::string(std::istreambuf_iterator<char>(in), {});
      }
    }
    return tree;
  }

 private:
  static std::optional<std::string> SetImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::string("open: ") + std::strerror(errno);
    int flags = 0;
    std::optional<std::string> error;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
      error = std::string("FS_IOC_GETFLAGS: ") + std::strerror(errno);
    } else {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) error = std::string("FS_IOC_SETFLAGS: ") + std::strerror(errno);
    }
    ::close(fd);
    return error;
  }

  std::string root_;
  std::vector<std::string> immutable_;
  bool mounted_ = false;
};

const std::string kErrorSource = BuildSource(2, 3, "4 c d \\foo e f *\n");
const std::string kRenameQuestion = "Trotzdem Translation durch TeX vorbereiten (Dateien umbenennen)?\n";

/// The translation of a source in texin/sub/song.tex, made in memory.
std::string TranslationOf(const std::string& source) {
  MemoryFileSystem files;
  files.AddFile("/texin/sub/song.tex", source);
  WatchedConsole console({"", "j"});
  Host host{files, console, "/bin/korvelt", "/texin"};
  static_cast<void>(RunKorvelt(host, {"sub/song"}));
  return files.Content("/work/song.tex").value_or("");
}

struct DiskCase {
  std::string Name;
  std::string Source;
  /// Prepares the tree; returns why the case cannot be made on this machine.
  std::function<std::optional<std::string>(DiskJob&)> Prepare;
  std::vector<std::string> Parameters;
  std::deque<std::string> Keys;
  std::function<void(DiskJob&, const std::string& screen)> AtKey;  // runs at each wait for a key
  int ExitCode;
  std::uint16_t Code;        // of the report when the exit code is 222
  std::string FaultPath;     // the file the report names: as the job names it, "/" for the root of the tree
  ExpectedTree Tree;         // relative paths; the translation by the placeholder below
};

void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.Name; }

const std::string kTranslationPlaceholder = "(the translation)";

class FaultOnDisk : public ::testing::TestWithParam<DiskCase> {};

TEST_P(FaultOnDisk, EndsAsDefinedAndKeepsTheSource) {
  const DiskCase& c = GetParam();
  DiskJob disk;
  std::filesystem::create_directory(disk.Path("texin/sub"));
  disk.Write("texin/sub/song.tex", c.Source);
  if (auto reason = c.Prepare(disk)) {
    GTEST_SKIP() << "cannot be made on this machine (" << *reason << "); the in-memory cases cover it";
  }
  WatchedConsole console(c.Keys, [&](const std::string& screen) {
    if (c.AtKey) c.AtKey(disk, screen);
  });
  const int exit_code = disk.Run(console, c.Parameters);
  if (c.ExitCode == 222) {
    ExpectFaultReport(exit_code, console, c.Code,
                      c.FaultPath.starts_with('/') ? disk.Path(c.FaultPath.substr(1)) : c.FaultPath);
  } else {
    EXPECT_EQ(c.ExitCode, exit_code);
    EXPECT_TRUE(console.Screen().ends_with(kNormalEnd)) << console.Screen();
    EXPECT_EQ(std::string::npos, console.Screen().find(kBatchMessage)) << console.Screen();
  }
  const std::string translation = TranslationOf(c.Source);
  ExpectedTree tree;
  for (const auto& [path, want] : c.Tree) {
    tree[path] = want.Text == kTranslationPlaceholder ? Expected{translation, want.Compare} : want;
  }
  ExpectTree(tree, disk.Files());
}

std::optional<std::string> Nothing(DiskJob&) { return std::nullopt; }

const std::string kDiskSource = BuildSource(2, 3);
const std::string kLargeDiskSource = BuildSource(60, 120);
const std::string kLogHeader = "Errors occured during transcription of file: (by KORVELT Version 11.XI.'94).\n";
const Expected kPartOfTranslation{kTranslationPlaceholder, Expected::kBeginningOf};
const Expected kPartOfLog{kLogHeader, Expected::kBeginningOf};
const Expected kWholeLog{kLogHeader, Expected::kStartingWith};

INSTANTIATE_TEST_SUITE_P(
    FaultOnDiskCases, FaultOnDisk,
    ::testing::Values(
        DiskCase{"translation_name_taken_by_a_directory", kDiskSource,
                 [](DiskJob& d) -> std::optional<std::string> {
                   std::filesystem::create_directory(d.Path("work/song.tem"));
                   d.Write("work/song.tem/keep", "kept\n");
                   return std::nullopt;
                 },
                 {"sub/song"}, {}, {}, 222, 5, "song.tem",
                 {{"texin/sub/song.tex", {kDiskSource}}, {"work/song.tem/keep", {"kept\n"}}}},
        // Links named like the job's files are removed, never written through.
        DiskCase{"translation_name_is_a_link_to_a_full_device", kDiskSource,
                 [](DiskJob& d) -> std::optional<std::string> {
                   std::filesystem::create_symlink("/dev/full", d.Path("work/song.tem"));
                   d.Write("work/song.tex", "old translation\n");
                   return std::nullopt;
                 },
                 {"sub/song"}, {}, {}, 0, 0, "",
                 {{"texin/sub/song.teo", {kDiskSource}}, {"work/song.tex", {kTranslationPlaceholder}}}},
        DiskCase{"log_name_is_a_link_to_a_full_device", kDiskSource,
                 [](DiskJob& d) -> std::optional<std::string> {
                   std::filesystem::create_symlink("/dev/full", d.Path("work/song.log"));
                   return std::nullopt;
                 },
                 {"sub/song"}, {}, {}, 0, 0, "",
                 {{"texin/sub/song.teo", {kDiskSource}}, {"work/song.tex", {kTranslationPlaceholder}}}},
        DiskCase{"current_directory_immutable", kDiskSource,
                 [](DiskJob& d) { return d.MakeImmutable("work"); },
                 {"sub/song"}, {}, {}, 222, 5, "song.tem", {{"texin/sub/song.tex", {kDiskSource}}}},
        DiskCase{"source_immutable", kDiskSource,
                 [](DiskJob& d) { return d.MakeImmutable("texin/sub/song.tex"); },
                 {"sub/song"}, {}, {}, 222, 5, "/texin/sub/song.teo",
                 {{"texin/sub/song.tex", {kDiskSource}}, {"work/song.tem", {kTranslationPlaceholder}}}},
        // The source gets its own name back.
        DiskCase{"old_translation_immutable", kDiskSource,
                 [](DiskJob& d) {
                   d.Write("work/song.tex", "old translation\n");
                   return d.MakeImmutable("work/song.tex");
                 },
                 {"sub/song"}, {}, {}, 222, 5, "song.tex",
                 {{"texin/sub/song.tex", {kDiskSource}}, {"work/song.tex", {"old translation\n"}},
                  {"work/song.tem", {kTranslationPlaceholder}}}},
        DiskCase{"backup_appears_while_the_job_asks", kErrorSource, Nothing, {"sub/song"}, {"", "j"},
                 [](DiskJob& d, const std::string& screen) {
                   if (screen.ends_with(kRenameQuestion)) d.Write("texin/sub/song.teo", "in the way\n");
                 },
                 222, 5, "/texin/sub/song.teo",
                 {{"texin/sub/song.tex", {kErrorSource}}, {"texin/sub/song.teo", {"in the way\n"}},
                  {"work/song.tem", {kTranslationPlaceholder}}, {"work/song.log", kWholeLog}}},
        DiskCase{"disk_fills_while_translating", kLargeDiskSource,
                 [](DiskJob& d) { return d.MountSmallDisk(std::size_t{256} * 1024); },
                 {"sub/song"}, {}, {}, 222, 101, "song.tem",
                 {{"texin/sub/song.tex", {kLargeDiskSource}}, {"work/song.tem", kPartOfTranslation},
                  {"work/song.log", kPartOfLog}}},
        // The batch file takes the link's place.
        DiskCase{"batch_file_name_is_a_link_to_a_full_device", kDiskSource,
                 [](DiskJob& d) -> std::optional<std::string> {
                   std::filesystem::create_symlink("/dev/full", d.Path("work/undo.bat"));
                   return std::nullopt;
                 },
                 {"sub/song", "!undo.bat"}, {}, {}, 0, 0, "",
                 {{"texin/sub/song.teo", {kDiskSource}}, {"work/song.tex", {kTranslationPlaceholder}},
                  {"work/undo.bat", {"ren SONG.TEX SONG.TEM\nren ", Expected::kStartingWith}}}}),
    [](const ::testing::TestParamInfo<DiskCase>& param_info) { return param_info.param.Name; });

// ---------------------------------------------------------------------------
// A file the job writes that is the source (or its backup) under another
// name: a hard link or a symbolic link, or a path through a linked
// directory. Whatever the job does about it, the source must survive; it
// may refuse the job (exit code 5) or do it without touching the source.

struct LinkCase {
  std::string Name;
  std::function<void(DiskJob&)> Prepare;
  std::string SourceAt;      // where the source lies at the start
  std::string BackupAt;      // where it lies after a completed job
  std::vector<std::string> Parameters;
  std::string TexInput;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.Name; }

class FaultSourceUnderAnotherName : public ::testing::TestWithParam<LinkCase> {};

TEST_P(FaultSourceUnderAnotherName, SourceSurvives) {
  const LinkCase& c = GetParam();
  DiskJob disk;
  std::filesystem::create_directories(disk.Path("texin/sub"));
  disk.Write(c.SourceAt, kDiskSource);
  c.Prepare(disk);
  WatchedConsole console({});
  const int exit_code = disk.Run(console, c.Parameters, c.TexInput);
  const std::map<std::string, std::string> files = disk.Files();
  const auto content = [&](const std::string& path) {
    const auto it = files.find(path);
    return it == files.end() ? std::string("(missing)") : it->second;
  };
  if (exit_code == 5) {
    EXPECT_EQ(kDiskSource, content(c.SourceAt)) << "the source, refused job";
  } else {
    EXPECT_EQ(0, exit_code);
    EXPECT_EQ(kDiskSource, content(c.BackupAt)) << "the backup of the source";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Links, FaultSourceUnderAnotherName,
    ::testing::Values(
        LinkCase{"translation_name_is_a_hard_link_to_the_source",
                 [](DiskJob& d) {
                   std::filesystem::create_hard_link(d.Path("work/song.tex"), d.Path("work/song.tem"));
                 },
                 "work/song.tex", "work/song.teo", {"song"}, "texin"},
        LinkCase{"log_name_is_a_symbolic_link_to_the_source",
                 [](DiskJob& d) { std::filesystem::create_symlink("song.tex", d.Path("work/song.log")); },
                 "work/song.tex", "work/song.teo", {"song"}, "texin"},
        LinkCase{"batch_file_names_the_backup_through_a_linked_directory",
                 [](DiskJob& d) { std::filesystem::create_directory_symlink("texin", d.Path("texlink")); },
                 "texin/sub/song.tex", "texin/sub/song.teo", {"sub/song", "!../texin/sub/song.teo"}, "texlink"}),
    [](const ::testing::TestParamInfo<LinkCase>& param_info) { return param_info.param.Name; });

// A host fault names its real cause: the DOS texts where they fit, texts of
// their own for the rest.
TEST(FaultCause, EachErrnoGetsTheCodeOfItsCause) {
  const std::vector<std::pair<int, std::uint16_t>> causes = {
      {ENOENT, kFaultFileNotFound}, {ENOTDIR, kFaultPathNotFound},    {EACCES, kFaultAccessDenied},
      {EXDEV, kFaultCannotCopy},    {ENOSPC, kFaultDiskFull},          {EIO, kFaultInputOutput},
      {ENAMETOOLONG, kFaultNameTooLong}, {EPIPE, kFaultBrokenPipe},    {EROFS, kFaultReadOnlyFileSystem},
      {ENOMEM, kFaultOutOfMemory},  {ELOOP, kFaultAccessDenied}};
  for (const auto& [error, code] : causes) {
    // ELOOP has no code of its own: the caller's fallback stands.
    EXPECT_EQ(code, FaultFromErrno(error, kFaultAccessDenied)) << std::strerror(error);
  }
  EXPECT_EQ(kFaultInputOutput, FaultFromErrno(EIO, kFaultDiskFull));
}

}  // namespace
}  // namespace korvelt
