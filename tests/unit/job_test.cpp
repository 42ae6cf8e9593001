// Whole jobs and their endings, run in memory.
#include <gtest/gtest.h>

#include <map>

#include "driver/completion.h"
#include "driver/fatal.h"
#include "test_support.h"

namespace korvelt {
namespace {

using testing::JobFixture;
using testing::RunInMemory;

const std::string kSong = "Text\n!!\n4 c d\n!!\nmore text\n";

/// A job that has translated /work/song.tex and is about to complete.
struct CompletionFixture : JobFixture {
  // Presets the job's on-disk names (lower case) and its upper-cased display names, so CompleteJob
  // sees a job whose translation of /work/song.tex already exists; severity goes into the report,
  // where these cases use 0 for a clean run, 1 for warnings and 2 for errors. The keys are the
  // scripted answers to any prompt.
  explicit CompletionFixture(std::uint8_t severity, std::deque<std::string> keys = {})
      : JobFixture(kSong, std::move(keys)) {
    job.SourceHostPath = "/work/song.tex";
    job.SourceHostDir = "/work/";
    job.HostStem = "song";
    job.HostExt = ".tex";
    job.OutputHostName = "song.tem";
    job.LogHostName = "song.log";
    job.SourceDir = "/WORK/";
    job.SourceName = "SONG";
    job.Report.Severity = severity;
  }

  // CompleteJob is expected never to return normally: it ends the run by throwing RunEnded, whose
  // ExitCode is handed back here. A normal return is recorded as a failure, and the -1 also makes
  // the caller's exit-code comparison fail. The reason defaults to 0; the abort case passes 4.
  int Complete(std::uint8_t reason = 0) {
    try {
      CompleteJob(job, reason);
    } catch (const RunEnded& end) {
      return end.ExitCode;
    }
    ADD_FAILURE() << "CompleteJob returned";
    return -1;
  }

