// Host paths and file names: "/"-separated paths, and names that are
// found first exactly and then ignoring case, as on the file systems the
// program first ran on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace korvelt {

/// Resolves "." and ".." and doubled "/" in an absolute path, lexically.
std::string NormalizePath(std::string_view absolute);

/// The directory part of a path, up to and without its last "/"; "/" for
/// a name in the root, "" for a bare name.
std::string DirectoryPart(std::string_view path);

/// The parts of a path: directory with its trailing "/", name without
/// extension, extension with its dot (empty when the name has no dot).
struct PathParts {
  std::string Directory;
  std::string Name;
  std::string Extension;
};
PathParts SplitPath(std::string_view path);

/// The text with its letters a to z turned to upper case.
std::string UpperAscii(std::string_view text);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

/// The name of the file `name` in `directory` ("" for the current one) as
/// it is on disk: the exact name if it exists, else the first entry equal
/// to it ignoring case (nothing when the directory may not be listed).
/// Anything but a directory counts as a file here.
std::optional<std::string> FindInDirectory(FileSystem& files, const std::string& directory,
                                           const std::string& name);

/// The absolute, normalised form of a path, relative ones taken from the
/// current directory.
std::string AbsolutePath(FileSystem& files, const std::string& path);

/// True when two paths name the same file: spelt alike ignoring case, or
/// leading to one file through links.
bool SameFile(FileSystem& files, const std::string& a, const std::string& b);

/// Joins a directory and a name with "/" unless the directory ends in one.
std::string JoinPath(std::string_view directory, std::string_view name);

/// The text as one word of a POSIX shell: in single quotes, each quote in
/// it written as '\''.
std::string ShellQuoted(std::string_view text);

/// `extension` (such as ".TEM") in the case of `model`, the extension of a
/// file on disk: position by position, lower case where the model has a
/// lower-case letter. A model without letters gives the case of `stem`.
std::string ExtensionLike(std::string_view extension, std::string_view model, std::string_view stem);

}  // namespace korvelt
