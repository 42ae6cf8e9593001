// Finding the source along TEXINPUT, locking it, and the pre-scan of its
// marks and encoding with the question after nesting faults.
#include "driver/lookup.h"

#include <memory>
#include <optional>
#include <vector>

#include "driver/fatal.h"
#include "driver/prescan.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/paths.h"

namespace korvelt {
namespace {

/// The host path of an existing file `name` in `directory` ("" for the
/// current one), matched exactly first and then ignoring case.
std::optional<std::string> FindFile(FileSystem& files, const std::string& directory, const std::string& name) {
  const PathParts parts = SplitPath(JoinPath(directory, name));
  const std::optional<std::string> found = FindInDirectory(files, parts.Directory, parts.Name + parts.Extension);
  if (!found) return std::nullopt;
  return parts.Directory + *found;
}

/// FindFile, and for a name whose ".TEX" the program added, the same name
/// with ".tex": in a directory that may not be listed, no other spelling
/// can be found.
std::optional<std::string> FindFileOrLowerExtension(FileSystem& files, const std::string& directory,
                                                    const std::string& name, bool extension_added) {
  if (auto found = FindFile(files, directory, name)) return found;
  if (!extension_added) return std::nullopt;
  return FindFile(files, directory, name.substr(0, name.size() - 4) + ".tex");
}

std::optional<std::string> Search(Job& job, const std::string& name, bool extension_added) {
  if (auto found = FindFileOrLowerExtension(job.Files, "", name, extension_added)) return found;
  const std::string path_list = job.TexInput.value_or("");
  std::size_t start = 0;
  while (start <= path_list.size()) {
    // TeX users on this host separate directories with ":", DOS users with ";".
    std::size_t end = path_list.find_first_of(";:", start);
    if (end == std::string::npos) end = path_list.size();
    const std::string directory = path_list.substr(start, end - start);
    // An empty entry names no directory (it would otherwise mean the root).
    if (!directory.empty()) {
      if (auto found = FindFileOrLowerExtension(job.Files, directory, name, extension_added)) return found;
    }
    start = end + 1;
  }
  return std::nullopt;
}

/// Tells the user when a character 26, which ends the text, hides more
/// than blanks and line ends behind it, and in which line it stands.
void NoteTextAfterEndMark(Job& job, const std::string& path, std::uint64_t end_mark) {
  const std::unique_ptr<InputStream> file = job.Files.OpenRead(path);
  std::vector<char> buffer(1 << 16);
  std::uint64_t offset = 0;
  std::uint64_t line = 1;
  bool hidden_text = false;
  while (!hidden_text) {
    const std::size_t n = file->Read(buffer.data(), buffer.size());
    if (n == 0) break;
    for (std::size_t i = 0; i < n && !hidden_text; ++i, ++offset) {
      const char c = buffer[i];
      if (offset < end_mark) {
        if (c == '\n') ++line;
      } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\x1A') {
        hidden_text = true;
      }
    }
  }
  file->Close();
  if (!hidden_text) return;
  job.Screen.Write("Hinweis: Der Text endet in Zeile " + std::to_string(line) + " mit dem Zeichen 26 (Strg-Z);\n");
  job.Screen.Write("         was danach in der Datei steht, wird nicht übersetzt.\n"_cp);
}

/// Sets the job up for a source read as UTF-8; ends the run when the
/// source holds more characters beyond code page 437 than codes can be lent.
void TakeEncoding(Job& job, const FoundSource& source, EncodingScan& encoding) {
  if (!encoding.ReadAsUtf8()) return;
  Console& screen = job.Screen;
  encoding.AddHostText(source.Path);
  std::optional<Utf8Codec> codec = Utf8Codec::From(encoding);
  if (!codec) {
    screen.Write("Die Quelle enthält mehr als "_cp);
    screen.Write(std::to_string(Utf8Codec::FreeCodes(encoding)) +
                 " verschiedene Zeichen, die es in Codeseite 437 nicht gibt;\n");
    screen.Write("mehr kann korvelt nicht übersetzen. "_cp);
    StopRun(screen, 5);
  }
  job.Codec = std::make_shared<const Utf8Codec>(std::move(*codec));
  screen.ShowAsUtf8(job.Codec);
  if (job.Settings.Encoding == TextEncoding::kDetect) screen.Write("Die Quelle wird als UTF-8 gelesen.\n");
}

}  // namespace

