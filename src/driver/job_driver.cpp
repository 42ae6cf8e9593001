// The job from the banner to the exit code: the command line, the names
// and files of either mode, the main loop, and clearing up after a signal.
#include "driver/job_driver.h"

#include <new>
#include <optional>

#include "driver/aside.h"
#include "driver/completion.h"
#include "driver/fatal.h"
#include "driver/job.h"
#include "driver/lookup.h"
#include "driver/options.h"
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
    if (i > job.Settings.NameIndex && parameter.starts_with('!')) job.BatchFileName = parameter.substr(0, kMaxFileNameLength);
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
  if (job.Settings.FileLineError) job.Report.FileLinePath = source.Named;
}

/// The interaction the command line asked for, from the start of the run.
void TakeInteraction(Job& job) {
  const Interaction mode = job.Settings.Mode;
  job.Report.RunBatchMode = mode == Interaction::kBatch;
  job.Report.RunNoQuestions = mode != Interaction::kErrorStop;
  job.Report.HaltOnError = job.Settings.HaltOnError;
  ResetQuestionModes(job.Report);
}

[[noreturn]] void RefuseToOverwriteSource(Job& job) {
  WriteNaming(job.Screen, "Die Datei ", job.SourceName + job.SourceExt,
              " ist die Quelle und darf nicht überschrieben werden!\n"_cp);
  job.Screen.Write("Bitte umbenennen und korvelt neu starten. ");
  StopRun(job.Screen, 5);
}

/// The names of the normal mode: the translation and the log beside each
/// other in the current directory, the source to become the backup.
void TakeRenamingNames(Job& job) {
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
    RefuseToOverwriteSource(job);
  }
  if (job.Files.Kind(job.OutputHostName) == EntryKind::kFile) {
    WriteNaming(screen, "        (Alte Datei ", job.SourceName, ".TEM wird überschrieben.)\n"_cp);
  }
}

/// Build-system mode with "-": a closed standard output would lose the
/// translation, where a normal run would have renamed.
void RequireStandardOutput(Job& job) {
  if (job.Files.HasStandardOutput()) return;
  job.Screen.Write("Die Standardausgabe ist geschlossen; die Übersetzung kann dort nicht ankommen!\n"_cp);
  job.Screen.Write("Bitte die Ausgabe umleiten oder -output=DATEI angeben und korvelt neu starten. ");
  StopRun(job.Screen, 5);
}

/// The names of build-system mode. The log of a target that is replaced is
/// the target's name with ".klog", which no TeX run writes and no other
/// target shares; standard output, a device and a FIFO have no place beside
/// them, so their log is the source's name with ".klog", in the current
/// directory.
void TakeTargetNames(Job& job) {
  const std::string& target = *job.Settings.Output;
  Console& screen = job.Screen;
  const auto log_beside = [&job](const std::string& name) {
    job.LogHostName = name + ".klog";
    job.Report.LogName = job.LogHostName;
  };
  if (job.WritesToStandardOutput()) {
    RequireStandardOutput(job);
    log_beside(job.HostStem + job.HostExt);
  } else {
    if (SplitPath(target).Name.empty() || job.Target.Kind == EntryKind::kDirectory) {
      WriteNaming(screen, "Die Ausgabedatei ", target, " kann die Übersetzung nicht aufnehmen!\n"_cp);
      screen.Write("Bitte einen anderen Namen wählen und korvelt neu starten. "_cp);
      StopRun(screen, 5);
    }
    if (!job.Target.Writable) {
      WriteNaming(screen, "Die Ausgabedatei ", target, " darf nicht geschrieben werden!\n");
      screen.Write("Bitte die Rechte prüfen oder einen anderen Namen wählen und korvelt neu starten. "_cp);
      StopRun(screen, 5);
    }
    log_beside(job.Target.Kind == EntryKind::kOther ? job.HostStem + job.HostExt : target);
    if (SameFile(job.Files, target, job.SourceHostPath) || job.HoldsSourceData(job.Target.Path)) {
      RefuseToOverwriteSource(job);
    }
  }
  if (SameFile(job.Files, job.LogHostName, job.SourceHostPath) || job.HoldsSourceData(job.LogHostName)) {
    RefuseToOverwriteSource(job);
  }
}

/// Writes into the job's spool file, which the job keeps past the writer.
class SpoolStream final : public OutputStream {
 public:
  explicit SpoolStream(SpoolFile& spool) : spool_(spool) {}
  void Write(const char* data, std::size_t size) override { spool_.Write(data, size); }
  void Sync() override {}
  void Close() override {}

 private:
  SpoolFile& spool_;
};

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

/// Build-system mode: the translation goes where it can wait for the end
/// of the run: beside the target, which it then replaces, or into a file
/// without a name, whose content then goes into a stream.
void OpenTranslationForTarget(Job& job) {
  if (job.WritesIntoStream()) {
    job.Spool = job.Files.Spool();
    job.OutputFile.Open(Encoded(job, std::make_unique<SpoolStream>(*job.Spool), true));
    return;
  }
  // A replaced file keeps its permission bits.
  std::optional<std::uint32_t> mode;
  if (job.Target.Kind == EntryKind::kFile) mode = job.Target.Mode;
  AsideFile aside = CreateBeside(job.Files, job.Target.Path, mode);
  job.OutputHostName = aside.Path;
  job.OutputLock = std::move(aside.Lock);
  job.OutputFile.Open(Encoded(job, std::move(aside.Stream), true));
  job.CreatedOutput = job.Files.Identity(job.OutputHostName);
}

