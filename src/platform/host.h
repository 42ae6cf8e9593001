// The host services the program uses: files, the console with its keyboard,
// and the two ways a run ends. The translator reaches the host only through
// these interfaces, so that a whole job can also run in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvelt {

class Utf8Codec;

/// Run-time fault codes that the host layer raises (the numbers of the fault report).
enum FaultCode : std::uint16_t {
  kFaultFileNotFound = 2,
  kFaultPathNotFound = 3,
  kFaultTooManyFiles = 4,
  kFaultAccessDenied = 5,
  kFaultCannotCopy = 17,
  kFaultInternal = 88,
  kFaultReadPastEnd = 100,
  kFaultDiskFull = 101,
  kFaultInputOutput = 107,
  kFaultNameTooLong = 108,
  kFaultBrokenPipe = 109,
  kFaultReadOnlyFileSystem = 110,
  kFaultOutOfMemory = 203,
};

/// Thrown to end the run as a fault; the entry point reports it and exits with 222.
struct RunFault {
  std::uint16_t Code = 0;
  std::string Path;  // the file or folder concerned, as the job named it; empty for none
};

/// Ends the run as the internal consistency stop: a value that the
/// program's own logic excludes has turned up.
[[noreturn]] inline void InternalStop() { throw RunFault{kFaultInternal, {}}; }

/// Thrown where the job notices that a signal asked the run to end; the
/// entry point clears up and the process ends by that signal.
struct RunInterrupted {
  int Signal = 0;
};

/// A file opened for reading. Read failures throw RunFault.
class InputStream {
 public:
  virtual ~InputStream() = default;
  /// Reads up to `size` bytes into `buffer`; returns 0 at the end of the file.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  virtual void Close() = 0;
};

/// A file opened for writing. Write and close failures throw RunFault.
class OutputStream {
 public:
  virtual ~OutputStream() = default;
  virtual void Write(const char* data, std::size_t size) = 0;
  /// Writes what has been written through to the disk.
  virtual void Sync() = 0;
  virtual void Close() = 0;
};

/// What a path leads to, links followed: kFile is a regular file only;
/// kOther is anything else that exists (a FIFO, a device, a socket).
/// kLink only where the entry itself is asked for.
enum class EntryKind { kNone, kFile, kDirectory, kOther, kLink };

/// What makes a file the same file under any of its names and links.
struct FileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Node = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// A file's identity with what changes when it is written: two versions
/// differ after the file was replaced or written in place.
struct FileVersion {
  FileIdentity Identity;
  std::uint64_t Size = 0;
  std::int64_t ModifiedNanoseconds = 0;
  bool operator==(const FileVersion&) const = default;
};

/// Held for as long as it lives: an advisory lock on a file.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

/// A file without a name that holds data until it may be delivered, so
/// that memory stays flat however much it holds.
class SpoolFile : public OutputStream {
 public:
  /// Copies all that has been written to `out`.
  virtual void CopyTo(OutputStream& out) = 0;
};

/// Where the translation of build-system mode goes: the name the user gave,
/// links followed to the final name.
struct OutputTarget {
  std::string Path;        // the final name; the given one where it leads to a descriptor
  EntryKind Kind = EntryKind::kNone;  // what is there now
  bool Writable = false;   // the user may write it (and, for a file, its folder)
  std::uint32_t Mode = 0;  // the read, write and execute bits of an existing file
  bool StandardOutput = false;  // the name leads to the process's own standard output
  std::optional<FileIdentity> Identity;  // what is there now, for writing into it at the end
};

/// A file that CreateNew made: its stream, and the lock that marks it as a
/// live run's for as long as the lock lives, also after the stream is closed.
struct NewFile {
  std::unique_ptr<OutputStream> Stream;  // null when the name was taken
  std::unique_ptr<FileLock> Lock;
};

