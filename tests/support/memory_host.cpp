/*
 * Keeps files and a console in memory so that whole jobs can run in tests and single file
 * operations can be made to fail. Files live in files_ under absolute normalised paths;
 * directories, devices, locks, modes, executable flags and change generations sit in parallel sets
 * and maps, which each operation keeps in step. The stream classes hold a reference to the
 * MemoryFileSystem and write back through Append, so they must not outlive it. Most operations
 * first call Check, which throws RunFault with the code the failure rule returns. The console
 * records everything written and answers key reads from a queue of bursts.
 */
#include "support/memory_host.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/cp437.h"
#include "platform/paths.h"
#include "platform/utf8.h"

namespace korvelt {
namespace {

// Reads from its own copy of the content, taken when OpenRead made it, so a later write, Touch or
// Remove on the path does not change what it delivers.
class MemoryInputStream final : public InputStream {
 public:
  MemoryInputStream(const MemoryFileSystem& files, std::string path, std::string content)
      : files_(files), path_(std::move(path)), content_(std::move(content)) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    // The rule is asked on every call, including a call at end of file, so a rule on kRead can
    // fail any read.
    files_.Check(MemoryFileSystem::Operation::kRead, path_);
    // position_ never passes the size, so the subtraction cannot wrap; at the end n is 0 and Read
    // returns 0.
    const std::size_t n = std::min(size, content_.size() - position_);
    std::memcpy(buffer, content_.data() + position_, n);
    position_ += n;
    return n;
  }
  void Close() override { files_.Check(MemoryFileSystem::Operation::kCloseRead, path_); }

 private:
  const MemoryFileSystem& files_;
  std::string path_;
  std::string content_;
  std::size_t position_ = 0;
};

// Holds no data: each Write goes straight into the file's entry through Append, which also stamps
// a new generation.
class MemoryOutputStream final : public OutputStream {
 public:
  MemoryOutputStream(MemoryFileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}

  void Write(const char* data, std::size_t size) override {
    files_.Check(MemoryFileSystem::Operation::kWrite, path_);
    files_.Append(path_, std::string_view(data, size));
  }
  void Sync() override { files_.Check(MemoryFileSystem::Operation::kSync, path_); }
  void Close() override { files_.Check(MemoryFileSystem::Operation::kCloseWrite, path_); }

 private:
  MemoryFileSystem& files_;
  std::string path_;
};

/// The lock of a file of CreateNew: the file counts as a live run's while it lives.
class HeldFileLock final : public FileLock {
 public:
  HeldFileLock(MemoryFileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}
  // Destroying the lock is what lets RemoveLeftover delete the file again.
  ~HeldFileLock() override { files_.Release(path_); }
  HeldFileLock(const HeldFileLock&) = delete;
  HeldFileLock& operator=(const HeldFileLock&) = delete;

 private:
  MemoryFileSystem& files_;
  std::string path_;
};

// Keeps the spooled bytes in memory; no failure rule applies to it, and CopyTo hands everything to
// the target in a single Write.
class MemorySpoolFile final : public SpoolFile {
 public:
  void Write(const char* data, std::size_t size) override { held_.append(data, size); }
  void Sync() override {}
  void Close() override {}
  void CopyTo(OutputStream& out) override { out.Write(held_.data(), held_.size()); }