void OpenFiles(Job& job) {
  if (job.WritesToTarget()) {
    TakeTargetNames(job);
  } else {
    TakeRenamingNames(job);
  }
  job.Source.File.Open(Decoded(job, job.Files.OpenRead(job.SourceHostPath)));
  if (job.WritesToTarget()) {
    OpenTranslationForTarget(job);
  } else {
    job.OutputFile.Open(Encoded(job, job.Files.Create(job.OutputHostName), true));
    job.CreatedOutput = job.Files.Identity(job.OutputHostName);
  }
  job.Report.Log.Open(Encoded(job, job.Files.Create(job.LogHostName), false));
  job.CreatedLog = job.Files.Identity(job.LogHostName);

  job.OutputFile.Write(std::string(" %%% This is KORVELT Version ") + kVersion + ", transcribing " +
                       job.Written(job.SourceName) + "\n");
  job.Report.Log.Write(std::string("Errors occured during transcription of file: (by KORVELT Version ") + kVersion +
                    ").\n");
  job.Report.Log.Write("      (" + job.Written(job.SourcePath) + "\n");
}

[[noreturn]] void RunJob(Job& job) {
  job.Screen.Write(std::string("**********  This is KORVELT, version ") + kVersion + " **********\n");
  EchoCommandLine(job);
  TakeInteraction(job);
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

/// Removes the translation this run created while it still has the name
/// this run gave it: in build-system mode a run that did not replace the
/// target leaves nothing of itself but the log.
void RemoveCreatedTranslation(Job& job) {
  if (job.CreatedOutput && job.Files.Identity(job.OutputHostName) == job.CreatedOutput) {
    job.Files.Remove(job.OutputHostName);
  }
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
    RemoveCreatedTranslation(job);
  } catch (const RunFault&) {
    // Left behind, as a kill would leave it.
  }
}

/// The console of a run that never waits for anyone: no key can come, so
/// every key wait passes and every yes/no question is answered "n".
class NonStopConsole final : public Console {
 public:
  explicit NonStopConsole(Console& screen) : screen_(screen) {}

  void Write(std::string_view text) override { screen_.Write(text); }
  void WriteHostText(std::string_view text) override { screen_.WriteHostText(text); }
  void Flush() override { screen_.Flush(); }
  std::optional<char> ReadKeyBurst() override { return std::nullopt; }
  void DiscardKeys() override {}
  void ShowAsUtf8(std::shared_ptr<const Utf8Codec> codec) override { screen_.ShowAsUtf8(std::move(codec)); }

 private:
  Console& screen_;
};

/// Runs the job that the command line asks for; `target` is where -o's
/// FILE leads.
int RunJobOnHost(Host& host, const std::vector<std::string>& parameters, const Options& options,
                 const OutputTarget& target) {
  int exit_code = kFaultExitCode;
  std::optional<Job> job;
  try {
    try {
      job.emplace(host, parameters);
      job->Settings = options;
      job->Target = target;
      RunJob(*job);
    } catch (const RunEnded& end) {
      exit_code = end.ExitCode;
    } catch (const RunFault& fault) {
      ReportFault(host.Screen, fault.Code, fault.Path);
    } catch (const std::bad_alloc&) {
      ReportFault(host.Screen, kFaultOutOfMemory);
    }
    if (job && job->WritesToTarget()) {
      try {
        RemoveCreatedTranslation(*job);
      } catch (const RunFault&) {
        // Left beside the target; the next run for it clears it up.
      }
    }
  } catch (const RunInterrupted& interrupt) {
    if (job) ClearUpInterruptedJob(*job);
    exit_code = 128 + interrupt.Signal;
  }
  return exit_code;
}

/// Answers --help, --version and a command line that cannot be taken;
/// nothing when a job is to run.
std::optional<int> AnswerCommandLine(Console& screen, const Options& options) {
  if (!options.Error.empty()) {
    WriteNaming(screen, options.Error, options.ErrorParameter, "\n");
    screen.Write(std::string(kHelpPointer) + "\n");
    return 5;
  }
  if (options.Help) {
    screen.Write(HelpText());
    return 0;
  }
  if (options.Version) {
    screen.Write(std::string("KORVELT, version ") + kVersion + "\n");
    return 0;
  }
  return std::nullopt;
}

}  // namespace

int RunKorvelt(Host& host, const std::vector<std::string>& parameters) {
  const Options options = ParseOptions(parameters);
  std::optional<int> exit_code = AnswerCommandLine(host.Screen, options);
  if (!exit_code) {
    OutputTarget target;
    if (options.Output && *options.Output != "-") target = host.Files.Target(*options.Output);
    // The screen leaves standard output to the translation.
    if (options.Output && (*options.Output == "-" || target.StandardOutput)) host.Screen.UseErrorStream();
    if (options.Mode == Interaction::kNonStop) {
      NonStopConsole screen(host.Screen);
      Host nonstop{host.Files, screen, host.ProgramPath, host.TexInput};
      exit_code = RunJobOnHost(nonstop, parameters, options, target);
    } else {
      exit_code = RunJobOnHost(host, parameters, options, target);
    }
  }
  host.Screen.Flush();
  return *exit_code;
}

}  // namespace korvelt
