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
    screen.Write(tex + "  in  " + tem + "   und\n");
    screen.Write(teo + "  in " + tex + ".\n");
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

}  // namespace

void CompleteJob(Job& job, std::uint8_t reason) {
  Console& screen = job.Screen;
  if (reason > job.Severity) job.Severity = reason;
  job.SourceFile.Close();
  job.OutputFile.NewLine();
  job.OutputFile.Write("              \\bye\n");
  job.OutputFile.Close();
  job.LogFile.NewLine();
  job.LogFile.Write(")\n");
  job.LogFile.Close();
  screen.Write("\n");

  if (job.Severity > 2) {
    screen.Write("Abnormal termination.   Übersetzung durch TeX daher nicht sinnvoll."_cp);
    StopRun(screen, job.Severity);
  }
  if (job.Severity == 2) {
    screen.Write("Während der Transkription durch KORVELT wurden Fehler im Quelltext gefunden.\n"_cp);
    screen.Write("Trotzdem Translation durch TeX vorbereiten (Dateien umbenennen)?\n");
    if (ReadYesNo(screen) == 'n') {
      screen.Write("Dateien *nicht* umbenannt.  Übersetzung durch TeX daher nicht sinnvoll."_cp);
      StopRun(screen, 2);
    }
    screen.Write("Dateien werden trotz des bzw. der Syntaxfehler(s) umbenannt.\n");
    job.Severity = 1;
  } else if (job.Severity == 1) {
    screen.Write("Während der Transkription durch KORVELT trat Anlaß zu Warnungen auf...!\n"_cp);
  } else {
    job.Files.Remove(job.LogHostName);
  }

  job.Files.Rename(job.SourceHostPath, job.SourceHostDir + job.HostNameWith(".TEO"));
  if (const auto old = FindInDirectory(job.Files, "", job.HostNameWith(".TEX"))) {
    screen.Write("        (Alte Datei " + job.SourceName + std::string(".TEX wird überschrieben.)\n"_cp));
    job.Files.Remove(*old);
  }
  job.Files.Rename(job.OutputHostName, job.HostNameWith(".TEX"));
  OfferRenamingBack(job);

  screen.Write(" (normal termination of job)  Have a good time and enjoy your music ! \x0E \x02\n\n");
  StopRun(screen, job.Severity);
}

}  // namespace korvelt
