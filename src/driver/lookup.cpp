#include "driver/lookup.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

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

struct PreScan {
  bool BoundaryFound = false;
  bool CloseAtBase = false;
  long Depth = 0;
};

/// Follows the environment depth over a stretch of music without "!" or
/// "%". A ">" at depth 0 closes at the base and leaves the depth at 0. The
/// walk is summed without a branch per character: the lowest point of the
/// unclamped walk tells whether and how far it was held at 0.
constexpr auto kDepthSteps = [] {
  std::array<std::int8_t, 256> steps{};
  steps['<'] = 1;
  steps['>'] = -1;
  return steps;
}();

void CountEnvironmentMarks(std::string_view music, PreScan& scan) {
  long sum = 0;
  long lowest = 0;
  for (const char c : music) {
    sum += kDepthSteps[static_cast<unsigned char>(c)];
    lowest = std::min(lowest, sum);
  }
  const long lowest_depth = scan.Depth + lowest;
  if (lowest_depth < 0) scan.CloseAtBase = true;
  scan.Depth += sum - std::min(0L, lowest_depth);
}

/// Finds the next "!" or "%" of a block; remembers where the next of each
/// lies, so that a block is searched for each character once.
class TextMarks {
 public:
  explicit TextMarks(std::string_view block) : block_(block), bang_(Find('!', 0)), percent_(Find('%', 0)) {}
  std::size_t Next(std::size_t from) {
    if (bang_ < from) bang_ = Find('!', from);
    if (percent_ < from) percent_ = Find('%', from);
    return std::min(bang_, percent_);
  }

 private:
  std::size_t Find(char c, std::size_t from) const {
    const void* at = std::memchr(block_.data() + from, c, block_.size() - from);
    return at != nullptr ? static_cast<std::size_t>(static_cast<const char*>(at) - block_.data()) : block_.size();
  }
  std::string_view block_;
  std::size_t bang_;     // the next "!" at or after the last search, or the block's end
  std::size_t percent_;  // the same for "%"
};

PreScan ScanMarks(LineReader& source) {
  PreScan scan;
  bool pending_bang = false;
  bool in_music = false;
  bool in_comment = false;  // skipping the rest of a line after "%"
  for (std::string_view block = source.NextBlock(); !block.empty(); block = source.NextBlock()) {
    std::size_t i = 0;
    TextMarks marks(block);
    while (i < block.size()) {
      if (in_comment) {
        const void* end = std::memchr(block.data() + i, '\n', block.size() - i);
        if (end == nullptr) break;
        i = static_cast<std::size_t>(static_cast<const char*>(end) - block.data()) + 1;
        in_comment = false;
        continue;
      }
      // Jump to the next "!" or "%"; inside music, the "<" and ">" on the
      // way are counted as they pass.
      if (!pending_bang) {
        const std::size_t mark = marks.Next(i);
        if (in_music) CountEnvironmentMarks(block.substr(i, mark - i), scan);
        i = mark;
        if (i == block.size()) break;
      }
      const char c = block[i++];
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
        in_comment = true;
      }
    }
  }
  return scan;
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

}  // namespace

FoundSource FindSource(Job& job) {
  Console& screen = job.Screen;
  const std::string typed = job.Parameters.empty() ? std::string() : job.Parameters.front();
  std::string name = typed;
  // Only the last part of a path can hold the extension: "../song" has none.
  const bool extension_added = name.find('.', name.rfind('/') + 1) == std::string::npos;
  if (extension_added) name += ".TEX";

  const std::optional<std::string> found = Search(job, name, extension_added);
  if (!found) {
    WriteNaming(screen, "Die Datei \"", typed, "\" ist weder im aktuellen Verzeichnis,\n");
    screen.Write("noch in dem unter \"texinput\" definierten Pfad zu finden !!\n");
    WriteNaming(screen, "(TEXINPUT = ", job.TexInput.value_or(""), ") ");
    StopRun(screen, 5);
  }
  // A source reached through a link is the file the link leads to: that
  // file becomes the backup, and no name of it is ever replaced. Other
  // paths are shown as they were written.
  FoundSource source;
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
  // first one's hands.
  job.SourceLock = job.Files.TryLock(source.HostPath);
  if (job.SourceLock == nullptr) {
    WriteNaming(screen, "Die Datei ", source.Path, " wird gerade von einem anderen korvelt-Lauf bearbeitet!\n");
    screen.Write("Bitte dessen Ende abwarten und korvelt neu starten. ");
    StopRun(screen, 5);
  }

  LineReader file;
  file.Open(job.Files.OpenRead(source.HostPath));
  if (file.AtEnd()) {
    file.Close();
    screen.Write("Hhmm... Was soll das? Die Datei ist leer! ");
    StopRun(screen, 0);
  }
  const PreScan scan = ScanMarks(file);
  file.Close();
  if (const std::optional<std::uint64_t> end_mark = file.EndOfTextOffset()) {
    NoteTextAfterEndMark(job, source.HostPath, *end_mark);
  }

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
