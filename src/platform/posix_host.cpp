// Files, console and standard streams on POSIX: files the job makes are
// created new and never followed through links; the console reads keys raw.
#include "platform/posix_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "platform/utf8.h"

namespace korvelt {

std::uint16_t FaultFromErrno(int error, std::uint16_t fallback) {
  switch (error) {
    case ENOENT: return kFaultFileNotFound;
    case ENOTDIR: return kFaultPathNotFound;
    case EMFILE:
    case ENFILE: return kFaultTooManyFiles;
    case EACCES:
    case EPERM:
    case EEXIST:
    case EISDIR:
    case EBUSY:
    case ETXTBSY: return kFaultAccessDenied;
    case EXDEV: return kFaultCannotCopy;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kFaultDiskFull;
    case EIO: return kFaultInputOutput;
    case ENAMETOOLONG: return kFaultNameTooLong;
    case EPIPE: return kFaultBrokenPipe;
    case EROFS: return kFaultReadOnlyFileSystem;
    case ENOMEM: return kFaultOutOfMemory;
    default: return fallback;
  }
}

namespace {

[[noreturn]] void Fail(std::uint16_t fallback, const std::string& path) {
  throw RunFault{FaultFromErrno(errno, fallback), path};
}

/// The reader of a pipe has gone: the run ends quietly, as by SIGPIPE.
[[noreturn]] void EndForBrokenPipe() {
  NoteBrokenPipe();
  throw RunInterrupted{SIGPIPE};
}

/// Writes a descriptor's data through to the disk. A file system that
/// cannot do so for this kind of file is no fault of the job.
bool Synced(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP; }

/// Opened without waiting so that a FIFO cannot block the run, the
/// descriptor then reads and writes as any other.
void StopNonBlocking(int fd, const std::string& path) {
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) Fail(kFaultAccessDenied, path);
}

FileIdentity IdentityOf(const struct stat& info) {
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

/// True when the name still leads to the file open on `fd`, not through a link.
bool NameHolds(const std::string& path, int fd) {
  struct stat named {};
  struct stat open {};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && IdentityOf(named) == IdentityOf(open);
}

class PosixInputStream final : public InputStream {
 public:
  PosixInputStream(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixInputStream() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixInputStream(const PosixInputStream&) = delete;
  PosixInputStream& operator=(const PosixInputStream&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) Fail(kFaultReadPastEnd, path_);
    }
  }
  void Close() override {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) Fail(kFaultReadPastEnd, path_);
  }

 private:
  int fd_;
  std::string path_;
};

/// Writes all of `data`; a full disk, or any other failure, is a fault.
void WriteFully(int fd, const char* data, std::size_t size, const std::string& path) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) EndForBrokenPipe();
      Fail(kFaultDiskFull, path);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

class PosixOutputStream final : public OutputStream {
 public:
  PosixOutputStream(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixOutputStream() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixOutputStream(const PosixOutputStream&) = delete;
  PosixOutputStream& operator=(const PosixOutputStream&) = delete;

  void Sync() override {
    if (!Synced(fd_)) Fail(kFaultDiskFull, path_);
  }
  void Write(const char* data, std::size_t size) override { WriteFully(fd_, data, size, path_); }
  void Close() override {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) Fail(kFaultDiskFull, path_);
  }

 private:
  int fd_;
  std::string path_;
};

class PosixFileLock final : public FileLock {
 public:
  explicit PosixFileLock(int fd) : fd_(fd) {}
  ~PosixFileLock() override { ::close(fd_); }  // the last descriptor of the file releases the lock
  PosixFileLock(const PosixFileLock&) = delete;
  PosixFileLock& operator=(const PosixFileLock&) = delete;

 private:
  int fd_;
};

class PosixSpoolFile final : public SpoolFile {
 public:
  PosixSpoolFile(int fd, std::string folder) : fd_(fd), folder_(std::move(folder)) {}
  ~PosixSpoolFile() override { ::close(fd_); }
  PosixSpoolFile(const PosixSpoolFile&) = delete;
  PosixSpoolFile& operator=(const PosixSpoolFile&) = delete;

