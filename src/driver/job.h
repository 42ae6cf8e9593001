// The state of one job: the command line, the names and the files. One
// object per run, passed by reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/options.h"
#include "platform/buffered_io.h"
#include "platform/host.h"
#include "platform/utf8.h"
#include "source/diagnostics.h"
#include "source/reader.h"

namespace korvelt {

/// File names and parameters hold at most this many characters.
inline constexpr std::size_t kMaxFileNameLength = 79;

struct Job {
  Job(Host& host, std::vector<std::string> parameters)
      : Files(host.Files), Screen(host.Screen), ProgramPath(host.ProgramPath),
        TexInput(host.TexInput), Parameters(std::move(parameters)) {}

  FileSystem& Files;
  Console& Screen;
  std::string ProgramPath;               // parameter 0
  std::optional<std::string> TexInput;   // the search path, if set
  std::vector<std::string> Parameters;   // parameters 1, 2, ... of the command line
  Options Settings;                      // the options before the source name

  std::string BatchFileName;   // the batch-file parameter with its "!"; empty for none
  std::shared_ptr<const Utf8Codec> Codec;               // set when the source is read as UTF-8

  // Shown and written forms: from the absolute path, letters a..z upper case.
  std::string SourcePath;      // the whole path
  std::string SourceDir;       // its directory, ending in "/"
  std::string SourceName;      // its name without extension
  std::string SourceExt;       // its extension with the dot

  // Host forms, as the files are named on disk.
  std::string SourceHostPath;  // the path the source is opened by
  std::string SourceHostDir;   // its directory, ending in "/"
  std::string HostStem;        // the source's name without extension, as on disk
  std::string HostExt;         // the source's extension, as on disk
  std::string OutputHostName;  // the translation in the current directory
  std::string LogHostName;     // the log in the current directory
  std::optional<FileIdentity> SourceIdentity;  // the source's data, under whatever name it has
  std::optional<FileVersion> SourceVersion;    // the source as the run first read it
  std::optional<FileIdentity> CreatedOutput;   // the translation this run created, while it has its name
  std::optional<FileIdentity> CreatedLog;      // the log this run created, while it has its name

  OutputTarget Target;                 // with "-output=FILE": where FILE leads
  std::unique_ptr<FileLock> OutputLock;  // marks the file beside FILE as a live run's
  std::unique_ptr<SpoolFile> Spool;    // the translation until it goes to a stream that cannot be replaced

  std::unique_ptr<FileLock> SourceLock;  // held for the whole job
  Reader Source{Screen};                 // the source file and the window on it
  Diagnostics Report{Screen, Source};    // the log and the question modes
  TextWriter OutputFile;                 // the translation

  /// A host name in the current directory for the stem and an extension
  /// such as ".TEM", in the case of the source's extension.
  std::string HostNameWith(std::string_view extension) const;

  /// Build-system mode: the translation replaces a file named on the
  /// command line, and nothing is renamed.
  bool WritesToTarget() const { return Settings.Output.has_value(); }
  /// Build-system mode onto standard output: "-", or a name that leads there.
  bool WritesToStandardOutput() const {
    return WritesToTarget() && (*Settings.Output == "-" || Target.StandardOutput);
  }
  /// Build-system mode with a target that is written into, not replaced:
  /// standard output, a device, a FIFO.
  bool WritesIntoStream() const {
    return WritesToStandardOutput() || (WritesToTarget() && Target.Kind == EntryKind::kOther);
  }

  /// A host text (a name, a path) as the translation and the log take it.
  std::string Written(const std::string& host_text) const { return Codec ? Codec->FromHost(host_text) : host_text; }

  /// True when the entry `name` is another name of the source's data (a
  /// hard link to it), which must never be replaced by the translation.
  bool HoldsSourceData(const std::string& name) const;
};

}  // namespace korvelt