 private:
  std::string held_;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem(std::string current_directory)
    : current_directory_(std::move(current_directory)) {
  // The current directory and each directory above it exist from the start, so relative paths can
  // be created at once.
  AddDirectory(current_directory_);
}

std::string MemoryFileSystem::Absolute(const std::string& path) const {
  // A relative path is joined to the current directory before normalising: "out.tex" in "/work"
  // becomes "/work/out.tex".
  return NormalizePath(path.starts_with('/') ? path : current_directory_ + "/" + path);
}

void MemoryFileSystem::AddFile(const std::string& path, std::string content) {
  const std::string absolute = Absolute(path);
  AddDirectory(DirectoryPart(absolute));
  files_[absolute] = std::move(content);
  Changed(absolute);
}

void MemoryFileSystem::AddDevice(const std::string& path) {
  AddFile(path, "");
  devices_.insert(Absolute(path));
}

// Unlike AddFile, this makes no parent directories; it swaps the content and stamps a new
// generation, which Version then shows as a change.
void MemoryFileSystem::Touch(const std::string& path, std::string content) {
  const std::string absolute = Absolute(path);
  files_[absolute] = std::move(content);
  Changed(absolute);
}

void MemoryFileSystem::AddDirectory(const std::string& path) {
  std::string absolute = Absolute(path);
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  files_.erase(absolute);  // a directory takes the place of a file of its name
  // Climbs by appending "/.." until it reaches the root or a directory already known, where insert
  // returns false. From "/work/a/b", with "/work" known, it adds "/work/a/b" and "/work/a".
  while (!absolute.empty() && directories_.insert(absolute).second && absolute != "/") {
    absolute = NormalizePath(absolute + "/..");
  }
}

std::optional<std::string> MemoryFileSystem::Content(const std::string& path) const {
  const auto it = files_.find(Absolute(path));
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

void MemoryFileSystem::Check(Operation operation, const std::string& absolute_path) const {
  if (!failure_rule_) return;
  if (const std::optional<std::uint16_t> code = failure_rule_(operation, absolute_path)) {
    throw RunFault{*code, absolute_path};
  }
}

std::unique_ptr<InputStream> MemoryFileSystem::OpenRead(const std::string& path) {
  const std::string absolute = Absolute(path);
  // The rule is asked before the lookup, so it can fail the opening of a file that does not exist.
  Check(Operation::kOpenRead, absolute);
  const auto it = files_.find(absolute);
  if (it == files_.end()) throw RunFault{kFaultFileNotFound, absolute};
  return std::make_unique<MemoryInputStream>(*this, absolute, it->second);
}

std::unique_ptr<OutputStream> MemoryFileSystem::Create(const std::string& path) {
  const std::string absolute = Absolute(path);
  Check(Operation::kCreate, absolute);
  // The checks come in this order: a missing parent folder first, then a directory, a device or a
  // read-only file at the path.
  if (directories_.count(DirectoryPart(absolute)) == 0) throw RunFault{kFaultPathNotFound, absolute};
  if (directories_.count(absolute) != 0 || devices_.count(absolute) != 0 || read_only_.count(absolute) != 0) {
    throw RunFault{kFaultAccessDenied, absolute};
  }
  // operator[] makes the entry if it is new and empties an existing one, so the stream's appends
  // start from nothing.
  files_[absolute].clear();
  Changed(absolute);
  // An earlier file's mode and executable flag are dropped; CreateNew records its mode only after
  // this.
  modes_.erase(absolute);
  executables_.erase(absolute);
  return std::make_unique<MemoryOutputStream>(*this, absolute);
}

NewFile MemoryFileSystem::CreateNew(const std::string& path, std::optional<std::uint32_t> mode) {
  const std::string absolute = Absolute(path);
  // Any existing entry, whether a file, a directory or a device, gives an empty NewFile instead of
  // a fault.
  if (Kind(absolute) != EntryKind::kNone) return {};
  NewFile made{Create(absolute), std::make_unique<HeldFileLock>(*this, absolute)};
  if (mode) modes_[absolute] = *mode;
  // Until the HeldFileLock is destroyed, RemoveLeftover refuses this file.
  held_.insert(absolute);
  return made;
}

bool MemoryFileSystem::RemoveLeftover(const std::string& path) {
  const std::string absolute = Absolute(path);
  // Missing files, devices, files of a live CreateNew and files locked elsewhere are left alone,
  // and the result is false.
  if (files_.count(absolute) == 0 || devices_.count(absolute) != 0 || held_.count(absolute) != 0 ||
      locked_.count(absolute) != 0) {
    return false;
  }
  // Remove still consults the failure rule, so this can throw.
  Remove(absolute);
  return true;
}

std::unique_ptr<OutputStream> MemoryFileSystem::OpenExisting(const std::string& path, const FileIdentity& expected) {
  const std::string absolute = Absolute(path);
  Check(Operation::kCreate, absolute);
  if (files_.count(absolute) == 0) throw RunFault{kFaultFileNotFound, absolute};
  // Identity is a hash of the path, so an expectation taken from another path normally differs.
  if (Identity(absolute) != expected) throw RunFault{kFaultAccessDenied, absolute};
  // The file is not emptied: writes append to its present content.
  return std::make_unique<MemoryOutputStream>(*this, absolute);
}

std::unique_ptr<SpoolFile> MemoryFileSystem::Spool() { return std::make_unique<MemorySpoolFile>(); }

OutputTarget MemoryFileSystem::Target(const std::string& path) {
  const std::string absolute = Absolute(path);
  OutputTarget target{absolute, Kind(absolute), false, 0, absolute == kStandardOutput, Identity(absolute)};
  const bool folder_writable =
      directories_.count(DirectoryPart(absolute)) != 0 && read_only_.count(DirectoryPart(absolute)) == 0;
  // A device is writable unless it is read-only itself; a file or a missing entry needs an
  // existing folder that is not read-only; a directory never is.
  target.Writable = read_only_.count(absolute) == 0 &&
                    (target.Kind == EntryKind::kOther || (target.Kind != EntryKind::kDirectory && folder_writable));
  // A file with no recorded mode reports 0644.
  if (target.Kind == EntryKind::kFile) target.Mode = ModeOf(absolute).value_or(0644);
  return target;
}

std::optional<std::uint32_t> MemoryFileSystem::ModeOf(const std::string& path) const {
  const auto it = modes_.find(Absolute(path));
  if (it == modes_.end()) return std::nullopt;
  return it->second;
}

std::optional<FileVersion> MemoryFileSystem::Version(const std::string& path) {
  const std::optional<FileIdentity> identity = Identity(path);
  if (!identity) return std::nullopt;
  const std::string absolute = Absolute(path);
  const auto content = files_.find(absolute);
  const auto generation = generations_.find(absolute);
  // Size and generation are 0 for an entry with no content or no recorded change, such as a
  // directory.
  return FileVersion{*identity, content == files_.end() ? 0 : content->second.size(),
                     generation == generations_.end() ? 0 : static_cast<std::int64_t>(generation->second)};
}

std::unique_ptr<OutputStream> MemoryFileSystem::StandardOutput() {
  // Makes the entry, so Kind and Content see standard output as an empty file before anything is
  // written.
  files_[kStandardOutput];
  return std::make_unique<MemoryOutputStream>(*this, kStandardOutput);
}

EntryKind MemoryFileSystem::Kind(const std::string& path) {
  const std::string absolute = Absolute(path);
  // Devices are also entries in files_, so they must be tested first.
  if (devices_.count(absolute) != 0) return EntryKind::kOther;
  if (files_.count(absolute) != 0) return EntryKind::kFile;
  if (directories_.count(absolute) != 0) return EntryKind::kDirectory;
  return EntryKind::kNone;
}

std::optional<FileIdentity> MemoryFileSystem::Identity(const std::string& path) {
  // Without links a file is known by its one path.
  const std::string absolute = Absolute(path);
  if (Kind(absolute) == EntryKind::kNone) return std::nullopt;
  // The first field is always 0 and the second is a hash of the absolute path, so a renamed file
  // gets a new identity.
  return FileIdentity{0, std::hash<std::string>{}(absolute)};
}

std::optional<std::vector<std::string>> MemoryFileSystem::List(const std::string& directory) {
  std::string prefix = Absolute(directory.empty() ? "." : directory);
  Check(Operation::kList, prefix);
  if (directories_.count(prefix) == 0 || unlistable_.count(prefix) != 0) return std::nullopt;
  // The root already ends in "/"; any other folder gets one so that "/work" does not match
  // "/workshop".
  if (prefix != "/") prefix += '/';
  std::vector<std::string> names;
  auto collect = [&](const std::string& entry) {
    // Only direct children count: nothing may follow the prefix but a name without "/". In
    // "/work", "/work/a.tex" gives "a.tex" and "/work/sub/b" gives nothing.
    if (entry.size() > prefix.size() && entry.starts_with(prefix) &&
        entry.find('/', prefix.size()) == std::string::npos) {
      names.push_back(entry.substr(prefix.size()));
    }
  };
  // Files come first, then directories, each group in the sorted order of its container.
  for (const auto& [path, content] : files_) collect(path);
  for (const auto& path : directories_) collect(path);
  return names;
}

void MemoryFileSystem::Rename(const std::string& from, const std::string& to) { Move(from, to, Operation::kRename); }

void MemoryFileSystem::Replace(const std::string& from, const std::string& to) { Move(from, to, Operation::kReplace); }

void MemoryFileSystem::Move(const std::string& from, const std::string& to, Operation operation) {
  const std::string source = Absolute(from);
  const std::string target = Absolute(to);
  // Only the source path is shown to the failure rule.
  Check(operation, source);
  const auto it = files_.find(source);
  if (it == files_.end()) throw RunFault{kFaultFileNotFound, source};
  // A rename refuses any target; a replacement only a directory.
  const bool refused = operation == Operation::kRename ? Kind(target) != EntryKind::kNone
                                                       : directories_.count(target) != 0;
  if (refused) throw RunFault{kFaultAccessDenied, target};
  // Content, generation, executable flag and mode follow the file to its new name; the target's
  // own are dropped first, and a replaced device stops being one. operator[] gives generation 0 to
  // a source that was never stamped.
  std::string content = std::move(it->second);
  files_.erase(it);
  files_[target] = std::move(content);
  devices_.erase(target);
  generations_[target] = generations_[source];
  generations_.erase(source);
  executables_.erase(target);
  if (executables_.erase(source) != 0) executables_.insert(target);
  modes_.erase(target);
  if (const auto mode = modes_.find(source); mode != modes_.end()) {
    modes_[target] = mode->second;
    modes_.erase(mode);
  }
}

void MemoryFileSystem::Remove(const std::string& path) {
  const std::string absolute = Absolute(path);
  Check(Operation::kRemove, absolute);
  // The other sets are cleared so that a file created again at this path starts bare.
  if (files_.erase(absolute) == 0) throw RunFault{kFaultFileNotFound, absolute};
  executables_.erase(absolute);
  modes_.erase(absolute);
  generations_.erase(absolute);
}

void MemoryFileSystem::MakeExecutable(const std::string& path) {
  const std::string absolute = Absolute(path);
  // A path that is not a file is ignored without a fault.
  if (files_.count(absolute) != 0) executables_.insert(absolute);
}

bool MemoryFileSystem::Executable(const std::string& path) const {
  const std::string absolute = Absolute(path);
  return files_.count(absolute) != 0 && executables_.count(absolute) != 0;
}

bool MemoryFileSystem::Link(const std::string& from, const std::string& to) {
  const std::string source = Absolute(from);
  const std::string target = Absolute(to);
  Check(Operation::kLink, source);
  // The rule was asked first, even when links are denied; with DenyLinks the result is false, not
  // a fault.
  if (!links_) return false;
  const auto it = files_.find(source);
  if (it == files_.end()) throw RunFault{kFaultFileNotFound, source};
  if (Kind(target) != EntryKind::kNone) throw RunFault{kFaultAccessDenied, target};
  // A copy, not a shared entry: later writes to either name do not reach the other; the generation
  // is carried over.
  files_[target] = it->second;
  generations_[target] = generations_[source];
  return true;
}

void MemoryFileSystem::SyncDirectory(const std::string& path) {
  const std::string absolute = Absolute(path.empty() ? "." : path);
  // Does nothing but give the failure rule a chance to fail the sync.
  Check(Operation::kSync, absolute);
}

std::unique_ptr<FileLock> MemoryFileSystem::TryLock(const std::string& path, bool exclusive) {
  const std::string absolute = Absolute(path);
  if (files_.count(absolute) == 0) throw RunFault{kFaultFileNotFound, absolute};
  // A lock held elsewhere refuses both kinds of request; a shared lock held elsewhere refuses only
  // an exclusive one.
  if (locked_.count(absolute) != 0 || (exclusive && shared_locked_.count(absolute) != 0)) return nullptr;
  // The returned lock records nothing, so locks taken within the run never block one another.
  return std::make_unique<FileLock>();
}

void ScriptedConsole::Write(std::string_view text) {
  // Once ShowAsUtf8 has given a codec, text is converted before it is recorded; before that it is
  // recorded as given.
  if (codec_ != nullptr) {
    codec_->AppendAsUtf8(text, screen_, true);
  } else {
    screen_.append(text);
  }
}

void ScriptedConsole::WriteHostText(std::string_view text) {
  // Host texts are spelt as the host spells them, which for a UTF-8 screen is UTF-8.
  if (codec_ != nullptr && !IsUtf8BeyondAscii(text)) {
    Write(text);
  } else {
    screen_.append(text);
  }
}

std::optional<char> ScriptedConsole::ReadKeyBurst() {
  // Counted even when the script has run out, which then answers nothing.
  ++key_waits_;
  if (!bursts_.empty()) {
    std::string burst = std::move(bursts_.front());
    bursts_.pop_front();
    return burst.empty() ? '\r' : burst.back();  // an empty burst is the Enter key
  }
  return std::nullopt;
}

}  // namespace korvelt