  void Write(const char* data, std::size_t size) override {
    WriteFully(fd_, data, size, folder_);
    size_ += size;
  }
  void Sync() override {}
  void Close() override {}
  void CopyTo(OutputStream& out) override {
    std::vector<char> block(std::size_t{1} << 16);
    for (std::uint64_t at = 0; at < size_;) {
      const ssize_t n = ::pread(fd_, block.data(), block.size(), static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Fail(kFaultReadPastEnd, folder_);
      out.Write(block.data(), static_cast<std::size_t>(n));
      at += static_cast<std::uint64_t>(n);
    }
  }

 private:
  int fd_;
  std::string folder_;  // where it is held, for a fault report
  std::uint64_t size_ = 0;
};

}  // namespace

std::unique_ptr<InputStream> PosixFileSystem::OpenRead(const std::string& path) {
  // Opened without waiting, so that a FIFO put in place of a file cannot
  // block the run; only a regular file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) Fail(kFaultFileNotFound, path);
  auto stream = std::make_unique<PosixInputStream>(fd, path);
  struct stat info {};
  if (::fstat(fd, &info) != 0) Fail(kFaultFileNotFound, path);
  if (!S_ISREG(info.st_mode)) throw RunFault{kFaultAccessDenied, path};
  StopNonBlocking(fd, path);
  return stream;
}

std::unique_ptr<OutputStream> PosixFileSystem::Create(const std::string& path) {
  // A link or an old file at the name goes; what it led to is never
  // written. Another run may put a file there between the two steps.
  constexpr int kTries = 8;
  for (int i = 0; i < kTries; ++i) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
      if (!S_ISLNK(info.st_mode) && !S_ISREG(info.st_mode)) throw RunFault{kFaultAccessDenied, path};
      if (::unlink(path.c_str()) != 0 && errno != ENOENT) Fail(kFaultAccessDenied, path);
    } else if (errno != ENOENT) {
      Fail(kFaultAccessDenied, path);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return std::make_unique<PosixOutputStream>(fd, path);
    if (errno != EEXIST) Fail(kFaultAccessDenied, path);
  }
  throw RunFault{kFaultAccessDenied, path};
}

NewFile PosixFileSystem::CreateNew(const std::string& path, std::optional<std::uint32_t> mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return {};
    Fail(kFaultAccessDenied, path);
  }
  NewFile made{std::make_unique<PosixOutputStream>(fd, path), nullptr};
  // A file system that keeps no modes leaves the file as it is made.
  if (mode) static_cast<void>(::fchmod(fd, static_cast<mode_t>(*mode)));
  // The lock marks the file as a live run's, on a descriptor of its own so
  // that it outlasts the stream. A run that clears up leftovers may have
  // locked it first and is about to remove the name: another name then.
  const int lock_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (lock_fd < 0) Fail(kFaultTooManyFiles, path);
  made.Lock = std::make_unique<PosixFileLock>(lock_fd);
  while (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return {};
    break;  // a file system without locks
  }
  if (!NameHolds(path, fd)) return {};
  return made;
}

bool PosixFileSystem::RemoveLeftover(const std::string& path) {
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool removed = false;
  // Held by nobody: the run that made it has ended without removing it.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      NameHolds(path, fd)) {
    removed = ::unlink(path.c_str()) == 0;
  }
  ::close(fd);
  return removed;
}

std::unique_ptr<OutputStream> PosixFileSystem::OpenExisting(const std::string& path, const FileIdentity& expected) {
  // A FIFO waits here for its reader, as it does for any program writing it.
  for (;;) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      auto stream = std::make_unique<PosixOutputStream>(fd, path);
      // What the name leads to may have been swapped since the start.
      struct stat info {};
      if (::fstat(fd, &info) != 0 || IdentityOf(info) != expected) throw RunFault{kFaultAccessDenied, path};
      return stream;
    }
    if (errno != EINTR) Fail(kFaultAccessDenied, path);
    ThrowIfInterrupted();
  }
}

