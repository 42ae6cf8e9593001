// Completion: closing the files, the questions after errors, and putting
// the translation in place by renaming or by replacing the -o target.
#include "driver/completion.h"

#include "driver/aside.h"
#include "driver/fatal.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/signals.h"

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

/// True when a file may be renamed onto a name where this stands: nothing, a
/// regular file or a link, which the rename replaces without following it;
/// never a device, a FIFO or a folder.
bool MayTakeTheName(EntryKind there) {
  return there == EntryKind::kNone || there == EntryKind::kFile || there == EntryKind::kLink;
}

/// Before the translation takes its name: it must still be the file this
/// run made under the name it gave it.
void RequireOwnTranslation(Job& job) {
  if (job.Files.Identity(job.OutputHostName) != job.CreatedOutput) {
    throw RunFault{kFaultFileNotFound, job.OutputHostName};
  }
}

/// Writes the batch file beside its name and puts it in place with one
/// rename: an old one is replaced, a link at the name is not followed, and a
/// failed write leaves no empty or half file behind.
void WriteBatchFile(Job& job, const std::string& batch_path) {
  FileSystem& files = job.Files;
  if (BatchFileHitsJobFile(job, batch_path)) throw RunFault{kFaultAccessDenied, batch_path};
  if (!MayTakeTheName(files.EntryKindAt(batch_path))) throw RunFault{kFaultAccessDenied, batch_path};
  AsideFile aside = CreateBeside(files, batch_path, std::nullopt);
  try {
    TextWriter batch;
    batch.Open(std::move(aside.Stream));
    const bool shell = AsksForShellScript(batch_path);
    if (shell) {
      batch.Write(ShellScriptRenamingBack(job));
    } else {
      const std::string tex = job.SourceName + ".TEX";
      batch.Write("ren " + tex + " " + job.SourceName + ".TEM\n");
      batch.Write("ren " + job.SourceDir + job.SourceName + ".TEO " + tex + "\n");
    }
    batch.Close();
    if (shell) files.MakeExecutable(aside.Path);
    files.Replace(aside.Path, batch_path);
  } catch (const RunFault&) {
    try {
      files.Remove(aside.Path);
    } catch (const RunFault&) {
      // Left beside the name; the next run that writes there clears it.
    }
    throw;
  }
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
  try {
    WriteBatchFile(job, job.BatchFileName.substr(1));
  } catch (const RunFault&) {
    screen.Write("!Die gewünschte Batch-Datei konnte nicht angelegt werden!\n"_cp);
  }
}

/// The files are renamed, but a folder's entries may not have reached the
/// disk: that is said, and the run ends as it would have.
void SyncFolder(Job& job, const std::string& folder) {
  try {
    job.Files.SyncDirectory(folder);
  } catch (const RunFault& fault) {
    WriteNaming(job.Screen, "Hinweis: Das Verzeichnis ", folder.empty() ? std::string(".") : folder,
                " konnte nicht auf die Platte geschrieben werden\n"_cp);
    job.Screen.Write("         (" + RunErrorText(fault.Code) + "); die Dateien stehen an ihrem Platz.\n");
  }
}

/// After the translation failed to take its name: the backup name the
/// source got goes again, and the screen says where each file now is.
void PutSourceBack(Job& job, const std::string& backup, bool linked) {
  Console& screen = job.Screen;
  WriteNaming(screen, "Die Übersetzung konnte "_cp, job.SourceName + ".TEX", " nicht ersetzen;\n");
  try {
    if (linked) {
      job.Files.Remove(backup);
    } else {
      job.Files.Rename(backup, job.SourceHostPath);
    }
    WriteNaming(screen, "die Quelle steht wieder unter ", job.SourcePath, ",");
  } catch (const RunFault&) {
    const std::string teo = job.SourceDir + job.SourceName + ".TEO";
    WriteNaming(screen, "die Quelle steht unter ", linked ? job.SourcePath + " und unter " + teo : teo, ",");
  }
  WriteNaming(screen, " die Übersetzung unter "_cp, job.SourceName + ".TEM", ".\n");
}