  // The expected lists in the cases are sorted, e.g. .log before .tem before .tex, which assumes
  // Files() yields its paths in sorted order.
  std::vector<std::string> FileNames() const {
    std::vector<std::string> names;
    for (const auto& [path, content] : files.Files()) names.push_back(path);
    return names;
  }
};

// The first answer "N" is upper case and, by the rule noted in the next case, not taken, so "n" is
// the answer that refuses. The run then ends with 2 and no file is renamed.
TEST(Completion, ErrorsRefusedLeaveEveryFileInPlace) {
  CompletionFixture f(2, {"N", "n"});
  EXPECT_EQ(2, f.Complete());
  EXPECT_EQ((std::vector<std::string>{"/work/song.log", "/work/song.tem", "/work/song.tex"}), f.FileNames());
  EXPECT_EQ(
      "\nW\x84hrend der Transkription durch KORVELT wurden Fehler im Quelltext gefunden.\n"
      "Trotzdem Translation durch TeX vorbereiten (Dateien umbenennen)?\n"
      "Dateien *nicht* umbenannt.  \x9A" "bersetzung durch TeX daher nicht sinnvoll.\n",
      f.Screen());
  // Without the renaming, the translation stays under song.tem and the log keeps its closing line.
  EXPECT_EQ("\n              \\bye\n", *f.files.Content("/work/song.tem"));
  EXPECT_EQ("\n)\n", *f.files.Content("/work/song.log"));
}

// Of the keys "J", "Y", "x", "j", the first three are not accepted and each is asked again, so
// four key waits happen before "j" agrees. The source then sits under .teo and the translation
// under .tex, and the run ends with 1, not 2.
TEST(Completion, ErrorsAcceptedRenameAndEndWithOne) {
  CompletionFixture f(2, {"J", "Y", "x", "j"});
  EXPECT_EQ(1, f.Complete());
  EXPECT_EQ(4u, f.screen.KeyWaits());  // upper-case answers are not taken
  EXPECT_EQ((std::vector<std::string>{"/work/song.log", "/work/song.teo", "/work/song.tex"}), f.FileNames());
  EXPECT_EQ(kSong, *f.files.Content("/work/song.teo"));
  // Accepting the errors must not lead on to the warnings message as well.
  EXPECT_EQ(std::string::npos, f.Screen().find("Warnungen"));
  // Only the screen from the rename notice onward is compared. The hint uses the upper-cased
  // display names, and SourceDir is prefixed to the backup name only.
  EXPECT_EQ(
      "Dateien werden trotz des bzw. der Syntaxfehler(s) umbenannt.\n"
      "\n"
      " ---  Dateien werden f\x81r TeX-Translation umbenannt.  ---\n"
      "Nach der Bearbeitung von TeX sollten noch umbenannt werden:\n"
      "SONG.TEX  in  SONG.TEM   und\n"
      "/WORK/SONG.TEO  in SONG.TEX.\n"
      "\n"
      " (normal termination of job)  Have a good time and enjoy your music ! \x0E \x02\n\n\n",
      f.Screen().substr(f.Screen().find("Dateien werden trotz")));
}

// Severity 1 ends with 1 and keeps song.log. Severity 0 ends with 0 and leaves only the backup and
// the renamed translation, so the log has been deleted.
TEST(Completion, WarningsKeepTheLogAndCleanRunsDeleteIt) {
  CompletionFixture warned(1);
  EXPECT_EQ(1, warned.Complete());
  EXPECT_NE(std::string::npos,
            warned.Screen().find("\nW\x84hrend der Transkription durch KORVELT trat Anla\xE1 zu Warnungen auf...!\n"));
  EXPECT_TRUE(warned.files.Content("/work/song.log"));

  CompletionFixture clean(0);
  EXPECT_EQ(0, clean.Complete());
  EXPECT_EQ((std::vector<std::string>{"/work/song.teo", "/work/song.tex"}), clean.FileNames());
}

// A nonzero reason wins over the severity: the exit code is the reason itself (4), nothing is
// renamed, and only the abnormal-termination line is printed.
TEST(Completion, AbortRenamesNothing) {
  CompletionFixture f(1);
  EXPECT_EQ(4, f.Complete(4));
  EXPECT_EQ((std::vector<std::string>{"/work/song.log", "/work/song.tem", "/work/song.tex"}), f.FileNames());
  EXPECT_EQ("\nAbnormal termination.   \x9A" "bersetzung durch TeX daher nicht sinnvoll.\n", f.Screen());
}

// The batch name is stored with its leading "!" and created relative to the source directory, as
// /work/UNDO.BAT. It holds the ren lines that undo the renaming, and the on-screen hint is left
// out. A lone "!" creates no file and prints just the termination line; two files remain because
// the clean run deleted the log.
TEST(Completion, BatchFileNamesTheWayBack) {
  CompletionFixture f(0);
  f.job.BatchFileName = "!UNDO.BAT";
  EXPECT_EQ(0, f.Complete());
  EXPECT_EQ("ren SONG.TEX SONG.TEM\nren /WORK/SONG.TEO SONG.TEX\n", *f.files.Content("/work/UNDO.BAT"));
  EXPECT_EQ(std::string::npos, f.Screen().find("Nach der Bearbeitung"));

  CompletionFixture lone(0);
  lone.job.BatchFileName = "!";
  EXPECT_EQ(0, lone.Complete());
  EXPECT_EQ("\n\n (normal termination of job)  Have a good time and enjoy your music ! \x0E \x02\n\n\n", lone.Screen());
  EXPECT_EQ(2u, lone.files.Files().size());
}

// A shell script is chosen only when the name ends in ".sh" in any letter case, the bare ".sh"
// included. "ksh", ".sh.bat", ".shx" and "sh" without a dot get ren lines. The script quotes the
// lower-case host names for mv, after "--", while the ren lines use the display names.
TEST(Completion, BatchFileEndingInShIsAnExecutableShellScript) {
  const std::string script = "#!/bin/sh\nmv -- 'song.tex' 'song.tem'\nmv -- '/work/song.teo' '/work/song.tex'\n";
  const std::string ren_lines = "ren SONG.TEX SONG.TEM\nren /WORK/SONG.TEO SONG.TEX\n";
  struct Case {
    std::string Name;
    bool Script;
  };
  for (const Case& c : {Case{"undo.sh", true}, Case{"UNDO.SH", true}, Case{"sub/Undo.sH", true}, Case{".sh", true},
                        Case{"undo.ksh", false}, Case{"undo.sh.bat", false}, Case{"undo.shx", false},
                        Case{"undosh", false}}) {
    CompletionFixture f(0);
    // The subfolder must exist so that "sub/Undo.sH" can be created below /work.
    f.files.AddDirectory("/work/sub");
    f.job.BatchFileName = "!" + c.Name;
    EXPECT_EQ(0, f.Complete());
    // The optional from Content is compared as it is, so a missing file fails the check instead of
    // being dereferenced.
    EXPECT_EQ(c.Script ? script : ren_lines, f.files.Content("/work/" + c.Name)) << c.Name;
    EXPECT_EQ(c.Script, f.files.Executable("/work/" + c.Name)) << c.Name;
    EXPECT_EQ(std::string::npos, f.Screen().find("Nach der Bearbeitung")) << c.Name;
  }
}

// A batch file in a folder that does not exist only adds a notice before the termination line. The
// exit code stays 0 and the renaming has still been done.
TEST(Completion, BatchFileThatCannotBeCreatedIsReportedAndTheJobGoesOn) {
  CompletionFixture f(0);
  f.job.BatchFileName = "!/nowhere/UNDO.BAT";
  EXPECT_EQ(0, f.Complete());
  EXPECT_NE(std::string::npos, f.Screen().find("\n\n!Die gew\x81nschte Batch-Datei konnte nicht angelegt werden!\n"
                                               " (normal termination"));
  EXPECT_TRUE(f.files.Content("/work/song.teo"));
}

// A batch name naming the backup or the translation is refused with the same notice, whatever its
// letter case and whether it is given relative or as the absolute "/work/..." path. Both files
// keep their contents.
TEST(Completion, BatchFileNeverReplacesTheBackupOrTheTranslation) {
  for (const char* name : {"!song.teo", "!SONG.TEX", "!/work/Song.Teo"}) {
    CompletionFixture f(0);
    f.job.BatchFileName = name;
    EXPECT_EQ(0, f.Complete());
    EXPECT_EQ(kSong, *f.files.Content("/work/song.teo")) << name;
    EXPECT_EQ("\n              \\bye\n", *f.files.Content("/work/song.tex")) << name;
    EXPECT_NE(std::string::npos, f.Screen().find("!Die gew\x81nschte Batch-Datei")) << name;
  }
}

// For every code, the text from RunErrorText is printed between the abort frame, followed by
// exactly one key wait. Code 0 prints only the closing mark line and needs no key, since the
// console here is given none.
TEST(FaultReport, NamesTheFaultWaitsAndEndsWith222) {
  for (const auto& [code, text] : std::vector<std::pair<std::uint16_t, std::string>>{
           {5, "Dateizugriff verweigert"},
           {153, "Ung\x81ltiger DOS Funktionscode"},
           {154, "CRC (Pr\x81" "fsummen-) Fehler in Daten"},
           {88, "Bitte umgehend den Programmautor informieren..."},
           {255, "Undefinierter Laufzeit-Fehler 255"}}) {
    EXPECT_EQ(text, RunErrorText(code));
    // One scripted key is enough for the single wait ReportFault makes after a real fault.
    ScriptedConsole screen({"k"});
    ReportFault(screen, code);
    EXPECT_EQ("\n!!! Programmabbruch: " + text + " !!! \xFE\n", screen.Screen());
    EXPECT_EQ(1u, screen.KeyWaits());
  }
  ScriptedConsole silent;
  ReportFault(silent, 0);
  EXPECT_EQ("\xFE\n", silent.Screen());
}

// The file concerned goes on a line of its own before the report; the
// causes the DOS texts do not cover have texts of their own.
TEST(FaultReport, NamesTheFileAndTheRealCause) {
  // The named kFault codes each have a text of their own. With a file name passed, a line naming
  // the affected file comes before the frame.
  for (const auto& [code, text] : std::vector<std::pair<std::uint16_t, std::string>>{
           {kFaultInputOutput, "Ein-/Ausgabefehler des Datentr\x84gers"},
           {kFaultNameTooLong, "Datei- oder Pfadname zu lang"},
           {kFaultBrokenPipe, "Empf\x84nger der Ausgabe beendet (Pipe unterbrochen)"},
           {kFaultReadOnlyFileSystem, "Dateisystem nur zum Lesen eingebunden"},
           {kFaultCannotCopy, "RENAME kann nicht kopieren"}}) {
    ScriptedConsole screen({"k"});
    ReportFault(screen, code, "undo.sh");
    EXPECT_EQ("\nBetroffene Datei: undo.sh\n!!! Programmabbruch: " + text + " !!! \xFE\n", screen.Screen());
  }
}

// Each call builds a fresh file system holding only the song source, so no two runs share files.
MemoryFileSystem FilesWithSong() {
  MemoryFileSystem files;
  files.AddFile("/work/song.tex", kSong);
  return files;
}

// Two runs in one process over equal but separate file systems must give equal screens and files,
// which would fail if anything from the first run carried over. The expected translation has a
// header naming SONG, the text line copied, the passage turned into a \beginsong ... \endsong
// block, the trailing text, and \bye.
TEST(WholeJob, RunsTwiceInOneProcessAlike) {
  MemoryFileSystem first = FilesWithSong();
  MemoryFileSystem second = FilesWithSong();
  const auto a = RunInMemory(first, {"song"});
  const auto b = RunInMemory(second, {"song"});
  EXPECT_EQ(0, a.ExitCode);
  EXPECT_EQ(a.Screen, b.Screen);
  EXPECT_EQ(first.Files(), second.Files());
  EXPECT_EQ(kSong, *first.Content("/work/song.teo"));
  EXPECT_EQ(
      " %%% This is KORVELT Version 11.XI.'94, transcribing SONG\n\nText\n"
      "\\beginsong%%%Notenschl\x81sselVorzeichnung%-----------------------------------%\n"
      "\\v{-2}\\v{-1}%\n\\endsong  %----------------------------------------------------------------%\n"
      "\nmore text\n              \\bye\n",
      *first.Content("/work/song.tex"));
}

// The pre-scan follows "<" and ">" inside music only, past comments, across
// passages and across the reader's blocks.
TEST(WholeJob, PreScanReportsNestingFaults) {
  // Builds 7000 lines of ten "<" each, then 7000 lines of ten ">" each, so the depth climbs to
  // 70000 and falls back to zero. The single ">" after them then closes at the base, with nothing
  // left open.
  const std::string many_lines = [] {
    std::string music = "!!\n";
    for (int i = 0; i < 7000; ++i) music += "<<<<<<<<<<\n";
    for (int i = 0; i < 7000; ++i) music += ">>>>>>>>>>\n";
    return music + ">\n!!\n";
  }();
  struct Case {
    std::string Source;
    bool CloseAtBase;
    int Open;
  };
  // Traced: "<a> > <b" opens and closes one, closes one at the base, and leaves one open. ">><<<"
  // has two closes at the base and three left open. "<<>>>" has its third close at the base. In
  // "<%>\n>" the "%" hides the first ">", and the next line's ">" closes. In "<a!! text > !!b>"
  // the ">" in the text between passages is not counted. "<a> <b> <c" leaves one open.
  const std::vector<Case> cases = {
      {"!!<a> > <b!!\n", true, 1},
      {"!!>><<<!!\n", true, 3},
      {"!!<<>>>!!\n", true, 0},
      {"!!<%>\n>!!\n", false, 0},
      {"!!<a!! text > !!b>!!\n", false, 0},
      {"!!<a> <b> <c!!\n", false, 1},
      {many_lines, true, 0},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.AddFile("/work/song.tex", c.Source);
    // "n" answers the translate-anyway question; the exit code is checked only in the cases that
    // have a fault.
    const auto result = RunInMemory(files, {"song"}, {"n"});
    const bool base = result.Screen.find("Mindestens ein Umgebungsende in der Basisumgebung!") != std::string::npos;
    EXPECT_EQ(c.CloseAtBase, base) << c.Source.substr(0, 40);
    const bool open_reported = result.Screen.find("Am Ende bleiben " + std::to_string(c.Open) + " Umgebungen offen!") !=
                               std::string::npos;
    EXPECT_EQ(c.Open > 0, open_reported) << c.Source.substr(0, 40);
    // A fault asks whether to translate anyway; "n" stops with code 2.
    if (c.CloseAtBase || c.Open > 0) {
      EXPECT_EQ(2, result.ExitCode) << c.Source.substr(0, 40);
    }
  }
}

// A source already named like the translation (.tem) or the log, in any letter case, ends the run
// with 5, and no other file is created.
TEST(WholeJob, SourceNamedLikeItsTranslationIsRefused) {
  for (const char* name : {"song.tem", "SONG.LOG"}) {
    MemoryFileSystem files;
    files.AddFile(std::string("/work/") + name, kSong);
    const auto result = RunInMemory(files, {name});
    EXPECT_EQ(5, result.ExitCode) << name;
    EXPECT_EQ(1u, files.Files().size()) << name;
    EXPECT_EQ(kSong, *files.Content(std::string("/work/") + name));
  }
}

// Names that differ from the job's own only in case belong to other files:
// they are neither reused, nor replaced, nor deleted.
TEST(WholeJob, FilesNamedAlikeIgnoringCaseAreLeftAlone) {
  // Each file differing only in case keeps its content. The lower-case source is still backed up
  // and translated, and no "(Alte Datei" notice appears, so none of these files was taken for an
  // old file of this job.
  for (const char* other : {"SONG.TEX", "SONG.TEM", "SONG.LOG", "Song.Tex"}) {
    MemoryFileSystem files = FilesWithSong();
    const std::string path = std::string("/work/") + other;
    files.AddFile(path, "someone else's file\n");
    const auto result = RunInMemory(files, {"song.tex"});
    EXPECT_EQ(0, result.ExitCode) << other;
    EXPECT_EQ("someone else's file\n", files.Content(path).value_or("(missing)")) << other;
    EXPECT_EQ(kSong, files.Content("/work/song.teo").value_or("(missing)")) << other;
    EXPECT_TRUE(files.Content("/work/song.tex").value_or("").starts_with(" %%% This is KORVELT")) << other;
    EXPECT_EQ(std::string::npos, result.Screen.find("(Alte Datei")) << other;
  }
}

// With the source locked by another run, the screen ends right after the found name and the lock
// notice, the exit code is 5, and the file system equals its starting state.
TEST(WholeJob, SourceLockedByAnotherRunStopsAtOnce) {
  MemoryFileSystem files = FilesWithSong();
  files.LockElsewhere("/work/song.tex");
  const auto result = RunInMemory(files, {"song"});
  EXPECT_EQ(5, result.ExitCode);
  EXPECT_TRUE(result.Screen.ends_with(
      "....Datei gefunden als: /WORK/SONG.TEX .\n"
      "Die Datei /WORK/SONG.TEX wird gerade von einem anderen korvelt-Lauf bearbeitet!\n"
      "Bitte dessen Ende abwarten und korvelt neu starten. \n"))
      << result.Screen;
  EXPECT_EQ((std::map<std::string, std::string>{{"/work/song.tex", kSong}}), files.Files());
}

// A folder that may not be listed still yields a source whose name is
// spelt as given; a folder that fails otherwise is a fault, not "not found".
TEST(WholeJob, SourceInAFolderThatCannotBeListed) {
  // Listing is denied in both folders, yet each typed form, without an extension, with one, or
  // with a subfolder, still finds its file and ends with 0.
  for (const char* typed : {"song", "song.tex", "sub/song"}) {
    MemoryFileSystem files;
    files.AddFile("/work/song.tex", kSong);
    files.AddFile("/work/sub/song.tex", kSong);
    files.DenyListing("/work");
    files.DenyListing("/work/sub");
    EXPECT_EQ(0, RunInMemory(files, {typed}).ExitCode) << typed;
  }
  MemoryFileSystem files;
  // Only "Song.tex" exists here, so finding "song" depends on the listing. When the listing fails
  // with another fault, the run ends with 222 and the fault report instead of the not-found
  // message.
  files.AddFile("/work/Song.tex", kSong);
  // The rule returns a fault code for listing only; nullopt lets every other operation go ahead
  // normally.
  files.SetFailureRule([](MemoryFileSystem::Operation op, const std::string&) -> std::optional<std::uint16_t> {
    if (op == MemoryFileSystem::Operation::kList) return kFaultOutOfMemory;
    return std::nullopt;
  });
  const auto result = RunInMemory(files, {"song"});
  EXPECT_EQ(222, result.ExitCode);
  EXPECT_NE(std::string::npos, result.Screen.find("!!! Programmabbruch: Heap-\x9A" "berlauf !!! "));
  EXPECT_EQ(std::string::npos, result.Screen.find("ist weder im aktuellen Verzeichnis"));
}

TEST(WholeJob, TexInputTakesColonsAndSemicolons) {
  // TEXINPUT entries may be split by ':' or ';', an empty entry between them is tolerated, and a
  // folder that does not exist, like /nowhere, is passed over. /a exists but lacks the song, so
  // each form must reach /b.
  for (const char* texinput : {"/a:/b", "/a;/b", "/a:;/b", "/nowhere;/a:/b"}) {
    MemoryFileSystem files;
    files.AddFile("/b/song.tex", kSong);
    files.AddDirectory("/a");
    // The arguments after the file system are the parameters, the scripted keys (none) and the
    // TEXINPUT value.
    const auto result = RunInMemory(files, {"song"}, {}, texinput);
    EXPECT_EQ(0, result.ExitCode) << texinput;
    EXPECT_NE(std::string::npos, result.Screen.find("....Datei gefunden als: /B/SONG.TEX .\n")) << texinput;
  }
}

// A character 26 ends the text; text hidden behind it is pointed out.
TEST(WholeJob, TextBehindTheEndMarkIsPointedOut) {
  const std::string note =
      "Hinweis: Der Text endet in Zeile 3 mit dem Zeichen 26 (Strg-Z);\n"
      "         was danach in der Datei steht, wird nicht \x81" "bersetzt.\n";
  struct Case {
    std::string Tail;  // what follows the character 26 on line 3
    bool Noted;
  };
  const std::vector<Case> cases = {
      {"", false}, {"\x1A\r\n \t\n\x1A", false}, {"x", true}, {"\r\n\r\nmore text\r\n", true},
      {std::string(100000, ' ') + "!", true},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.AddFile("/work/song.tex", "!!\n4 c\n!!\x1A" + c.Tail);
    const auto result = RunInMemory(files, {"song"});
    EXPECT_EQ(0, result.ExitCode);
    EXPECT_EQ(c.Noted, result.Screen.find(note) != std::string::npos) << c.Tail.substr(0, 20);
    // A second search for "Hinweis" makes sure no other note appears either.
    EXPECT_EQ(c.Noted, result.Screen.find("Hinweis") != std::string::npos) << c.Tail.substr(0, 20);
  }
}

// "!" plus 90 characters is cut to 79, so the created name is the first 78 letters after the "!".
// The clean run leaves three files: the translation, the backup and the batch file.
TEST(WholeJob, BatchFileNameIsCutAt79Characters) {
  MemoryFileSystem files = FilesWithSong();
  const std::string name(90, 'b');
  EXPECT_EQ(0, RunInMemory(files, {"song", "!" + name}).ExitCode);
  EXPECT_TRUE(files.Content("/work/" + name.substr(0, 78)));
  EXPECT_EQ(3u, files.Files().size());
}

}  // namespace
}  // namespace korvelt