std::unique_ptr<SpoolFile> PosixFileSystem::Spool() {
  // The temporary folder the user named, else the usual one, else here.
  const char* variable = std::getenv("TMPDIR");
  std::vector<std::string> folders;
  if (variable != nullptr && *variable != '\0') folders.emplace_back(variable);
  folders.emplace_back("/tmp");
  folders.emplace_back(".");
  for (const std::string& folder : folders) {
    int fd = ::open(folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
    if (fd < 0) {
      // A file system without unnamed files: a named one, unnamed at once.
      std::string name = JoinPath(folder, "korvelt-XXXXXX");
      fd = ::mkostemp(name.data(), O_CLOEXEC);
      if (fd >= 0) ::unlink(name.c_str());
    }
    if (fd >= 0) return std::make_unique<PosixSpoolFile>(fd, folder);
  }
  Fail(kFaultAccessDenied, folders.front());
}

bool PosixFileSystem::HasStandardOutput() { return standard_output_; }

std::unique_ptr<OutputStream> PosixFileSystem::StandardOutput() {
  // A stream of its own, so that closing it checks the writes without
  // closing the process's descriptor.
  const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) Fail(kFaultTooManyFiles, "-");
  return std::make_unique<PosixOutputStream>(fd, "-");
}

namespace {

EntryKind KindOf(const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return EntryKind::kLink;
  if (S_ISDIR(info.st_mode)) return EntryKind::kDirectory;
  return S_ISREG(info.st_mode) ? EntryKind::kFile : EntryKind::kOther;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// A name of a process's descriptor (/proc/self/fd/N, /dev/fd/N), which
/// leads to what the descriptor is, not to a file that could be replaced.
bool NamesDescriptor(std::string_view path) {
  if (path.starts_with("/dev/fd/")) return AllDigits(path.substr(8));
  if (!path.starts_with("/proc/")) return false;
  path.remove_prefix(6);
  const std::size_t slash = path.find('/');
  if (slash == std::string_view::npos) return false;
  const std::string_view process = path.substr(0, slash);
  path.remove_prefix(slash);
  return (process == "self" || process == "thread-self" || AllDigits(process)) && path.starts_with("/fd/") &&
         AllDigits(path.substr(4));
}

/// True when the name leads to what this process's standard output is.
bool IsStandardOutput(const std::string& path) {
  struct stat named {};
  struct stat output {};
  return ::stat(path.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 &&
         IdentityOf(named) == IdentityOf(output);
}

}  // namespace

OutputTarget PosixFileSystem::Target(const std::string& path) {
  OutputTarget target;
  std::string name = path;
  // Links are followed by hand, so that a link to a name not yet taken
  // leads to that name and a descriptor's name is never resolved further.
  constexpr int kMostLinks = 40;
  for (int hops = 0;; ++hops) {
    if (NamesDescriptor(name)) {
      target.Path = name;
      target.Kind = EntryKind::kOther;
      target.Writable = ::access(name.c_str(), W_OK) == 0;
      target.StandardOutput = IsStandardOutput(name);
      target.Identity = Identity(name);
      return target;
    }
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0) {
      if (errno != ENOENT) return target;  // not writable
      break;
    }
    if (!S_ISLNK(info.st_mode)) {
      target.Kind = KindOf(info);
      target.Mode = static_cast<std::uint32_t>(info.st_mode & 0777);
      break;
    }
    if (hops == kMostLinks) return target;
    std::string text(PATH_MAX, '\0');
    const ssize_t n = ::readlink(name.c_str(), text.data(), text.size());
    if (n <= 0) return target;
    text.resize(static_cast<std::size_t>(n));
    name = text.starts_with('/') ? text : JoinPath(DirectoryPart(name), text);
  }
  target.Path = name;
  target.Identity = Identity(name);
  const std::string folder = DirectoryPart(name);
  const bool folder_writable = ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
  switch (target.Kind) {
    case EntryKind::kNone: target.Writable = folder_writable; break;
    case EntryKind::kFile: target.Writable = folder_writable && ::access(name.c_str(), W_OK) == 0; break;
    case EntryKind::kOther: target.Writable = ::access(name.c_str(), W_OK) == 0; break;
    default: break;
  }
  return target;
}

EntryKind PosixFileSystem::Kind(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return EntryKind::kNone;
  return KindOf(info);
}

EntryKind PosixFileSystem::EntryKindAt(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return EntryKind::kNone;
  return KindOf(info);
}

std::optional<FileIdentity> PosixFileSystem::Identity(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return IdentityOf(info);
}

std::optional<FileIdentity> PosixFileSystem::EntryIdentity(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return IdentityOf(info);
}

std::optional<FileVersion> PosixFileSystem::Version(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  constexpr std::int64_t kNanoseconds = 1000000000;
  return FileVersion{IdentityOf(info), static_cast<std::uint64_t>(info.st_size),
                     static_cast<std::int64_t>(info.st_mtim.tv_sec) * kNanoseconds + info.st_mtim.tv_nsec};
}

std::optional<std::vector<std::string>> PosixFileSystem::List(const std::string& directory) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) {
    // A folder that is missing or may not be read just has no names to
    // offer; running out of memory or handles is a fault of its own.
    if (errno == EACCES || errno == EPERM || errno == ENOENT || errno == ENOTDIR || errno == ELOOP ||
        errno == ENAMETOOLONG) {
      return std::nullopt;
    }
    Fail(kFaultPathNotFound, directory);
  }
  std::vector<std::string> names;
  try {
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
      names.emplace_back(entry->d_name);
    }
  } catch (...) {
    ::closedir(dir);
    throw;
  }
  const int error = errno;
  ::closedir(dir);
  if (error != 0) {
    errno = error;
    Fail(kFaultPathNotFound, directory);
  }
  return names;
}

