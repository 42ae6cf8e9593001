#include "driver/job_driver.h"

#include <new>
#include <optional>

#include "driver/completion.h"
#include "driver/fatal.h"
#include "driver/job.h"
#include "driver/lookup.h"
#include "music/scanner.h"
#include "platform/cp437.h"
#include "platform/paths.h"
#include "source/reader.h"
#include "music/text_mode.h"
#include "music/translator.h"

namespace korvelt {

std::string Job::HostNameWith(std::string_view extension) const {
  return HostStem + ExtensionLike(extension, HostExt, HostStem);
}

bool Job::HoldsSourceData(const std::string& name) const {
  const std::optional<FileIdentity> entry = Files.EntryIdentity(name);
  return entry && entry == SourceIdentity && AbsolutePath(Files, name) != SourceHostPath;
}

namespace {

void EchoCommandLine(Job& job) {
  std::string echo = " " + job.ProgramPath;
  // The echo and the scan stop at the first empty parameter.
  for (std::size_t i = 0; i < job.Parameters.size() && !job.Parameters[i].empty(); ++i) {
    const std::string& parameter = job.Parameters[i];
    echo += " " + parameter;
    if (i >= 1 && parameter.starts_with('!')) job.BatchFileName = parameter.substr(0, kMaxFileNameLength);
  }
  WriteNaming(job.Screen, "", echo, "\n");
}

void TakeNames(Job& job, const FoundSource& source) {
  job.SourcePath = source.Path;
  PathParts shown = SplitPath(source.Path);
  job.SourceDir = shown.Directory;
  job.SourceName = shown.Name;
  job.SourceExt = shown.Extension;
  job.SourceHostPath = source.HostPath;
  PathParts host = SplitPath(source.HostPath);
  job.SourceHostDir = host.Directory;
  job.HostStem = host.Name;
  job.HostExt = host.Extension;
  job.SourceIdentity = job.Files.Identity(source.HostPath);
  job.Report.LogName = job.SourceName + ".LOG";
}

/// The source as the reader takes it: code page 437 bytes.
std::unique_ptr<InputStream> Decoded(const Job& job, std::unique_ptr<InputStream> file) {
  if (!job.Codec) return file;
  return std::make_unique<Utf8DecodingStream>(std::move(file), job.Codec);
}

/// A file the job writes, in the source's encoding; `byte_order_mark` for
/// the translation of a source that began with one.
std::unique_ptr<OutputStream> Encoded(const Job& job, std::unique_ptr<OutputStream> file, bool byte_order_mark) {
  if (!job.Codec) return file;
  return std::make_unique<Utf8EncodingStream>(std::move(file), job.Codec,
                                              byte_order_mark && job.Codec->ByteOrderMark());
}

void OpenFiles(Job& job) {
  Console& screen = job.Screen;
  if (FindInDirectory(job.Files, "", job.HostNameWith(".TEO")) ||
      FindInDirectory(job.Files, job.SourceHostDir, job.HostNameWith(".TEO"))) {
    WriteNaming(screen, "Die Datei ", job.SourceName, ".TEO darf nicht existieren!\n");
    screen.Write("Bitte entfernen (oder umbenennen) und korvelt neu starten. ");
    StopRun(screen, 5);
  }
  // Only the names this job creates are ever written, replaced or removed;
  // a file whose name differs only in case is someone else's.
  job.OutputHostName = job.HostNameWith(".TEM");
  job.LogHostName = job.HostNameWith(".LOG");
  // A source named like its own translation or log would be overwritten by it.
  if (SameFile(job.Files, job.OutputHostName, job.SourceHostPath) ||
      SameFile(job.Files, job.LogHostName, job.SourceHostPath) || job.HoldsSourceData(job.HostNameWith(".TEX"))) {
    WriteNaming(screen, "Die Datei ", job.SourceName + job.SourceExt,
                " ist die Quelle und darf nicht überschrieben werden!\n"_cp);
    screen.Write("Bitte umbenennen und korvelt neu starten. ");
    StopRun(screen, 5);
  }
  if (job.Files.Kind(job.OutputHostName) == EntryKind::kFile) {
    WriteNaming(screen, "        (Alte Datei ", job.SourceName, ".TEM wird überschrieben.)\n"_cp);
  }
  job.Source.File.Open(Decoded(job, job.Files.OpenRead(job.SourceHostPath)));
  job.OutputFile.Open(Encoded(job, job.Files.Create(job.OutputHostName), true));
  job.CreatedOutput = job.Files.Identity(job.OutputHostName);
  job.Report.Log.Open(Encoded(job, job.Files.Create(job.LogHostName), false));

  job.OutputFile.Write(std::string(" %%% This is KORVELT Version ") + kVersion + ", transcribing " +
                       job.Written(job.SourceName) + "\n");
  job.Report.Log.Write(std::string("Errors occured during transcription of file: (by KORVELT Version ") + kVersion +
                    ").\n");
  job.Report.Log.Write("      (" + job.Written(job.SourcePath) + "\n");
}

[[noreturn]] void RunJob(Job& job) {
  job.Screen.Write(std::string("**********  This is KORVELT, version ") + kVersion + " **********\n");
  EchoCommandLine(job);
  TakeNames(job, FindSource(job));
  OpenFiles(job);
  BeginReading(job.Source);
  Translator t(job.Source, job.Report, job.OutputFile);
  try {
    // "!!" as the last characters of the source still opens a song, which the
    // music translator then closes.
    while (!t.In.EndOfSource || t.MusicOpen) {
      if (t.MusicOpen) {
        TranslateMusic(t);
      } else {
        CopyText(t);
      }
    }
  } catch (const JobAborted& abort) {
    ShowAbortReport(job.Report, abort);
    CompleteJob(job, abort.Reason);
  }
  CompleteJob(job, 0);
}

/// After a signal that ends the run: the translation goes while it still has
/// the name this run gave it (a half file is of no use, and after the
/// renaming there is nothing half left), and the log keeps what the screen
/// showed. Nothing that this run did not create is touched.
void ClearUpInterruptedJob(Job& job) {
  try {
    job.Report.Log.Close();
  } catch (const RunFault&) {
    // The run ends by the signal all the same; a full disk cannot be reported.
  }
  try {
    if (job.CreatedOutput && job.Files.Identity(job.OutputHostName) == job.CreatedOutput) {
      job.Files.Remove(job.OutputHostName);
    }
  } catch (const RunFault&) {
    // Left behind, as a kill would leave it.
  }
}

}  // namespace

int RunKorvelt(Host& host, const std::vector<std::string>& parameters, TextEncoding encoding) {
  int exit_code = kFaultExitCode;
  std::optional<Job> job;
  try {
    try {
      job.emplace(host, parameters);
      job->SourceEncoding = encoding;
      RunJob(*job);
    } catch (const RunEnded& end) {
      exit_code = end.ExitCode;
    } catch (const RunFault& fault) {
      ReportFault(host.Screen, fault.Code);
    } catch (const std::bad_alloc&) {
      ReportFault(host.Screen, kFaultOutOfMemory);
    }
  } catch (const RunInterrupted& interrupt) {
    if (job) ClearUpInterruptedJob(*job);
    exit_code = 128 + interrupt.Signal;
  }
  host.Screen.Flush();
  return exit_code;
}

}  // namespace korvelt