FoundSource FindSource(Job& job) {
  Console& screen = job.Screen;
  const bool named = job.Settings.NameIndex < job.Parameters.size();
  const std::string typed = named ? job.Parameters[job.Settings.NameIndex] : std::string();
  std::string name = typed;
  // Only the last part of a path can hold the extension: "../song" has none.
  const bool extension_added = name.find('.', name.rfind('/') + 1) == std::string::npos;
  if (extension_added) name += ".TEX";

  const std::optional<std::string> found = Search(job, name, extension_added);
  if (!found) {
    WriteNaming(screen, "Die Datei \"", typed, "\" ist weder im aktuellen Verzeichnis,\n");
    screen.Write("noch in dem unter \"texinput\" definierten Pfad zu finden !!\n");
    WriteNaming(screen, "(TEXINPUT = ", job.TexInput.value_or(""), ") ");
    if (!named) {
      screen.Write("\n");
      screen.Write(kHelpPointer);
    }
    StopRun(screen, 5);
  }
  // A source reached through a link is the file the link leads to: that
  // file becomes the backup, and no name of it is ever replaced. Other
  // paths are shown as they were written.
  FoundSource source;
  source.Named = *found;
  source.HostPath = AbsolutePath(job.Files, *found);
  if (job.Files.EntryIdentity(source.HostPath) != job.Files.Identity(source.HostPath)) {
    source.HostPath = job.Files.ResolvedPath(source.HostPath);
  }
  source.Path = UpperAscii(source.HostPath);
  WriteNaming(screen, "....Datei gefunden als: ", source.Path, " .\n");

  if (job.Files.Kind(source.HostPath) != EntryKind::kFile) {
    WriteNaming(screen, "Die Datei ", source.Path, " ist keine gewöhnliche Datei;\n"_cp);
    screen.Write("nur eine solche kann übersetzt werden. "_cp);
    StopRun(screen, 5);
  }
  // A second run on the same source would translate and rename under the
  // first one's hands. Runs that only read it may share it.
  job.SourceLock = job.Files.TryLock(source.HostPath, !job.WritesToTarget());
  if (job.SourceLock == nullptr) {
    WriteNaming(screen, "Die Datei ", source.Path, " wird gerade von einem anderen korvelt-Lauf bearbeitet!\n");
    screen.Write("Bitte dessen Ende abwarten und korvelt neu starten. ");
    StopRun(screen, 5);
  }

  // An editor does not respect the lock: completion compares this version
  // with the one the source has then.
  job.SourceVersion = job.Files.Version(source.HostPath);
  LineReader file;
  file.Open(job.Files.OpenRead(source.HostPath));
  if (file.AtEnd()) {
    file.Close();
    screen.Write("Hhmm... Was soll das? Die Datei ist leer! ");
    StopRun(screen, 0);
  }
  EncodingScan encoding(job.Settings.Encoding);
  const PreScan scan = ScanMarks(file, encoding);
  file.Close();
  if (const std::optional<std::uint64_t> end_mark = file.EndOfTextOffset()) {
    NoteTextAfterEndMark(job, source.HostPath, *end_mark);
  }
  TakeEncoding(job, source, encoding);

  if (!scan.BoundaryFound) {
    screen.Write("Keine Musik-Umgebung ('!!') gefunden -> Nichts verändert. "_cp);
    StopRun(screen, 0);
  }
  screen.Write("Mindestens eine Musik-Umgebungsgrenze ('!!') gefunden!\n");
  if (scan.Depth != 0 || scan.CloseAtBase) {
    screen.Write("!Aber leider auch Umgebungsschachtelfehler entdeckt!\n");
    if (scan.CloseAtBase) screen.Write("   Mindestens ein Umgebungsende in der Basisumgebung!)\n");
    if (scan.Depth > 0) screen.Write("   Am Ende bleiben " + std::to_string(scan.Depth) + " Umgebungen offen!\n");
    screen.Write("                                    Trotzdem übersetzen (zur Fehlererkennung) ?\n"_cp);
    if (ReadYesNo(screen) == 'n') {
      screen.Write("Übersetzung *nicht* begonnen. Übersetzung durch TeX daher nicht sinnvoll."_cp);
      StopRun(screen, 2);
    }
    screen.Write("Übersetzung wird trotz des bzw. der Umgebungsschachtelfehler(s) begonnen.\n"_cp);
  }
  return source;
}

}  // namespace korvelt
