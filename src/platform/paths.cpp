// Paths by hand, "/" separated, and names found exactly first and then
// ignoring case.
#include "platform/paths.h"

#include <algorithm>
#include <vector>

namespace korvelt {
namespace {

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char ToLower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Splits at each "/" and keeps a stack of parts: ".." pops the last kept part and is dropped at
// the root, while "." and the empty parts of doubled or trailing slashes are skipped, so
// "/a/../../b" gives "/b".
std::string NormalizePath(std::string_view absolute) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The bound includes the size so that the part after the last "/" is read too; after it, start
  // passes the size and the loop ends.
  while (start <= absolute.size()) {
    std::size_t end = absolute.find('/', start);
    if (end == std::string_view::npos) end = absolute.size();
    const std::string_view part = absolute.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string_view part : parts) {
    result += '/';
    result += part;
  }
  // A path that reduces to nothing, such as "/..", is the root.
  return result.empty() ? "/" : result;
}

// "a/b/c" gives "a/b" and "/x" gives "/".
std::string DirectoryPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return "";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// The extension starts at the name's last dot, so "d/a.b.tex" splits into "d/", "a.b" and ".tex";
// a name ".rc" has an empty Name.
PathParts SplitPath(std::string_view path) {
  PathParts parts;
  const std::size_t slash = path.rfind('/');
  const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
  parts.Directory = std::string(path.substr(0, name_start));
  const std::string_view name = path.substr(name_start);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    parts.Name = std::string(name);
  } else {
    parts.Name = std::string(name.substr(0, dot));
    parts.Extension = std::string(name.substr(dot));
  }
  return parts;
}

std::string UpperAscii(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), ToUpper);
  return result;
}

// The sizes are compared first because std::equal with three iterators reads b only as far as a
// reaches.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ToUpper(x) == ToUpper(y); });
}

std::string AbsolutePath(FileSystem& files, const std::string& path) {
  return NormalizePath(path.starts_with('/') ? path : files.CurrentDirectory() + "/" + path);
}

// When the spellings differ, a must exist: two missing files never count as the same.
bool SameFile(FileSystem& files, const std::string& a, const std::string& b) {
  if (EqualsIgnoringCase(AbsolutePath(files, a), AbsolutePath(files, b))) return true;
  const std::optional<FileIdentity> file = files.Identity(a);
  return file && file == files.Identity(b);
}

// "it's" becomes 'it'\''s'.
std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

std::optional<std::string> FindInDirectory(FileSystem& files, const std::string& directory,
                                           const std::string& name) {
  if (name.empty()) return std::nullopt;
  const auto is_file = [&](const std::string& entry) {
    const EntryKind kind = files.Kind(JoinPath(directory, entry));
    return kind == EntryKind::kFile || kind == EntryKind::kOther;
  };
  // The exact name is tried first, so the directory is listed only when it is missing.
  if (is_file(name)) return name;
  std::optional<std::vector<std::string>> entries = files.List(directory.empty() ? "." : directory);
  if (!entries) return std::nullopt;
  // With "A.TEX" and "a.tex" both present, the byte order puts "A.TEX" first, so it is the one
  // found.
  std::sort(entries->begin(), entries->end());  // the same choice on every host
  for (const std::string& entry : *entries) {
    if (EqualsIgnoringCase(entry, name) && is_file(entry)) return entry;
  }
  return std::nullopt;
}

// Example: extension ".TEM" with model ".tex" gives ".tem", and with model ".Tex" it gives ".Tem".
std::string ExtensionLike(std::string_view extension, std::string_view model, std::string_view stem) {
  const bool model_has_letters = std::any_of(model.begin(), model.end(), [](char c) { return IsLower(c) || IsUpper(c); });
  const std::string_view guide = model_has_letters ? model : stem;
  // The stem decides only when it has lower-case letters and no upper-case ones; a stem that is
  // mixed or has no letters gives upper case.
  const bool guide_lower = std::any_of(guide.begin(), guide.end(), IsLower) &&
                           !std::any_of(guide.begin(), guide.end(), IsUpper);
  std::string result(extension);
  for (std::size_t i = 0; i < result.size(); ++i) {
    bool lower = guide_lower;
    if (model_has_letters) {
      // Follow the model letter by letter; past its end, its last letter.
      std::size_t k = std::min(i, model.size() - 1);
      while (k > 0 && !IsLower(model[k]) && !IsUpper(model[k])) --k;
      lower = IsLower(model[k]);
    }
    result[i] = lower ? ToLower(result[i]) : ToUpper(result[i]);
  }
  return result;
}

}  // namespace korvelt
