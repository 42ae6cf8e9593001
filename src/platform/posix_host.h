// The host services of a POSIX system.
#pragma once

#include <string>

#include "platform/host.h"

namespace korvelt {

/// Maps an errno value of a failed file operation to a fault code.
std::uint16_t FaultFromErrno(int error, std::uint16_t fallback);

class PosixFileSystem final : public FileSystem {
 public:
  /// `standard_output`: false when the process was started with it closed.
  explicit PosixFileSystem(bool standard_output = true) : standard_output_(standard_output) {}

  std::unique_ptr<InputStream> OpenRead(const std::string& path) override;
  std::unique_ptr<OutputStream> Create(const std::string& path) override;
  NewFile CreateNew(const std::string& path, std::optional<std::uint32_t> mode) override;
  bool RemoveLeftover(const std::string& path) override;
  std::unique_ptr<OutputStream> OpenExisting(const std::string& path, const FileIdentity& expected) override;
  std::unique_ptr<SpoolFile> Spool() override;
  bool HasStandardOutput() override;
  std::unique_ptr<OutputStream> StandardOutput() override;
  OutputTarget Target(const std::string& path) override;
  EntryKind Kind(const std::string& path) override;
  EntryKind EntryKindAt(const std::string& path) override;
  std::optional<FileIdentity> Identity(const std::string& path) override;
  std::optional<FileIdentity> EntryIdentity(const std::string& path) override;
  std::optional<FileVersion> Version(const std::string& path) override;
  std::optional<std::vector<std::string>> List(const std::string& directory) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Replace(const std::string& from, const std::string& to) override;
  bool Link(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;
  void MakeExecutable(const std::string& path) override;
  void SyncDirectory(const std::string& path) override;
  std::unique_ptr<FileLock> TryLock(const std::string& path, bool exclusive) override;
  std::string CurrentDirectory() override;
  std::string ResolvedPath(const std::string& path) override;

 private:
  bool standard_output_;
};

/// Standard output as the screen and standard input as the keyboard.
/// On a terminal the keys are read one by one without echo; from a pipe or
/// file each wait for a key takes one line, whose last character is the key.
class PosixConsole final : public Console {
 public:
  PosixConsole();
  ~PosixConsole() override;
  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  void Write(std::string_view text) override;
  void WriteHostText(std::string_view text) override;
  void Flush() override;
  void UseErrorStream() override;
  std::optional<char> ReadKeyBurst() override;
  void DiscardKeys() override;
  void ShowAsUtf8(std::shared_ptr<const Utf8Codec> codec) override;

 private:
  static constexpr std::size_t kPendingLimit = 1 << 14;  // screen bytes held before they are written

  void FlushWhenFull();
  std::optional<char> ReadTerminalBurst();
  std::optional<char> ReadLineKey();

  bool utf8_ = false;      // the locale's character set is UTF-8
  std::shared_ptr<const Utf8Codec> codec_;  // set when the source is read as UTF-8
  bool terminal_ = false;  // standard input is a terminal
  bool input_ended_ = false;
  int screen_fd_ = 1;      // standard output, or standard error when that is the screen
  std::string pending_;    // screen text not yet written
};

/// Makes an allocation that fails beyond the reach of the program's own
/// handling end with the heap-overflow report and exit code 222.
void InstallOutOfMemoryReport();

/// Which standard streams the process was started without.
struct ClosedStreams {
  bool Output = false;
};

/// Opens /dev/null on each of the standard descriptors 0, 1 and 2 that is
/// closed, so that no file the job opens takes the place of the keyboard or
/// the screen. Called before anything else opens a file.
ClosedStreams OpenClosedStandardStreams();

/// The process's own host: its file system, console, program path and TEXINPUT.
std::string ProgramPathOfProcess(const char* argv0);

}  // namespace korvelt