/// The file system, with host paths ("/" separated). Failures throw RunFault.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual std::unique_ptr<InputStream> OpenRead(const std::string& path) = 0;
  /// Creates the file new under `path`: a link or a regular file at that
  /// name is removed first, never followed or emptied; anything else there
  /// (a folder, a FIFO, a device) is refused (kFaultAccessDenied).
  virtual std::unique_ptr<OutputStream> Create(const std::string& path) = 0;
  /// Creates a file that does not exist yet, links not followed, with a
  /// lock on it; no stream when the name is taken. With `mode`, the file
  /// gets those permission bits whatever the umask.
  virtual NewFile CreateNew(const std::string& path, std::optional<std::uint32_t> mode) = 0;
  /// Removes a regular file that CreateNew made and whose lock is gone (its
  /// run was killed); false when it is held or is no such file.
  virtual bool RemoveLeftover(const std::string& path) = 0;
  /// Opens the file `expected` that a name led to (a device, a FIFO, a
  /// terminal) to write into it, at its end where it has one; refused
  /// (kFaultAccessDenied) when the name leads elsewhere now.
  virtual std::unique_ptr<OutputStream> OpenExisting(const std::string& path, const FileIdentity& expected) = 0;
  /// A file without a name in the temporary folder.
  virtual std::unique_ptr<SpoolFile> Spool() = 0;
  /// False when the process was started with its standard output closed.
  virtual bool HasStandardOutput() = 0;
  /// The process's standard output, as a stream of its own.
  virtual std::unique_ptr<OutputStream> StandardOutput() = 0;
  /// What the target of build-system mode is.
  virtual OutputTarget Target(const std::string& path) = 0;
  virtual EntryKind Kind(const std::string& path) = 0;
  /// What the directory entry itself is: a link is kLink, not followed.
  virtual EntryKind EntryKindAt(const std::string& path) = 0;
  /// The identity of the file a path leads to (links followed); nothing
  /// when there is none.
  virtual std::optional<FileIdentity> Identity(const std::string& path) = 0;
  /// The identity of the directory entry itself: a link is not followed.
  virtual std::optional<FileIdentity> EntryIdentity(const std::string& path) = 0;
  /// The version of the file a path leads to; nothing when there is none.
  virtual std::optional<FileVersion> Version(const std::string& path) = 0;
  /// The names in a directory; nothing when it may not be listed or does
  /// not exist. Other failures (memory, the device) throw RunFault.
  virtual std::optional<std::vector<std::string>> List(const std::string& directory) = 0;
  /// Renames; a target that exists already is refused (kFaultAccessDenied).
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  /// Renames over an existing target in one step, so that the target name
  /// always holds either the old or the new file.
  virtual void Replace(const std::string& from, const std::string& to) = 0;
  /// Gives a file a second name; a target that exists already is refused
  /// (kFaultAccessDenied). False where the file system has no such names.
  virtual bool Link(const std::string& from, const std::string& to) = 0;
  virtual void Remove(const std::string& path) = 0;
  /// Lets whoever may read a regular file also run it. A file system that
  /// keeps no such modes leaves the file as it is.
  virtual void MakeExecutable(const std::string& path) = 0;
  /// Writes a directory's entries through to the disk, where the directory
  /// can be opened for it.
  virtual void SyncDirectory(const std::string& path) = 0;
  /// Takes a lock on an existing file without waiting: an exclusive one, or
  /// one shared with other shared holders; nothing when it cannot be had.
  virtual std::unique_ptr<FileLock> TryLock(const std::string& path, bool exclusive) = 0;
  /// The absolute path of the current directory, without a trailing "/".
  virtual std::string CurrentDirectory() = 0;
  /// The absolute path of an existing file with every link resolved.
  virtual std::string ResolvedPath(const std::string& path) = 0;
};

/// The screen and the keyboard. Texts are code page 437 bytes.
class Console {
 public:
  virtual ~Console() = default;
  virtual void Write(std::string_view text) = 0;
  /// Writes text from the host (a path, a parameter, a variable) as the
  /// host spells it where the console can show that, else as Write does.
  virtual void WriteHostText(std::string_view text) = 0;
  virtual void Flush() = 0;
  /// From now on the screen goes where error messages go, leaving standard
  /// output to data. A console without such a stream writes on as before.
  virtual void UseErrorStream() {}
  /// Waits until a key is pressed, then reads the keys that came with it;
  /// returns the last one, or nothing when no key can come any more.
  virtual std::optional<char> ReadKeyBurst() = 0;
  /// Drops keys typed but not yet read.
  virtual void DiscardKeys() = 0;
  /// From now on shows every text in UTF-8, whatever the terminal, with the
  /// characters of a UTF-8 source for the codes `codec` lends them.
  virtual void ShowAsUtf8(std::shared_ptr<const Utf8Codec> codec) = 0;
};

/// Writes a message that names something of the host: `before`, the host
/// text, then `after`.
inline void WriteNaming(Console& screen, std::string_view before, std::string_view host_text,
                        std::string_view after) {
  screen.Write(before);
  screen.WriteHostText(host_text);
  screen.Write(after);
}

/// What one run gets from its host.
struct Host {
  FileSystem& Files;
  Console& Screen;
  std::string ProgramPath;               // parameter 0 of the echo line
  std::optional<std::string> TexInput;   // the search path variable, if set
};

}  // namespace korvelt
