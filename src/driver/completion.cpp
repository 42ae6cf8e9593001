#include "driver/completion.h"

#include "driver/fatal.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/paths.h"

namespace korvelt {
namespace {

/// True when the batch file would overwrite the backup, the translation or
/// the log, under any of their names.
bool BatchFileHitsJobFile(Job& job, const std::string& batch_path) {
  for (const std::string& file : {job.SourceHostDir + job.HostNameWith(".TEO"), job.HostNameWith(".TEX"),
                                  job.LogHostName}) {
    if (SameFile(job.Files, batch_path, file)) return true;
  }
  return false;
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
    batch.Write("ren " + tex + " " + tem + "\n");
    batch.Write("ren " + teo + " " + tex + "\n");
    batch.Close();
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
  const std::string backup = job.SourceHostDir + job.HostNameWith(".TEO");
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
