// Temporary names beside a target: found fresh every time, and cleared of
// what killed runs left behind.
#include "driver/aside.h"

#include <algorithm>
#include <vector>

#include "platform/paths.h"

namespace korvelt {
namespace {

/// True for PREFIX followed by a number, as CreateBeside names its files.
bool IsAsideName(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return false;
  name.remove_prefix(prefix.size());
  return std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

AsideFile CreateBeside(FileSystem& files, const std::string& path, std::optional<std::uint32_t> mode) {
  const PathParts parts = SplitPath(path);
  const std::string prefix = "." + parts.Name + parts.Extension + ".korvelt-";
  if (const std::optional<std::vector<std::string>> names = files.List(parts.Directory)) {
    for (const std::string& name : *names) {
      if (IsAsideName(name, prefix)) files.RemoveLeftover(parts.Directory + name);
    }
  }
  // Only live runs hold names now, so a free one comes soon; the bound only
  // guards against a file system whose names never stay put.
  constexpr std::uint32_t kTries = 1U << 20;
  for (std::uint32_t i = 0; i < kTries; ++i) {
    const std::string name = parts.Directory + prefix + std::to_string(i);
    NewFile made = files.CreateNew(name, mode);
    if (made.Stream) return {name, std::move(made.Stream), std::move(made.Lock)};
  }
  throw RunFault{kFaultAccessDenied, parts.Directory + prefix + "*"};
}

}  // namespace korvelt
