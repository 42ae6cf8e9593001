#include "music/env_stack.h"

#include <algorithm>

#include "lists/list_closing.h"
#include "music/output_writer.h"
#include "notes/note_emission.h"
#include "notes/spacing.h"
#include "platform/cp437.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "source/diagnostics.h"
#include "source/reader.h"
#include "source/text_mode.h"

namespace korvelt {

void PushEnv(Job& job, MusicState& m, EnvKind kind) {
  if (m.EnvStack[kStackSize] != EnvEmpty) {
    ReportError(job, "!! FATALER FEHLER: Zu tief geschachtelt. !! (Weiterübersetzung kaum sinnvoll.)"_cp);
  } else {
    std::copy_backward(m.EnvStack.begin() + 1, m.EnvStack.end() - 1, m.EnvStack.end());
  }
  m.EnvStack[1] = kind;
}

void PopEnv(MusicState& m) {
  std::copy(m.EnvStack.begin() + 2, m.EnvStack.end(), m.EnvStack.begin() + 1);
  m.EnvStack[kStackSize] = EnvEmpty;
}

void ExpectEnvOpen(Job& job, MusicState& m) {
  static_cast<void>(m);
  if (PeekChar(job) == '<') {
    TakePeekedChar(job);
    return;
  }
  ReportError(job,
              "!Argument tragender Befehl ohne folgende Umgebung !! ('<' expected !)\r\n"
              "(Wenn nur das '<' fehlt, \"proceed with fingers crossed\". (Das geht!))");
}

void EmitListPitches(Job& job, MusicState& m) {
  m.InList = false;
  // An element opened after the last note (by a clef, an accent, ...) is
  // closed here, or the list's "}" would close it in its place.
  if (m.ListElementOpen) {
    EmitText(job, m, "}");
    m.ListElementOpen = false;
  }
  EmitText(job, m, "}{");
  for (int i = 1; i <= m.ListHeadCount; ++i) {
    EmitText(job, m, "\\\\");
    EmitNumber(job, m, m.ListPitches[static_cast<std::size_t>(i)]);
  }
  EmitText(job, m, "}");
}

void CloseEnv(Job& job, MusicState& m) {
  const std::uint8_t kind = m.EnvStack[1];
  switch (kind) {
    case EnvBase:
      ReportError(job, "!Umgebungsendezeichen in Basisebene! (ign't.)");
      break;
    case EnvSimple:
      EmitText(job, m, "}");
      PopEnv(m);
      break;
    case EnvNoScore:
    case EnvIgnored:
      PopEnv(m);
      break;
    case EnvAccent:
      PopEnv(m);
      if (m.AccentSuspended) {
        m.AccentSuspended = false;
      } else if (m.InList) {
        m.AccentEndPending = true;
      } else {
        EmitText(job, m, "\\noaccent");
      }
      break;
    case EnvChordRight:
    case EnvChordLeft:
      EmitText(job, m, "\\endchord");
      m.InChord = false;
      PopEnv(m);
      FinishNoteElement(job, m);
      // A chord without a note leaves its element marked open; the "}" above
      // has closed it.
      m.ListElementOpen = false;
      RecordListPosition(job, m, false);
      SpaceAfterNote(job, m);
      break;
    case EnvGroup:
      PopEnv(m);
      EmitListPitches(job, m);
      break;
    case EnvLowerBeam:
    case EnvUpperBeam:
      EmitListPitches(job, m);
      m.BeamCount = 1;
      m.BeamRanges[1] = {1, m.ListPositionCount};
      m.BeamsUp = kind == EnvUpperBeam;
      m.BeamsDefined = true;
      PopEnv(m);
      m.GroupPending = true;
      CloseList(job, m);
      break;
    case EnvLowerSlur:
    case EnvUpperSlur:
      EmitListPitches(job, m);
      // An empty slur box has no first or last note to join.
      if (m.ListPositionCount > 0) {
        EmitText(job, m, kind == EnvLowerSlur ? "\\lslur" : "\\uslur");
        EmitNumber(job, m, m.ListHeadEnd[1]);
        EmitNumber(job, m, m.ListHeadEnd[m.ListPositionCount]);
      }
      PopEnv(m);
      m.GroupPending = true;
      CloseList(job, m);
      break;
    case EnvTwo:
      if (m.TwoUpperHalf) {
        ReportError(job, "!Ende von \\two-Umg. vor Wechsel in untere Hälfte! (Wenn nötig, < > nehmen.)"_cp);
        EmitText(job, m, "}{");
      }
      EmitText(job, m, "}");
      m.TwoActive = false;
      PopEnv(m);
      break;
    case EnvCrescArg:
    case EnvLiftbox:
    case EnvNullbox:
    case EnvPrefix:
      EmitText(job, m, "}");
      PopEnv(m);
      break;
    default:
      InternalStop();
  }
}

namespace {

std::string_view OpenEnvironmentLine(std::uint8_t kind) {
  switch (kind) {
    case EnvSimple: return "Eine einfach Umgebung zur Unterdrückung von Expansionen. ( < > )"_cp;
    case EnvAccent: return "Eine Umgebung für Noten, die einen variablen Akzenten (z.B. \\stac) tragen!"_cp;
    case EnvChordRight:
    case EnvChordLeft: return "Eine Umgebung für Noten, die zu einem Akkord gehören."_cp;
    case EnvGroup: return "Eine nicht wieder geschlossene \\group, die also auch kein go bekommen hat.";
    case EnvLowerBeam:
    case EnvUpperBeam: return "Eine nicht wieder geschlossene \\?beam-Kiste.";
    case EnvLowerSlur:
    case EnvUpperSlur: return "Eine nicht wieder geschlossene \\?slur-Kiste.";
    case EnvTwo: return "Ein nicht beendeter Zweistimmenbefehl \\two!";
    case EnvCrescArg: return "Eine Umgebung, die das Argument eines \\[de]cresc-Befehles enthält."_cp;
    case EnvLiftbox: return "Eine Umgebung, die den Inhalt einer Liftbox enthält."_cp;
    case EnvNullbox: return "Eine nicht wieder geschlossene \\nullbox !!";
    case EnvPrefix: return "(eine interne Umgebung ->) Präfix-Befehl am Ende nicht mehr von Note gefolgt!"_cp;
    case EnvIgnored: return "Eine Umgebung eines ignorierten umgebungstragenden Befehls...!";
    case EnvNoScore: return "Eine einfache Umgebung, die wirkungslos ist, weil '\\noscore' vorausgeht.";
    default: InternalStop();
  }
}

}  // namespace

void WriteScreenAndLog(Job& job, std::string_view text) {
  job.Screen.Write(text);
  job.Screen.Write("\n");
  job.LogFile.Write(text);
  job.LogFile.NewLine();
}

void ReportOpenEnvironments(Job& job, MusicState& m) {
  // A song that the source ended is closed here; one closed by "!!" or "!",
  // even as the last characters of the source, was closed already.
  if (job.MusicOpen) EndSong(job);
  if (m.EnvStack[1] == EnvBase) return;
  job.Severity = std::max<std::uint8_t>(job.Severity, 2);
  WriteScreenAndLog(job, "");
  WriteScreenAndLog(job, "!Umgebungsstack von Korvelt nicht wieder leer. Folgende Umg. sind noch offen:");
  for (int i = kStackSize; i >= 1; --i) {
    const std::uint8_t kind = m.EnvStack[static_cast<std::size_t>(i)];
    if (kind == EnvEmpty || kind == EnvBase) continue;
    WriteScreenAndLog(job, OpenEnvironmentLine(kind));
    if (kind == EnvTwo) {
      WriteScreenAndLog(job, m.TwoUpperHalf ? "                      (Noch in der ersten, oberen Hälfte.)"_cp
                                            : "                      (Bereits in der zweiten, unteren Hälfte.)"_cp);
    }
  }
  job.Screen.Write("                                           <Taste, bitte.>\n");
  WaitForKey(job.Screen);
}

}  // namespace korvelt
