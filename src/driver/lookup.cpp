#include "driver/lookup.h"

#include <optional>

#include "driver/fatal.h"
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

std::optional<std::string> Search(Job& job, const std::string& name) {
  if (auto found = FindFile(job.Files, "", name)) return found;
  const std::string path_list = job.TexInput.value_or("");
  std::size_t start = 0;
  while (start <= path_list.size()) {
    std::size_t end = path_list.find(';', start);
    if (end == std::string::npos) end = path_list.size();
    const std::string directory = path_list.substr(start, end - start);
    // An empty entry names no directory (it would otherwise mean the root).
    if (!directory.empty()) {
      if (auto found = FindFile(job.Files, directory, name)) return found;
    }
    start = end + 1;
  }
  return std::nullopt;
}

struct PreScan {
  bool BoundaryFound = false;
  bool CloseAtBase = false;
  long Depth = 0;
};

PreScan ScanMarks(LineReader& source) {
  PreScan scan;
  bool pending_bang = false;
  bool in_music = false;
  for (int c = source.Get(); c >= 0; c = source.Get()) {
    if (c == '!') {
      if (pending_bang) {
        scan.BoundaryFound = true;
        in_music = !in_music;
      }
      pending_bang = !pending_bang;
      continue;
    }
    pending_bang = false;
    if (c == '<' && in_music) {
      ++scan.Depth;
    } else if (c == '>' && in_music) {
      if (scan.Depth == 0) {
        scan.CloseAtBase = true;
      } else {
        --scan.Depth;
      }
    } else if (c == '%') {
      while (c >= 0 && c != '\n') c = source.Get();
    }
  }
  return scan;
}

}  // namespace

FoundSource FindSource(Job& job) {
  Console& screen = job.Screen;
  const std::string typed = job.Parameters.empty() ? std::string() : job.Parameters.front();
  std::string name = typed;
  if (name.find('.') == std::string::npos) name += ".TEX";

  const std::optional<std::string> found = Search(job, name);
  if (!found) {
    screen.Write("Die Datei \"" + typed + "\" ist weder im aktuellen Verzeichnis,\n");
    screen.Write("noch in dem unter \"texinput\" definierten Pfad zu finden !!\n");
    screen.Write("(TEXINPUT = " + job.TexInput.value_or("") + ") ");
    StopRun(screen, 5);
  }
  FoundSource source;
  source.HostPath = found->starts_with('/') ? NormalizePath(*found)
                                            : NormalizePath(job.Files.CurrentDirectory() + "/" + *found);
  source.Path = UpperAscii(source.HostPath);
  screen.Write("....Datei gefunden als: " + source.Path + " .\n");

  LineReader file;
  file.Open(job.Files.OpenRead(source.HostPath));
  if (file.AtEnd()) {
    file.Close();
    screen.Write("Hhmm... Was soll das? Die Datei ist leer! ");
    StopRun(screen, 0);
  }
  const PreScan scan = ScanMarks(file);
  file.Close();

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