namespace {

/// The name a failed rename or link concerns: the one that is missing, or
/// else the one it was to make.
[[noreturn]] void FailMoving(const std::string& from, const std::string& to) {
  Fail(kFaultAccessDenied, errno == ENOENT ? from : to);
}

}  // namespace

void PosixFileSystem::Rename(const std::string& from, const std::string& to) {
#ifdef SYS_renameat2
  // Refuse an existing target atomically where the kernel can.
  constexpr unsigned kNoReplace = 1;
  if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), kNoReplace) == 0) {
    return;
  }
  if (errno != ENOSYS && errno != EINVAL) FailMoving(from, to);
#endif
  if (Kind(to) != EntryKind::kNone) throw RunFault{kFaultAccessDenied, to};
  if (::rename(from.c_str(), to.c_str()) != 0) FailMoving(from, to);
}

void PosixFileSystem::Replace(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) FailMoving(from, to);
}

void PosixFileSystem::Remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) Fail(kFaultAccessDenied, path);
}

void PosixFileSystem::MakeExecutable(const std::string& path) {
  struct stat info {};
  // A link put at the name is not followed to a file the job did not make.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  const mode_t readable = info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
  // The read bits copied onto the execute bits: under the usual umasks a new
  // file thus gets 0777 minus the umask, as a linker's output does. A FAT
  // file system refuses; the file then still runs through "sh NAME".
  static_cast<void>(::chmod(path.c_str(), (info.st_mode & 07777) | (readable >> 2)));
}

bool PosixFileSystem::Link(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) return true;
  if (errno == EPERM || errno == EXDEV || errno == ENOTSUP || errno == EMLINK || errno == ENOSYS) return false;
  FailMoving(from, to);
}

