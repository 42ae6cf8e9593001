// Host services held in memory: for running whole jobs in tests and under
// the fuzzer, and for making file operations fail on demand.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/host.h"

namespace korvelt {

/// A file system of absolute "/" paths held in a map.
class MemoryFileSystem final : public FileSystem {
 public:
  /// The operations that a test can make fail.
  enum class Operation {
    kOpenRead, kRead, kCloseRead, kCreate, kWrite, kCloseWrite, kRename, kReplace, kLink, kRemove, kSync, kList
  };

  explicit MemoryFileSystem(std::string current_directory = "/work");

  void AddFile(const std::string& path, std::string content);
  void AddDirectory(const std::string& path);
  /// Appends to a file as a stream writes it (the path is absolute).
  void Append(const std::string& absolute_path, std::string_view data) {
    files_[absolute_path].append(data);
    Changed(absolute_path);
  }
  /// The content of a file, or nothing when it does not exist.
  std::optional<std::string> Content(const std::string& path) const;
  const std::map<std::string, std::string>& Files() const { return files_; }
  /// True when the file exists and has been made executable.
  bool Executable(const std::string& path) const;

  /// Makes operations on the matching path fail with the fault code; the
  /// predicate sees the operation and the absolute path.
  using FailureRule = std::function<std::optional<std::uint16_t>(Operation, const std::string&)>;
  void SetFailureRule(FailureRule rule) { failure_rule_ = std::move(rule); }

  /// A directory whose names may not be listed, as one with mode 0333.
  void DenyListing(const std::string& directory) { unlistable_.insert(Absolute(directory)); }
  /// A file locked by another process, exclusively or shared.
  void LockElsewhere(const std::string& path) { locked_.insert(Absolute(path)); }
  void LockSharedElsewhere(const std::string& path) { shared_locked_.insert(Absolute(path)); }
  /// A device: written into where it is, never replaced; what it gets is
  /// kept as its content.
  void AddDevice(const std::string& path);
  /// A file or folder the user may not write.
  void DenyWriting(const std::string& path) { read_only_.insert(Absolute(path)); }
  /// As a file system without hard links (FAT, some network shares).
  void DenyLinks() { links_ = false; }
  /// As a process started with its standard output closed.
  void CloseStandardOutput() { standard_output_ = false; }
  /// Changes a file as an editor saving it would, between two steps of a job.
  void Touch(const std::string& path, std::string content);

  std::unique_ptr<InputStream> OpenRead(const std::string& path) override;
  std::unique_ptr<OutputStream> Create(const std::string& path) override;
  NewFile CreateNew(const std::string& path, std::optional<std::uint32_t> mode) override;
  bool RemoveLeftover(const std::string& path) override;
  std::unique_ptr<OutputStream> OpenExisting(const std::string& path, const FileIdentity& expected) override;
  std::unique_ptr<SpoolFile> Spool() override;
  bool HasStandardOutput() override { return standard_output_; }
  /// Kept as the file kStandardOutput.
  std::unique_ptr<OutputStream> StandardOutput() override;
  static constexpr const char* kStandardOutput = "/dev/stdout";
  OutputTarget Target(const std::string& path) override;
  EntryKind Kind(const std::string& path) override;
  EntryKind EntryKindAt(const std::string& path) override { return Kind(path); }
  std::optional<FileIdentity> Identity(const std::string& path) override;
  std::optional<FileIdentity> EntryIdentity(const std::string& path) override { return Identity(path); }
  std::optional<FileVersion> Version(const std::string& path) override;
  /// The permission bits a file was created with, where CreateNew was given them.
  std::optional<std::uint32_t> ModeOf(const std::string& path) const;
  std::optional<std::vector<std::string>> List(const std::string& directory) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Replace(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;
  void MakeExecutable(const std::string& path) override;
  /// A copy under the second name: these files have no identity but their path.
  bool Link(const std::string& from, const std::string& to) override;
  void SyncDirectory(const std::string& path) override;
  std::unique_ptr<FileLock> TryLock(const std::string& path, bool exclusive) override;
  std::string CurrentDirectory() override { return current_directory_; }
  std::string ResolvedPath(const std::string& path) override { return Absolute(path); }

  /// The absolute, normalised form of a path.
  std::string Absolute(const std::string& path) const;
  /// Throws the fault that the failure rule gives for the operation, if any.
  void Check(Operation operation, const std::string& absolute_path) const;
  /// The lock of a file of CreateNew ends: its file is no live run's any more.
  void Release(const std::string& absolute_path) { held_.erase(absolute_path); }

 private:
  void Move(const std::string& from, const std::string& to, Operation operation);
  void Changed(const std::string& absolute_path) { generations_[absolute_path] = ++clock_; }

  std::string current_directory_;
  std::map<std::string, std::string> files_;
  std::set<std::string> directories_;
  std::set<std::string> executables_;
  std::set<std::string> unlistable_;
  std::set<std::string> locked_;
  std::set<std::string> shared_locked_;
  std::set<std::string> held_;       // made by CreateNew, its lock still held
  std::set<std::string> devices_;
  std::set<std::string> read_only_;
  std::map<std::string, std::uint32_t> modes_;
  std::map<std::string, std::uint64_t> generations_;  // what a file's last change was
  std::uint64_t clock_ = 0;
  bool standard_output_ = true;
  bool links_ = true;
  FailureRule failure_rule_;
};

/// A console that records the screen and answers from a script: each entry
/// is a burst of keys, of which the last one counts.
class ScriptedConsole final : public Console {
 public:
  explicit ScriptedConsole(std::deque<std::string> bursts = {}) : bursts_(std::move(bursts)) {}

  void Write(std::string_view text) override;
  void WriteHostText(std::string_view text) override;
  void Flush() override {}
  void UseErrorStream() override { error_stream_ = true; }
  std::optional<char> ReadKeyBurst() override;
  void DiscardKeys() override {}
  void ShowAsUtf8(std::shared_ptr<const Utf8Codec> codec) override { codec_ = std::move(codec); }

  const std::string& Screen() const { return screen_; }
  bool OnErrorStream() const { return error_stream_; }
  std::size_t KeyWaits() const { return key_waits_; }

 private:
  std::deque<std::string> bursts_;
  std::string screen_;                      // code page 437, or UTF-8 once asked for
  std::shared_ptr<const Utf8Codec> codec_;
  std::size_t key_waits_ = 0;
  bool error_stream_ = false;
};

}  // namespace korvelt