/// The source becomes its backup and the translation takes the source's
/// name. The backup is first made a second name of the source, so that the
/// source's own name keeps it until the translation, already on the disk,
/// takes that name (or replaces an old translation) in one step: a crash
/// leaves the old or the new file under the name, never neither. A failure
/// puts the source back under its own name.
void PutFilesInPlace(Job& job) {
  FileSystem& files = job.Files;
  const std::string backup = BackupHostPath(job);
  const std::string target = job.HostNameWith(".TEX");
  const bool target_is_source = AbsolutePath(files, target) == job.SourceHostPath;
  RequireOwnTranslation(job);
  const bool linked = files.Link(job.SourceHostPath, backup);
  if (!linked) files.Rename(job.SourceHostPath, backup);
  try {
    // Start-up refused a second name of the source there; one made since is
    // not replaced either, nor a device or a FIFO. A folder refuses the
    // rename itself.
    if (job.HoldsSourceData(target)) throw RunFault{kFaultAccessDenied, target};
    const EntryKind there = files.EntryKindAt(target);
    if (!target_is_source && there == EntryKind::kOther) throw RunFault{kFaultAccessDenied, target};
    if (!target_is_source && there != EntryKind::kNone && there != EntryKind::kDirectory) {
      WriteNaming(job.Screen, "        (Alte Datei ", job.SourceName, ".TEX wird überschrieben.)\n"_cp);
    }
    files.Replace(job.OutputHostName, target);
  } catch (const RunFault&) {
    PutSourceBack(job, backup, linked);
    throw;
  }
  if (linked && !target_is_source) {
    try {
      files.Remove(job.SourceHostPath);
    } catch (const RunFault&) {
      WriteNaming(job.Screen, "Die Übersetzung steht unter "_cp, job.SourceName + ".TEX", ";");
      WriteNaming(job.Screen, " die Quelle steht noch unter ", job.SourcePath, " und unter ");
      WriteNaming(job.Screen, "", job.SourceDir + job.SourceName + ".TEO", ".\n");
      throw;
    }
  }
  SyncFolder(job, job.SourceHostDir);
  const std::string current = files.CurrentDirectory() + "/";
  if (current != job.SourceHostDir) SyncFolder(job, current);
}

/// Build-system mode: the translation, already on the disk beside the
/// target, replaces it in one step; or it goes into the stream the target is.
void DeliverTranslation(Job& job) {
  FileSystem& files = job.Files;
  if (job.WritesIntoStream()) {
    if (!job.WritesToStandardOutput() && !job.Target.Identity) throw RunFault{kFaultFileNotFound, job.Target.Path};
    const std::unique_ptr<OutputStream> out = job.WritesToStandardOutput()
                                                  ? files.StandardOutput()
                                                  : files.OpenExisting(job.Target.Path, *job.Target.Identity);
    job.Spool->CopyTo(*out);
    out->Close();
    return;
  }
  const std::string& target = job.Target.Path;
  // Start-up refused a second name of the source there; one made since is
  // not replaced either, nor a device or a FIFO put there since.
  if (job.HoldsSourceData(target) || !MayTakeTheName(files.EntryKindAt(target))) {
    throw RunFault{kFaultAccessDenied, target};
  }
  RequireOwnTranslation(job);
  files.Replace(job.OutputHostName, target);
  SyncFolder(job, SplitPath(target).Directory);
}

/// An editor may have saved the source while the run read it: then the
/// translation may not match either version, and nothing takes its place.
void StopIfSourceChanged(Job& job) {
  if (job.Files.Version(job.SourceHostPath) == job.SourceVersion) return;
  WriteNaming(job.Screen, "Die Datei ", job.SourcePath, " wurde während des Laufs verändert!\n"_cp);
  job.Screen.Write("Nichts wird umbenannt oder ersetzt.  Bitte korvelt neu starten."_cp);
  StopRun(job.Screen, 2);
}

}  // namespace

void CompleteJob(Job& job, std::uint8_t reason) {
  // A signal, or a reader gone, before completion ends the run in order;
  // one that comes while the job completes lets it finish. The screen is
  // written out first, so that a reader gone is noticed now.
  job.Screen.Flush();
  ThrowIfInterrupted();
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
  }
  StopIfSourceChanged(job);
  // Only the log this run made goes; one put in its place since stays.
  if (job.Report.Severity == 0 && job.Files.Identity(job.LogHostName) == job.CreatedLog) {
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
