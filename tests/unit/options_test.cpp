// The options before the source name, and what each does to a whole job.
#include "driver/options.h"

#include <gtest/gtest.h>

#include "driver/job_driver.h"

#include "test_support.h"

namespace korvelt {
namespace {

using testing::RunInMemory;

struct OptionCase {
  std::vector<std::string> Line;  // the parameters 1, 2, ...
  Options Expected;               // the fields compared below
};

void PrintTo(const OptionCase& c, std::ostream* os) {
  for (const std::string& p : c.Line) *os << "[" << p << "] ";
}

Options With(auto set) {
  Options o;
  set(o);
  return o;
}

const std::string kBadValue = "Unzul\x84ssiger Wert der Option: ";

/// A command line refused for `parameter`, where `name_index` options were
/// taken before it (HaltOnError among them when `halt`).
OptionCase Refused(std::vector<std::string> line, const std::string& why, const std::string& parameter,
                   std::size_t name_index = 0, bool halt = false) {
  Options o;
  o.Error = why;
  o.ErrorParameter = parameter;
  o.NameIndex = name_index;
  o.HaltOnError = halt;
  return {std::move(line), o};
}

class OptionParsing : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionParsing, TakesTheOptionsBeforeTheName) {
  const Options& want = GetParam().Expected;
  const Options got = ParseOptions(GetParam().Line);
  EXPECT_EQ(want.Error, got.Error);
  EXPECT_EQ(want.ErrorParameter, got.ErrorParameter);
  EXPECT_EQ(want.NameIndex, got.NameIndex);
  EXPECT_EQ(want.Mode, got.Mode);
  EXPECT_EQ(want.HaltOnError, got.HaltOnError);
  EXPECT_EQ(want.FileLineError, got.FileLineError);
  EXPECT_EQ(want.Encoding, got.Encoding);
  EXPECT_EQ(want.Output, got.Output);
  EXPECT_EQ(want.Help, got.Help);
  EXPECT_EQ(want.Version, got.Version);
}

using I = Interaction;

INSTANTIATE_TEST_SUITE_P(
    Lines, OptionParsing,
    ::testing::Values(
        OptionCase{{}, Options{}},
        OptionCase{{"song", "-halt-on-error"}, Options{}},  // after the name nothing is an option
        OptionCase{{"", "-x"}, Options{}},
        OptionCase{{"-", "x"}, Options{}},                  // a lone dash is a name
        OptionCase{{"--", "-name"}, With([](Options& o) { o.NameIndex = 1; })},
        OptionCase{{"--", "--", "x"}, With([](Options& o) { o.NameIndex = 1; })},
        OptionCase{{"-interaction=scrollmode", "song"}, With([](Options& o) { o.Mode = I::kScroll; o.NameIndex = 1; })},
        OptionCase{{"--interaction=batchmode", "s"}, With([](Options& o) { o.Mode = I::kBatch; o.NameIndex = 1; })},
        OptionCase{{"-interaction", "nonstopmode", "s"},
                   With([](Options& o) { o.Mode = I::kNonStop; o.NameIndex = 2; })},
        OptionCase{{"-interaction=batchmode", "-interaction=errorstopmode"},
                   With([](Options& o) { o.NameIndex = 2; })},  // the last one counts
        OptionCase{{"-halt-on-error", "--file-line-error", "s"},
                   With([](Options& o) { o.HaltOnError = o.FileLineError = true; o.NameIndex = 2; })},
        OptionCase{{"-encoding=utf8"}, With([](Options& o) { o.Encoding = TextEncoding::kUtf8; o.NameIndex = 1; })},
        OptionCase{{"--encoding", "cp437"},
                   With([](Options& o) { o.Encoding = TextEncoding::kCp437; o.NameIndex = 2; })},
        OptionCase{{"-o", "out/x.tex", "s"}, With([](Options& o) { o.Output = "out/x.tex"; o.NameIndex = 2; })},
        OptionCase{{"-output=-", "s"}, With([](Options& o) { o.Output = "-"; o.NameIndex = 1; })},
        OptionCase{{"--output", "a=b", "s"}, With([](Options& o) { o.Output = "a=b"; o.NameIndex = 2; })},
        OptionCase{{"-h"}, With([](Options& o) { o.Help = true; o.NameIndex = 1; })},
        OptionCase{{"--help", "--version"}, With([](Options& o) { o.Help = o.Version = true; o.NameIndex = 2; })},
        OptionCase{{"-version"}, With([](Options& o) { o.Version = true; o.NameIndex = 1; })},
        // Refused: the first fault names its parameter.
        Refused({"-halt-on-error", "-x", "-y"}, "Unbekannte Option: ", "-x", 1, true),
        Refused({"-interaction=nonstop"}, kBadValue, "-interaction=nonstop"),
        Refused({"-interaction", "Batchmode"}, kBadValue, "-interaction Batchmode", 1),
        Refused({"-encoding=latin1"}, kBadValue, "-encoding=latin1"),
        Refused({"-output=", "s"}, kBadValue, "-output="),
        Refused({"-o"}, "Hier fehlt der Wert der Option: ", "-o"),
        Refused({"-help=yes"}, "Diese Option nimmt keinen Wert: ", "-help=yes"),
        Refused({"-halt"}, "Unbekannte Option: ", "-halt")));

const std::string kHelpPointerLine = std::string(kHelpPointer) + "\n";

MemoryFileSystem FilesWith(const std::string& source) {
  MemoryFileSystem files;
  files.AddFile("/work/song.tex", source);
  return files;
}

TEST(CommandLine, RefusedOptionTouchesNoFileAndEndsWithFive) {
  MemoryFileSystem files = FilesWith("!!\n4 c\n!!\n");
  const auto before = files.Files();
  const auto result = RunInMemory(files, {"-interaction=scrollmode", "--bogus", "song"});
  EXPECT_EQ(5, result.ExitCode);
  EXPECT_EQ("Unbekannte Option: --bogus\n" + kHelpPointerLine, result.Screen);
  EXPECT_EQ(before, files.Files());
}

TEST(CommandLine, HelpAndVersionAnswerAndEndWithZero) {
  MemoryFileSystem files = FilesWith("!!\n4 c\n!!\n");
  const auto help = RunInMemory(files, {"-h", "song"});
  EXPECT_EQ(0, help.ExitCode);
  EXPECT_EQ(HelpText(), help.Screen);
  for (const char* part : {"-interaction=MODUS", "-halt-on-error", "-file-line-error", "!BATCHDATEI", "TEXINPUT"}) {
    EXPECT_NE(std::string::npos, help.Screen.find(part)) << part;
  }
  const auto version = RunInMemory(files, {"--version"});
  EXPECT_EQ(0, version.ExitCode);
  EXPECT_EQ("KORVELT, version 11.XI.'94\n", version.Screen);
  EXPECT_EQ(1u, files.Files().size());
}

TEST(CommandLine, WithoutAnyParameterThePointerToHelpFollowsTheNotFoundReport) {
  MemoryFileSystem files;
  const auto result = RunInMemory(files, {});
  EXPECT_EQ(5, result.ExitCode);
  EXPECT_TRUE(result.Screen.ends_with("(TEXINPUT = ) \n" + kHelpPointerLine)) << result.Screen;
  // An empty name is a name: the report stays as it was.
  const auto empty = RunInMemory(files, {""});
  EXPECT_TRUE(empty.Screen.ends_with("(TEXINPUT = ) \n")) << empty.Screen;
}

TEST(CommandLine, DoubleDashLetsANameStartWithADash) {
  MemoryFileSystem files;
  files.AddFile("/work/-song.tex", "!!\n4 c\n!!\n");
  const auto result = RunInMemory(files, {"--", "-song", "!UNDO.BAT"});
  EXPECT_EQ(0, result.ExitCode) << result.Screen;
  EXPECT_TRUE(files.Content("/work/-song.teo"));
  EXPECT_TRUE(files.Content("/work/UNDO.BAT"));  // the batch file counts from the name on
  EXPECT_NE(std::string::npos, result.Screen.find(" /bin/korvelt -- -song !UNDO.BAT\n"));
}

// Two environments with an error each, so that a mode that the second
// environment set back would show.
const std::string kTwoFaultySongs = "Text\n!!\n4 c \\foo d\n!!\n!!\n4 e \\bar f\n!!\n";

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Scroll mode shows the reports, batch mode keeps them off the screen; in
// both no error asks, in any environment, and only the question after
// errors waits for its answer.
TEST(Interaction, ScrollAndBatchModeAskNothingInAnyEnvironment) {
  struct Case {
    const char* Mode;
    const char* Answer;
    int ExitCode;
    int ReportsOnScreen;
  };
  for (const Case& c : {Case{"-interaction=scrollmode", "j", 1, 2}, Case{"-interaction=batchmode", "n", 2, 0}}) {
    MemoryFileSystem files = FilesWith(kTwoFaultySongs);
    ScriptedConsole screen({c.Answer});
    Host host{files, screen, "/bin/korvelt", std::nullopt};
    EXPECT_EQ(c.ExitCode, RunKorvelt(host, {c.Mode, "song"})) << c.Mode;
    EXPECT_EQ(0, Count(screen.Screen(), "'0': Abbruch")) << c.Mode;
    EXPECT_EQ(c.ReportsOnScreen, Count(screen.Screen(), "!Befehl in KorVelt nicht definiert!")) << c.Mode;
    EXPECT_EQ(2, Count(*files.Content("/work/song.log"), "!Befehl in KorVelt nicht definiert!")) << c.Mode;
    EXPECT_EQ(1u, screen.KeyWaits()) << c.Mode;
  }
}

TEST(Interaction, NonStopModeNeverWaitsAndAnswersNo) {
  // Errors, an environment left open (which waits for a key) and the
  // question after errors: none of them waits, the question gets "n".
  MemoryFileSystem files = FilesWith("!!\n4 c \\foo d \\group<c d\n!!\n!!\n>\n!!\n");
  ScriptedConsole screen({"j", "j", "j"});
  Host host{files, screen, "/bin/korvelt", std::nullopt};
  EXPECT_EQ(2, RunKorvelt(host, {"-interaction=nonstopmode", "song"}));
  EXPECT_EQ(0u, screen.KeyWaits());
  EXPECT_EQ(0, Count(screen.Screen(), "'0': Abbruch"));
  EXPECT_NE(std::string::npos, screen.Screen().find("Dateien *nicht* umbenannt."));
  EXPECT_TRUE(files.Content("/work/song.tem"));
  EXPECT_TRUE(files.Content("/work/song.tex"));

  // The nesting question of the pre-scan is answered "n" too.
  MemoryFileSystem nested = FilesWith("!!\n<c\n!!\n");
  ScriptedConsole nested_screen({"j"});
  Host nested_host{nested, nested_screen, "/bin/korvelt", std::nullopt};
  EXPECT_EQ(2, RunKorvelt(nested_host, {"-interaction=nonstopmode", "song"}));
  EXPECT_EQ(0u, nested_screen.KeyWaits());
}

TEST(Interaction, HaltOnErrorEndsAtTheFirstErrorAsTheAnswerZero) {
  for (const char* mode : {"-interaction=errorstopmode", "-interaction=nonstopmode"}) {
    MemoryFileSystem files = FilesWith(kTwoFaultySongs);
    const auto result = RunInMemory(files, {mode, "-halt-on-error", "song"}, {"+", "+"});
    EXPECT_EQ(3, result.ExitCode) << mode;
    EXPECT_EQ(1, Count(result.Screen, "!Befehl in KorVelt nicht definiert!")) << mode;
    EXPECT_EQ(0, Count(result.Screen, "'0': Abbruch")) << mode;
    EXPECT_NE(std::string::npos, result.Screen.find("===== Abbruch, Bearbeitung eingestellt. =====\n")) << mode;
    EXPECT_TRUE(files.Content("/work/song.log")->ends_with(
        "l.3 4 c \\foo\n?\n\n ==== Hier wurde auf die Frage hin Abbruch durch den Benutzer gefordert. ====\n\n)\n"))
        << mode;
  }
}

TEST(FileLineError, EachReportGetsAnEditorLineInTheLogAndOnTheScreen) {
  // An error, an environment left open at the end of its song, an unknown
  // character, an error in the last line of a song, and a line too long
  // that ends the run.
  MemoryFileSystem files;
  files.AddDirectory("/work/sub");
  files.AddFile("/work/sub/song.tex",
                "Text\n!!\n4 c \\foo d\n\\group<c d\n!!\n!!\n4 e\r\n~\n>\n!!\n" + std::string(83, 'x') + "\n");
  const auto result = RunInMemory(files, {"-file-line-error", "-interaction=scrollmode", "sub/song"});
  EXPECT_EQ(4, result.ExitCode);
  const std::string log = files.Content("/work/song.log").value_or("");
  EXPECT_EQ(
      "Errors occured during transcription of file: (by KORVELT Version 11.XI.'94).\n"
      "      (/WORK/SUB/SONG.TEX\n"
      "\n"
      "sub/song.tex:3: Befehl in KorVelt nicht definiert! (F\x81r TeX in \" \" schreiben.)\n"
      "!Befehl in KorVelt nicht definiert! (F\x81r TeX in \" \" schreiben.)\n"
      "4 c \\foo\n"
      "         d\n"
      "\\group<c d\n"
      "l.3 4 c \\foo\n"
      "?\n"
      "\n"
      "sub/song.tex:5: Umgebungsstack von Korvelt nicht wieder leer. Folgende Umg. sind noch offen:\n"
      "!Umgebungsstack von Korvelt nicht wieder leer. Folgende Umg. sind noch offen:\n",
      log.substr(0, log.find("Eine nicht")));
  EXPECT_NE(std::string::npos, log.find("\nsub/song.tex:8: Unbekanntes Zeichen '~' wird hier und auch im folgenden "
                                        "ignoriert.\n!Unbekanntes"));
  EXPECT_NE(std::string::npos, log.find("\nsub/song.tex:9: Umgebungsendezeichen in Basisebene! (ign't.)\n!"));
  EXPECT_NE(std::string::npos, log.find("\nsub/song.tex:11: Zeile Nr. 11 ist zu lang, darum wird hier abgebrochen.\n"
                                        "!Zeile Nr. 11 ist zu lang"));
  EXPECT_EQ(5, Count(log, "sub/song.tex:"));
  EXPECT_EQ(5, Count(result.Screen, "\nsub/song.tex:"));
}

TEST(FileLineError, MessagesOverTwoLinesBecomeOneLine) {
  MemoryFileSystem files = FilesWith("!!\n\\group c\n!!\n");
  const auto result = RunInMemory(files, {"-file-line-error", "-interaction=nonstopmode", "song"});
  EXPECT_NE(std::string::npos,
            result.Screen.find("\nsong.tex:2: Argument tragender Befehl ohne folgende Umgebung !! ('<' expected !) "
                               "(Wenn nur das '<' fehlt, \"proceed with fingers crossed\". (Das geht!))\n"))
      << result.Screen;
}

TEST(FileLineError, BatchModeWritesTheLineToTheLogOnly) {
  MemoryFileSystem files = FilesWith("!!\n4 c \\foo d\n!!\n");
  const auto result = RunInMemory(files, {"-file-line-error", "-interaction=batchmode", "song"}, {"n"});
  EXPECT_EQ(std::string::npos, result.Screen.find("song.tex:2:"));
  EXPECT_NE(std::string::npos, files.Content("/work/song.log")->find("\nsong.tex:2: Befehl in KorVelt"));
}

// Build-system mode: the source is only read, the target is replaced only
// where the normal mode would rename, and nothing else of the run stays.
struct OutputCase {
  std::string Source;
  std::deque<std::string> Keys;
  int ExitCode;
  bool Replaced;    // the target holds the new translation
  bool LogKept;
};

TEST(OutputOption, ReplacesTheTargetOnlyWhereTheNormalModeWouldRename) {
  const std::string clean = "Text\n!!\n4 c d\n!!\n";
  const std::string faulty = "Text\n!!\n4 c \\foo d\n!!\n";
  const std::vector<OutputCase> cases = {
      {clean, {}, 0, true, false},
      {"!!\n4 c ~ d\n!!\n", {}, 1, true, true},   // a warning
      {faulty, {"", "j"}, 1, true, true},           // errors, renaming accepted
      {faulty, {"", "n"}, 2, false, true},          // errors, renaming refused
      {faulty, {"0"}, 3, false, true},              // the user's abort
      {clean + std::string(83, 'x') + "\n", {}, 4, false, true},
  };
  for (const OutputCase& c : cases) {
    MemoryFileSystem files;
    files.AddFile("/work/song.ktx", c.Source);
    files.AddFile("/work/song.teo", "a backup of an earlier run, which does not matter here\n");
    files.AddDirectory("/work/out");
    files.AddFile("/work/out/song.tex", "the last translation\n");
    const auto result = RunInMemory(files, {"-o", "out/song.tex", "song.ktx"}, c.Keys);
    const std::string where = c.Source.substr(0, 20) + " exit " + std::to_string(c.ExitCode);
    EXPECT_EQ(c.ExitCode, result.ExitCode) << where << result.Screen;
    EXPECT_EQ(c.Source, *files.Content("/work/song.ktx")) << where;
    const std::string target = *files.Content("/work/out/song.tex");
    EXPECT_EQ(c.Replaced, target.starts_with(" %%% This is KORVELT Version 11.XI.'94, transcribing SONG\n")) << where;
    if (c.Replaced) {
      EXPECT_TRUE(target.ends_with("\n              \\bye\n")) << where;
    } else {
      EXPECT_EQ("the last translation\n", target) << where;
    }
    // The log is the target's whole name with ".klog": TeX's own log of the
    // target, song.log, is never the run's.
    EXPECT_EQ(c.LogKept, files.Content("/work/out/song.tex.klog").has_value()) << where;
    std::vector<std::string> names;
    for (const auto& [path, content] : files.Files()) names.push_back(path);
    std::vector<std::string> expected = {"/work/out/song.tex", "/work/song.ktx", "/work/song.teo"};
    if (c.LogKept) expected.insert(expected.begin() + 1, "/work/out/song.tex.klog");
    EXPECT_EQ(expected, names) << where;
    EXPECT_EQ(std::string::npos, result.Screen.find("umbenannt werden")) << where;
  }
}

TEST(OutputOption, AFaultLeavesTheTargetAndNoTemporaryFile) {
  MemoryFileSystem files;
  files.AddFile("/work/song.tex", "!!\n4 c d\n!!\n");
  files.AddFile("/work/out.tex", "the last translation\n");
  files.SetFailureRule([](MemoryFileSystem::Operation op, const std::string& path) -> std::optional<std::uint16_t> {
    if (op == MemoryFileSystem::Operation::kReplace) return kFaultDiskFull;
    static_cast<void>(path);
    return std::nullopt;
  });
  const auto result = RunInMemory(files, {"-output=out.tex", "song"});
  EXPECT_EQ(222, result.ExitCode);
  EXPECT_EQ("the last translation\n", *files.Content("/work/out.tex"));
  // A clean run has removed its log before the replacement.
  EXPECT_EQ(2u, files.Files().size());
}

// A temporary file that cannot be removed after a refused run stays for the
// next run to clear up; the run still ends as it would have.
TEST(OutputOption, ATemporaryFileThatCannotBeRemovedEndsNoRunAbnormally) {
  MemoryFileSystem files;
  files.AddFile("/work/song.tex", "!!\n4 c \\foo d\n!!\n");
  files.SetFailureRule([](MemoryFileSystem::Operation op, const std::string& path) -> std::optional<std::uint16_t> {
    if (op == MemoryFileSystem::Operation::kRemove && path == "/work/.out.tex.korvelt-0") return kFaultAccessDenied;
    return std::nullopt;
  });
  const auto result = RunInMemory(files, {"-o", "out.tex", "song"}, {"", "n"});
  files.SetFailureRule({});
  EXPECT_EQ(2, result.ExitCode) << result.Screen;
  EXPECT_FALSE(files.Content("/work/out.tex"));
  EXPECT_TRUE(files.Content("/work/.out.tex.korvelt-0"));
  // The next run removes it, its run being over.
  files.AddFile("/work/song.tex", "!!\n4 c d\n!!\n");
  EXPECT_EQ(0, RunInMemory(files, {"-o", "out.tex", "song"}).ExitCode);
  EXPECT_FALSE(files.Content("/work/.out.tex.korvelt-0"));
  EXPECT_TRUE(files.Content("/work/out.tex"));
}

TEST(OutputOption, DashSendsTheTranslationToStandardOutputAndTheScreenToStandardError) {
  for (const bool faulty : {false, true}) {
    MemoryFileSystem files;
    files.AddFile("/work/song.tex", faulty ? "!!\n4 c \\foo\n!!\n" : "!!\n4 c d\n!!\n");
    ScriptedConsole screen({"", "n"});
    Host host{files, screen, "/bin/korvelt", std::nullopt};
    EXPECT_EQ(faulty ? 2 : 0, RunKorvelt(host, {"-o", "-", "song"}));
    EXPECT_TRUE(screen.OnErrorStream());
    const std::string out = files.Content(MemoryFileSystem::kStandardOutput).value_or("");
    // Refused, the translation goes nowhere.
    EXPECT_EQ(faulty, out.empty()) << out;
    if (!faulty) {
      EXPECT_TRUE(out.starts_with(" %%% This is KORVELT") && out.ends_with("\\bye\n")) << out;
    }
    // Its log is the source's name with ".klog": song.log is TeX's.
    EXPECT_EQ(faulty, files.Content("/work/song.tex.klog").has_value());
    EXPECT_FALSE(files.Content("/work/song.teo"));
  }
}

TEST(OutputOption, RefusesTargetsThatWouldHitTheSourceOrTheLog) {
  struct Case {
    const char* Target;
    const char* Source;
  };
  for (const Case& c : {Case{"song.tex", "song.tex"}, Case{"./SONG.TEX", "song.tex"}, Case{"sub/", "song.tex"},
                        Case{"sub", "song.tex"}, Case{"out.tex", "out.tex.klog"}}) {
    MemoryFileSystem files;
    files.AddFile(std::string("/work/") + c.Source, "!!\n4 c d\n!!\n");
    files.AddDirectory("/work/sub");
    const auto result = RunInMemory(files, {"-o", c.Target, c.Source});
    EXPECT_EQ(5, result.ExitCode) << c.Target;
    EXPECT_EQ(1u, files.Files().size()) << c.Target;
  }
}

// A target the user may not write, and standard output closed under "-o -":
// refused before anything is made.
TEST(OutputOption, RefusesWhatCannotTakeTheTranslationBeforeMakingAnything) {
  MemoryFileSystem read_only = FilesWith("!!\n4 c d\n!!\n");
  read_only.AddFile("/work/out.tex", "the last translation\n");
  read_only.DenyWriting("/work/out.tex");
  const auto refused = RunInMemory(read_only, {"-o", "out.tex", "song"});
  EXPECT_EQ(5, refused.ExitCode);
  EXPECT_TRUE(refused.Screen.ends_with("Die Ausgabedatei out.tex darf nicht geschrieben werden!\n"
                                       "Bitte die Rechte pr\x81" "fen oder einen anderen Namen w\x84hlen und korvelt "
                                       "neu starten. \n"))
      << refused.Screen;
  EXPECT_EQ(2u, read_only.Files().size());

  MemoryFileSystem closed = FilesWith("!!\n4 c d\n!!\n");
  closed.CloseStandardOutput();
  ScriptedConsole screen;
  Host host{closed, screen, "/bin/korvelt", std::nullopt};
  EXPECT_EQ(5, RunKorvelt(host, {"-o", "-", "song"}));
  EXPECT_TRUE(screen.OnErrorStream());
  EXPECT_TRUE(screen.Screen().ends_with(
      "Die Standardausgabe ist geschlossen; die \x9A" "bersetzung kann dort nicht ankommen!\n"
      "Bitte die Ausgabe umleiten oder -output=DATEI angeben und korvelt neu starten. \n"))
      << screen.Screen();
  EXPECT_EQ(1u, closed.Files().size());
}

// A device is written into where it is and never replaced; its log is the
// source's name with ".klog" here, as nothing can stand beside a device. A refused run writes
// nothing into it.
TEST(OutputOption, WritesIntoADeviceWithoutReplacingIt) {
  for (const bool faulty : {false, true}) {
    MemoryFileSystem files = FilesWith(faulty ? "!!\n4 c \\foo\n!!\n" : "!!\n4 c d\n!!\n");
    files.AddDevice("/dev/lp0");
    const auto result = RunInMemory(files, {"-o", "/dev/lp0", "song"}, {"", "n"});
    EXPECT_EQ(faulty ? 2 : 0, result.ExitCode) << result.Screen;
    EXPECT_EQ(EntryKind::kOther, files.Kind("/dev/lp0"));
    const std::string device = *files.Content("/dev/lp0");
    EXPECT_EQ(faulty, device.empty()) << device;
    if (!faulty) {
      EXPECT_TRUE(device.starts_with(" %%% This is KORVELT") && device.ends_with("\\bye\n")) << device;
    }
    EXPECT_EQ(faulty, files.Content("/work/song.tex.klog").has_value());
    EXPECT_EQ(faulty ? 3u : 2u, files.Files().size());
  }
}

// Files that killed runs left beside the target are removed, unless a live
// run holds them; other names stay.
TEST(OutputOption, RemovesWhatKilledRunsLeftBesideTheTarget) {
  MemoryFileSystem files = FilesWith("!!\n4 c d\n!!\n");
  files.AddFile("/work/.out.tex.korvelt-0", "a killed run's translation");
  files.AddFile("/work/.out.tex.korvelt-12", "another");
  files.AddFile("/work/.out.tex.korvelt-3", "a live run's translation");
  files.LockElsewhere("/work/.out.tex.korvelt-3");
  files.AddFile("/work/.out.tex.korvelt-x", "not such a name");
  files.AddFile("/work/.other.tex.korvelt-0", "another target's");
  EXPECT_EQ(0, RunInMemory(files, {"-o", "out.tex", "song"}).ExitCode);
  std::vector<std::string> names;
  for (const auto& [path, content] : files.Files()) names.push_back(path);
  EXPECT_EQ((std::vector<std::string>{"/work/.other.tex.korvelt-0", "/work/.out.tex.korvelt-3",
                                      "/work/.out.tex.korvelt-x", "/work/out.tex", "/work/song.tex"}),
            names);
}

// Runs that only read the source share it; a run that renames it needs it alone.
TEST(OutputOption, SharesTheSourceWithOtherRunsThatOnlyReadIt) {
  struct Case {
    bool HeldExclusively;
    bool Renames;
    int ExitCode;
  };
  for (const Case& c : {Case{false, false, 0}, Case{false, true, 5}, Case{true, false, 5}, Case{true, true, 5}}) {
    MemoryFileSystem files = FilesWith("!!\n4 c d\n!!\n");
    if (c.HeldExclusively) {
      files.LockElsewhere("/work/song.tex");
    } else {
      files.LockSharedElsewhere("/work/song.tex");
    }
    std::vector<std::string> parameters = {"song"};
    if (!c.Renames) parameters.insert(parameters.begin(), {"-o", "out.tex"});
    const auto result = RunInMemory(files, parameters);
    EXPECT_EQ(c.ExitCode, result.ExitCode) << c.HeldExclusively << c.Renames << result.Screen;
    if (c.ExitCode == 5) {
      EXPECT_NE(std::string::npos, result.Screen.find("wird gerade von einem anderen korvelt-Lauf bearbeitet!"));
    }
  }
}

}  // namespace
}  // namespace korvelt