void PosixFileSystem::SyncDirectory(const std::string& path) {
  // A folder that may not be read cannot be opened to be synced; its entries
  // reach the disk in the file system's own time.
  const std::string folder = path.empty() ? "." : path;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  const bool synced = Synced(fd);
  const int error = errno;
  ::close(fd);
  if (!synced) {
    errno = error;
    Fail(kFaultInputOutput, folder);
  }
}

std::unique_ptr<FileLock> PosixFileSystem::TryLock(const std::string& path, bool exclusive) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) Fail(kFaultFileNotFound, path);
  auto lock = std::make_unique<PosixFileLock>(fd);
  while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return nullptr;
    break;  // a file system without locks: the run goes on unguarded
  }
  return lock;
}

std::string PosixFileSystem::CurrentDirectory() {
  std::string path(PATH_MAX, '\0');
  if (::getcwd(path.data(), path.size()) == nullptr) Fail(kFaultPathNotFound, ".");
  path.resize(std::strlen(path.c_str()));
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string PosixFileSystem::ResolvedPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) Fail(kFaultFileNotFound, path);
  std::string result(resolved);
  std::free(resolved);  // NOLINT(cppcoreguidelines-no-malloc): realpath allocates with malloc
  return result;
}

namespace {

/// Puts the terminal into non-canonical, no-echo mode for its lifetime.
class RawTerminal {
 public:
  RawTerminal() {
    struct termios own {};
    if (::tcgetattr(STDIN_FILENO, &own) != 0) return;
    struct termios raw = own;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    EnterKeyMode(own, raw);
    active_ = true;
  }
  ~RawTerminal() {
    if (active_) LeaveKeyMode();
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  bool active_ = false;
};

bool KeyWaiting(int timeout_ms) { return WaitForInput(STDIN_FILENO, timeout_ms); }

/// Reads one byte; nothing at the end of the input.
std::optional<char> ReadByte() {
  char c = 0;
  for (;;) {
    WaitForInput(STDIN_FILENO, -1);
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return std::nullopt;
  }
}

bool LocaleIsUtf8() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  const char* codeset = ::nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  std::setlocale(LC_CTYPE, "C");  // nothing else of the program depends on the locale
  return utf8;
}

// Keys of one burst (a function key's sequence, or keys typed together)
// arrive within this time of each other.
constexpr int kBurstMilliseconds = 15;

}  // namespace

namespace {

// The console of the run, for the report of a failed allocation, which
// may come where no exception can be raised any more.
PosixConsole* g_console = nullptr;
bool g_console_utf8 = false;
int g_console_fd = STDOUT_FILENO;

void WriteAll(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(g_console_fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

[[noreturn]] void ReportOutOfMemory() {
  // Any other exception that reaches here is a fault of the program itself,
  // which must show as the crash it is.
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
    } catch (...) {
      std::abort();
    }
  }
  RestoreTerminalMode();
  if (g_console != nullptr) g_console->Flush();
  // The report as ReportFault shows it, in UTF-8 or code page 437 bytes.
  WriteAll(g_console_utf8 ? "\n!!! Programmabbruch: Heap-\xC3\x9C" "berlauf !!! "
                          : "\n!!! Programmabbruch: Heap-Überlauf !!! "_cp);
  // Wait for a key as every fault report does, without the key reader,
  // which might need memory: one line, or one key in line mode.
  char c = 0;
  while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
  }
  WriteAll(g_console_utf8 ? "\xE2\x96\xA0\n" : "\xFE\n");
  ::_exit(222);
}

}  // namespace

void InstallOutOfMemoryReport() {
  // A failed allocation reaches std::terminate when even the exception for
  // it cannot be made, or before the job's own handling is in place.
  std::set_terminate(ReportOutOfMemory);
}

PosixConsole::PosixConsole() : utf8_(LocaleIsUtf8()), terminal_(::isatty(STDIN_FILENO) == 1) {
  g_console = this;
  g_console_utf8 = utf8_;
}

PosixConsole::~PosixConsole() {
  Flush();
  g_console = nullptr;
}

