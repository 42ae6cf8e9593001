#include "driver/completion.h"

#include "driver/fatal.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/paths.h"

namespace korvelt {
namespace {

/// The host path the source keeps as its backup, in its own directory.
std::string BackupHostPath(const Job& job) { return job.SourceHostDir + job.HostNameWith(".TEO"); }

/// True when the batch file would overwrite the backup, the translation or
/// the log, under any of their names.
bool BatchFileHitsJobFile(Job& job, const std::string& batch_path) {
  for (const std::string& file : {BackupHostPath(job), job.HostNameWith(".TEX"), job.LogHostName}) {
    if (SameFile(job.Files, batch_path, file)) return true;
  }
  return false;
}

/// A batch-file name that asks for a shell script. In any case: the program
/// shows its names in upper case and users type them so, and ren lines under
/// the name UNDO.SH would run in no shell.
bool AsksForShellScript(std::string_view name) {
  return name.size() >= 3 && EqualsIgnoringCase(name.substr(name.size() - 3), ".sh");
}

/// The shell script that renames back, with the names as they are on disk.
/// Like the ren lines it is run in the current directory, where the
/// translation is named bare; mv, unlike ren, needs the source's directory
/// on the target too, and the source gets back its own extension.
std::string ShellScriptRenamingBack(const Job& job) {
  const auto move = [](const std::string& from, const std::string& to) {
    return "mv -- " + ShellQuoted(from) + " " + ShellQuoted(to) + "\n";
  };
  return "#!/bin/sh\n" + move(job.HostNameWith(".TEX"), job.OutputHostName) +
         move(BackupHostPath(job), job.SourceHostPath);
}

/// Writes the batch file that renames back, or tells how to do it by hand.
void OfferRenamingBack(Job& job) {
  Console& screen = job.Screen;
  const std::string tex = job.SourceName + ".TEX";
  const std::string tem = job.SourceName + ".TEM";
  const std::string teo = job.SourceDir + job.SourceName + ".TEO";
  if (job.BatchFileName.empty()) {
    screen.Write("\n");
    screen.Write(" ---  Dateien werden für TeX-Translation umbenannt.  ---\n"_cp);
    screen.Write("Nach der Bearbeitung von TeX sollten noch umbenannt werden:\n");
    WriteNaming(screen, "", tex + "  in  " + tem, "   und\n");
    WriteNaming(screen, "", teo + "  in " + tex, ".\n");
    screen.Write("\n");
    return;
  }
  screen.Write("\n");
  if (job.BatchFileName.size() <= 1) return;
  const std::string batch_path = job.BatchFileName.substr(1);
  TextWriter batch;
  try {
    if (BatchFileHitsJobFile(job, batch_path)) throw RunFault{kFaultAccessDenied};
    batch.Open(job.Files.Create(batch_path));
    if (AsksForShellScript(batch_path)) {
      batch.Write(ShellScriptRenamingBack(job));
      batch.Close();
      job.Files.MakeExecutable(batch_path);
    } else {
      batch.Write("ren " + tex + " " + tem + "\n");
      batch.Write("ren " + teo + " " + tex + "\n");
      batch.Close();
    }
  } catch (const RunFault&) {
    screen.Write("!Die gewünschte Batch-Datei konnte nicht angelegt werden!\n"_cp);
  }
}

/// The source becomes its backup and the translation takes the source's
/// name. The backup is first made a second name of the source, so that the
/// source's own name keeps it until the translation, already on the disk,
/// takes that name (or replaces an old translation) in one step: a crash
/// leaves the old or the new file under the name, never neither.
void PutFilesInPlace(Job& job) {
  FileSystem& files = job.Files;
  const std::string backup = BackupHostPath(job);
  const std::string target = job.HostNameWith(".TEX");
  const bool target_is_source = AbsolutePath(files, target) == job.SourceHostPath;
  const bool linked = files.Link(job.SourceHostPath, backup);
  if (!linked) files.Rename(job.SourceHostPath, backup);
  // Start-up refused a second name of the source there; one made since is
  // not replaced either.
  if (job.HoldsSourceData(target)) throw RunFault{kFaultAccessDenied};
  if (!target_is_source && files.Kind(target) != EntryKind::kDirectory && files.EntryIdentity(target)) {
    WriteNaming(job.Screen, "        (Alte Datei ", job.SourceName, ".TEX wird überschrieben.)\n"_cp);
  }
  files.Replace(job.OutputHostName, target);
  if (linked && !target_is_source) files.Remove(job.SourceHostPath);
  files.SyncDirectory(job.SourceHostDir);
  const std::string current = files.CurrentDirectory() + "/";
  if (current != job.SourceHostDir) files.SyncDirectory(current);
}

/// Build-system mode: the translation, already on the disk beside the
/// target, replaces it in one step; or it goes to standard output.
void DeliverTranslation(Job& job) {
  const std::string& target = *job.Settings.Output;
  if (target == "-") {
    const std::unique_ptr<OutputStream> out = job.Files.StandardOutput();
    out->Write(job.HeldTranslation.data(), job.HeldTranslation.size());
    out->Close();
    return;
  }
  // Start-up refused a second name of the source there; one made since is
  // not replaced either.
  if (job.HoldsSourceData(target)) throw RunFault{kFaultAccessDenied};
  job.Files.Replace(job.OutputHostName, target);
  job.Files.SyncDirectory(SplitPath(target).Directory);
}

}  // namespace

void CompleteJob(Job& job, std::uint8_t reason) {
  Console& screen = job.Screen;
  if (reason > job.Report.Severity) job.Report.Severity = reason;
  job.Source.File.Close();
  job.OutputFile.NewLine();
  job.OutputFile.Write("              \\bye\n");
  job.OutputFile.CloseDurably();
  job.Report.Log.NewLine();
  job.Report.Log.Write(")\n");
  job.Report.Log.Close();
  screen.Write("\n");

  if (job.Report.Severity > 2) {
    screen.Write("Abnormal termination.   Übersetzung durch TeX daher nicht sinnvoll."_cp);
    StopRun(screen, job.Report.Severity);
  }
  if (job.Report.Severity == 2) {
    screen.Write("Während der Transkription durch KORVELT wurden Fehler im Quelltext gefunden.\n"_cp);
    screen.Write("Trotzdem Translation durch TeX vorbereiten (Dateien umbenennen)?\n");
    if (ReadYesNo(screen) == 'n') {
      screen.Write("Dateien *nicht* umbenannt.  Übersetzung durch TeX daher nicht sinnvoll."_cp);
      StopRun(screen, 2);
    }
    screen.Write("Dateien werden trotz des bzw. der Syntaxfehler(s) umbenannt.\n");
    job.Report.Severity = 1;
  } else if (job.Report.Severity == 1) {
    screen.Write("Während der Transkription durch KORVELT trat Anlaß zu Warnungen auf...!\n"_cp);
  } else {
    job.Files.Remove(job.LogHostName);
  }

  if (job.WritesToTarget()) {
    DeliverTranslation(job);
  } else {
    PutFilesInPlace(job);
    OfferRenamingBack(job);
  }

  screen.Write(" (normal termination of job)  Have a good time and enjoy your music ! \x0E \x02\n\n");
  StopRun(screen, job.Report.Severity);
}

}  // namespace korvelt