namespace korvelt {
namespace {

// The line the screen shows when detection takes the source for UTF-8.
const std::string kDetectedUtf8 = "Die Quelle wird als UTF-8 gelesen.\n";

TEST(Utf8Job, EncodingAsDetectedOrAsked) {
  // "Grüße" in UTF-8; in music the sharp s is the page break.
  const std::string source = "Gr\xC3\xBC\xC3\x9F" "e\n!!\n4 c \xC3\x9F\n!!\n";
  struct Case {
    TextEncoding Asked;
    bool Told;            // the screen says that UTF-8 was detected
    const char* Text;     // the first text line of the translation
    const char* Music;
    int ExitCode;
  };
  // Detection and an explicit UTF-8 request both read each two-byte letter as one character, and
  // only detection announces it. Code page 437 sees two unknown characters in the music, so the
  // "n" answer ends the run with 1. The text line is copied unchanged in every case.
  const Case cases[] = {
      {TextEncoding::kDetect, true, "Gr\xC3\xBC\xC3\x9F" "e", "\\v{-2}\\newpage%\n", 0},
      {TextEncoding::kUtf8, false, "Gr\xC3\xBC\xC3\x9F" "e", "\\v{-2}\\newpage%\n", 0},
      // As code page 437 the two bytes are two characters unknown in music.
      {TextEncoding::kCp437, false, "Gr\xC3\xBC\xC3\x9F" "e", "\\v{-2}%\n", 1},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.AddFile("/work/song.tex", source);
    // The trailing arguments are the keys, no TEXINPUT value, and the requested encoding.
    const auto result = RunInMemory(files, {"song"}, {"n"}, std::nullopt, c.Asked);
    EXPECT_EQ(c.ExitCode, result.ExitCode);
    EXPECT_EQ(c.Told, result.Screen.find(kDetectedUtf8) != std::string::npos) << result.Screen;
    const std::string translation = files.Content("/work/song.tex").value_or("");
    EXPECT_EQ(" %%% This is KORVELT Version 11.XI.'94, transcribing SONG\n\n" + std::string(c.Text) + "\n",
              translation.substr(0, translation.find("\\beginsong")));
    EXPECT_NE(std::string::npos, translation.find("%-----------------------------------%\n" + std::string(c.Music)))
        << translation;
  }
}

// For plain ASCII, and for bytes that are not valid UTF-8, detection must give exactly what an
// explicit cp437 request gives, and it must print nothing about UTF-8.
TEST(Utf8Job, ACodePageSourceGetsNoNewByte) {
  // Valid UTF-8 holding only ASCII, and code page 437 text that is not UTF-8.
  for (const std::string text : {"plain", "Gr\x81\xE1" "e \xC3"}) {
    MemoryFileSystem detected;
    detected.AddFile("/work/song.tex", text + "\n!!\n4 c\n!!\n");
    MemoryFileSystem asked;
    asked.AddFile("/work/song.tex", text + "\n!!\n4 c\n!!\n");
    const auto a = RunInMemory(detected, {"song"});
    const auto b = RunInMemory(asked, {"song"}, {}, std::nullopt, TextEncoding::kCp437);
    // The echo of the command line shows the option; nothing else differs.
    std::string b_screen = b.Screen;
    // Removing the option's echo lets the two screens be compared whole.
    b_screen.erase(b_screen.find(" -encoding=cp437"), std::string(" -encoding=cp437").size());
    EXPECT_EQ(b_screen, a.Screen);
    EXPECT_EQ(asked.Files(), detected.Files());
    EXPECT_EQ(std::string::npos, a.Screen.find("UTF-8"));
  }
}

// The byte order mark is written again before the translation's header, but it is not part of the
// copied text line. A multi-byte character unknown in music is an error, so "n" gives exit code 1.
// The log quotes that character as its original bytes, together with the source lines and "l.3".
TEST(Utf8Job, ByteOrderMarkIsKeptInTheTranslationOnly) {
  MemoryFileSystem files;
  files.AddFile("/work/song.tex", "\xEF\xBB\xBFText\n!!\n4 c \xE2\x82\xAC\n!!\n");
  const auto result = RunInMemory(files, {"song"}, {"n"});
  EXPECT_EQ(1, result.ExitCode);
  EXPECT_TRUE(files.Content("/work/song.tex").value_or("").starts_with(
      "\xEF\xBB\xBF %%% This is KORVELT Version 11.XI.'94, transcribing SONG\n\nText\n\\beginsong"));
  const std::string log = files.Content("/work/song.log").value_or("");
  EXPECT_TRUE(log.starts_with("Errors occured")) << log;
  EXPECT_NE(std::string::npos, log.find("\n!Unbekanntes Zeichen '\xE2\x82\xAC' wird hier und auch im folgenden "
                                        "ignoriert.\n!!\n4 c \xE2\x82\xAC\n     \n!!\nl.3 4 c \xE2\x82\xAC\n?\n"))
      << log;
}

// 82 two-byte characters (164 bytes) stay within the limit and are copied whole. 83 are over it,
// and with the answer "x" that run ends with 4.
TEST(Utf8Job, LineLimitCountsCharacters) {
  for (const std::size_t length : {82u, 83u}) {
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line += "\xC3\xBC";
    MemoryFileSystem files;
    files.AddFile("/work/song.tex", line + "\n!!\n4 c\n!!\n");
    const auto result = RunInMemory(files, {"song"}, {"x"});
    EXPECT_EQ(length == 82 ? 0 : 4, result.ExitCode) << length;
    if (length == 82) {
      EXPECT_NE(std::string::npos, files.Content("/work/song.tex").value_or("").find(line + "\n"));
    }
  }
}

// Adds 48 distinct code points starting at U+4E00, one more than the 47 the message allows. The
// run stops with 5 before any file is written, leaving the source as the only file, unchanged.
TEST(Utf8Job, TooManyCharactersBeyondTheCodePageTouchNoFile) {
  std::string text = "\xE2\x95\x90 ";  // a box-drawing sign of the code page keeps its code
  for (char32_t c = 0x4E00; c < 0x4E00 + 48; ++c) AppendUtf8(c, text);
  MemoryFileSystem files;
  files.AddFile("/work/song.tex", text + "\n!!\n4 c\n!!\n");
  const auto result = RunInMemory(files, {"song"});
  EXPECT_EQ(5, result.ExitCode);
  EXPECT_NE(std::string::npos,
            result.Screen.find("Die Quelle enth\x84lt mehr als 47 verschiedene Zeichen, die es in Codeseite 437 "
                               "nicht gibt;\nmehr kann korvelt nicht \x81" "bersetzen. "))
      << result.Screen;
  EXPECT_EQ(1u, files.Files().size());
  EXPECT_EQ(text + "\n!!\n4 c\n!!\n", files.Content("/work/song.tex"));
}

// Without hard links the source is renamed to its backup name; when the
// translation then cannot take its name, the source gets its own back.
TEST(Completion, WithoutHardLinksAFailedReplacementPutsTheSourceBack) {
  // DenyLinks makes the source go to its backup by renaming. The rule then fails only the
  // replacement from song.tem, with an I/O fault.
  MemoryFileSystem files = FilesWithSong();
  files.DenyLinks();
  files.SetFailureRule([](MemoryFileSystem::Operation op, const std::string& path) -> std::optional<std::uint16_t> {
    if (op == MemoryFileSystem::Operation::kReplace && path == "/work/song.tem") return kFaultInputOutput;
    return std::nullopt;
  });
  const auto result = RunInMemory(files, {"song"}, {"k"});
  // The rule is cleared so that the checks and the second run meet no injected fault.
  files.SetFailureRule({});
  EXPECT_EQ(222, result.ExitCode);
  EXPECT_EQ(kSong, files.Content("/work/song.tex").value_or("(missing)"));
  EXPECT_FALSE(files.Content("/work/song.teo"));
  EXPECT_NE(std::string::npos,
            result.Screen.find("Die \x9A" "bersetzung konnte SONG.TEX nicht ersetzen;\n"
                               "die Quelle steht wieder unter /WORK/SONG.TEX, die \x9A" "bersetzung unter SONG.TEM.\n"
                               "\nBetroffene Datei: /work/song.tem\n!!! Programmabbruch: Ein-/Ausgabefehler"))
      << result.Screen;
  // The next run is not stopped by a backup left behind.
  EXPECT_EQ(0, RunInMemory(files, {"song"}).ExitCode);
}

// An editor saving the source while the run reads it: nothing is renamed
// or replaced, whatever the mode, and the run ends with 2.
TEST(WholeJob, SourceChangedDuringTheRunRenamesAndReplacesNothing) {
  // The failure rule serves as a hook here: when the source's read is closed, it rewrites the file
  // with the saved text, as an editor would. The case runs once in the default mode and once with
  // -output=out.tex.
  const std::string saved = "Text\n!!\n4 c d e\n!!\n";
  for (const bool to_target : {false, true}) {
    MemoryFileSystem files = FilesWithSong();
    files.AddFile("/work/out.tex", "the last translation\n");
    // The rule captures files by reference, so Touch changes the very system the run is using.
    files.SetFailureRule([&](MemoryFileSystem::Operation op, const std::string& path) -> std::optional<std::uint16_t> {
      if (op == MemoryFileSystem::Operation::kCloseRead && path == "/work/song.tex") files.Touch(path, saved);
      return std::nullopt;
    });
    std::vector<std::string> parameters = {"song"};
    if (to_target) parameters.insert(parameters.begin(), "-output=out.tex");
    const auto result = RunInMemory(files, parameters);
    files.SetFailureRule({});
    EXPECT_EQ(2, result.ExitCode) << to_target;
    EXPECT_TRUE(result.Screen.ends_with("Die Datei /WORK/SONG.TEX wurde w\x84hrend des Laufs ver\x84ndert!\n"
                                        "Nichts wird umbenannt oder ersetzt.  Bitte korvelt neu starten.\n"))
        << result.Screen;
    EXPECT_EQ(saved, *files.Content("/work/song.tex"));
    EXPECT_FALSE(files.Content("/work/song.teo"));
    EXPECT_EQ("the last translation\n", *files.Content("/work/out.tex"));
    // Only in the default mode is the translation left behind as song.tem. With a target, the old
    // out.tex keeps its content and no .tem appears.
    EXPECT_EQ(!to_target, files.Content("/work/song.tem").has_value()) << to_target;
  }
}

}  // namespace
}  // namespace korvelt