void PosixConsole::Write(std::string_view text) {
  if (codec_ != nullptr) {
    codec_->AppendAsUtf8(text, pending_, true);
  } else if (utf8_) {
    AppendCp437AsUtf8(text, pending_);
  } else {
    pending_.append(text);
  }
  FlushWhenFull();
}

void PosixConsole::FlushWhenFull() {
  if (pending_.size() > kPendingLimit) Flush();
}

namespace {

/// True when the screen can take some more text within a short while: a
/// write of up to PIPE_BUF bytes then does not block.
bool ScreenTakesMore(int screen_fd) {
  constexpr int kPatienceMilliseconds = 200;
  struct pollfd fd {screen_fd, POLLOUT, 0};
  int ready = 0;
  do {
    ready = ::poll(&fd, 1, kPatienceMilliseconds);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (fd.revents & POLLOUT) != 0;
}

}  // namespace

void PosixConsole::WriteHostText(std::string_view text) {
  if ((utf8_ || codec_ != nullptr) && IsUtf8BeyondAscii(text)) {
    pending_.append(text);
    FlushWhenFull();
  } else {
    Write(text);
  }
}

void PosixConsole::ShowAsUtf8(std::shared_ptr<const Utf8Codec> codec) {
  codec_ = std::move(codec);
  g_console_utf8 = true;
}

void PosixConsole::Flush() {
  std::size_t done = 0;
  while (done < pending_.size()) {
    std::size_t size = pending_.size() - done;
    if (PendingInterrupt() != 0) {
      // The run is ending by a signal: the screen gets what it takes without
      // keeping the run waiting for a reader that does not read.
      if (!ScreenTakesMore(screen_fd_)) break;
      size = std::min<std::size_t>(size, PIPE_BUF);
    }
    const ssize_t n = ::write(screen_fd_, pending_.data() + done, size);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EPIPE) {
      // Whoever read the screen has gone: the run ends quietly, as by SIGPIPE.
      NoteBrokenPipe();
      break;
    } else if (n == 0 || errno != EINTR) {
      break;  // a closed screen does not stop the job
    }
  }
  pending_.clear();
}

void PosixConsole::UseErrorStream() {
  Flush();
  screen_fd_ = STDERR_FILENO;
  g_console_fd = STDERR_FILENO;
}

std::optional<char> PosixConsole::ReadKeyBurst() {
  Flush();
  if (input_ended_) return std::nullopt;
  return terminal_ ? ReadTerminalBurst() : ReadLineKey();
}

std::optional<char> PosixConsole::ReadTerminalBurst() {
  RawTerminal raw;
  std::optional<char> key = ReadByte();
  if (!key) {
    input_ended_ = true;
    return std::nullopt;
  }
  while (KeyWaiting(kBurstMilliseconds)) {
    const std::optional<char> next = ReadByte();
    if (!next) break;
    key = next;
  }
  return key;
}

std::optional<char> PosixConsole::ReadLineKey() {
  std::optional<char> last;
  for (;;) {
    const std::optional<char> c = ReadByte();
    if (!c) {
      input_ended_ = true;
      return last;  // an unfinished last line still counts
    }
    if (*c == '\n') return last.value_or('\r');  // an empty line is the Enter key
    if (*c != '\r') last = c;
  }
}

void PosixConsole::DiscardKeys() {
  // From a pipe every line is a planned answer; only a terminal has stray keys.
  if (!terminal_) return;
  Flush();
  RawTerminal raw;
  while (KeyWaiting(0)) {
    if (!ReadByte()) break;
  }
}

ClosedStreams OpenClosedStandardStreams() {
  ClosedStreams closed;
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) closed.Output = true;
    // The lower descriptors are open by now, so open normally returns this one.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
  return closed;
}

std::string ProgramPathOfProcess(const char* argv0) {
  std::string path(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n > 0) {
    path.resize(static_cast<std::size_t>(n));
    return path;
  }
  return argv0 != nullptr ? argv0 : "";
}

}  // namespace korvelt
