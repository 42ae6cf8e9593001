// Files written beside the name they are to take, so that one rename puts
// them in place and a failed run leaves the old file as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/host.h"

namespace korvelt {

struct AsideFile {
  std::string Path;
  std::unique_ptr<OutputStream> Stream;
  std::unique_ptr<FileLock> Lock;  // keep until the file is renamed or removed
};

/// A new file ".NAME.korvelt-N" in the folder of `path`, which this run
/// holds while the lock lives. Such files that no live run holds are
/// left over from killed runs and are removed first. With `mode`, the file
/// gets those permission bits.
AsideFile CreateBeside(FileSystem& files, const std::string& path, std::optional<std::uint32_t> mode);

}  // namespace korvelt
