// Pushing and popping environments, and what each ">" writes for the kind
// it closes; what is still open when a song ends is reported.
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
#include "music/text_mode.h"

namespace korvelt {

// EnvStack[1] is the innermost entry. A push shifts entries 1..7 to 2..8, dropping entry 8, which
// is empty unless the stack is full. On a full stack nothing is shifted, so the new kind
// overwrites the innermost entry and that environment's own ">" is lost.
void PushEnv(Translator& t, EnvKind kind) {
  MusicState& m = t.Music;
  if (m.EnvStack[kStackSize] != EnvEmpty) {
    ReportError(t.Report, "!! FATALER FEHLER: Zu tief geschachtelt. !! (Weiterübersetzung kaum sinnvoll.)"_cp);
  } else {
    std::copy_backward(m.EnvStack.begin() + 1, m.EnvStack.end() - 1, m.EnvStack.end());
  }
  m.EnvStack[1] = kind;
}

// Entries 2..8 move down to 1..7 and entry 8 is cleared. Example: {Group, Base, Empty...} becomes
// {Base, Empty...}. CloseEnv never pops at base level.
void PopEnv(MusicState& m) {
  std::copy(m.EnvStack.begin() + 2, m.EnvStack.end(), m.EnvStack.begin() + 1);
  m.EnvStack[kStackSize] = EnvEmpty;
}

void ExpectEnvOpen(Translator& t) {
  if (PeekChar(t.In) == '<') {
    TakePeekedChar(t.In);
    return;
  }
  // Nothing is consumed when the "<" is missing, and the caller goes on as if the environment had
  // been opened.
  ReportError(t.Report,
              "!Argument tragender Befehl ohne folgende Umgebung !! ('<' expected !)\r\n"
              "(Wenn nur das '<' fehlt, \"proceed with fingers crossed\". (Das geht!))");
}

// InList is cleared first, so notes after this point are no longer recorded as list elements.
void EmitListPitches(Translator& t) {
  MusicState& m = t.Music;
  m.Next.InList = false;
  // An element opened after the last note (by a clef, an accent, ...) is
  // closed here, or the list's "}" would close it in its place.
  if (m.ListElementOpen) {
    EmitText(t, "}");
    m.ListElementOpen = false;
  }
  // "}{" ends the definition part and opens the pitch part. Each head 1..ListHeadCount adds "\\\\"
  // and its pitch, so a list with no heads writes an empty "{}".
  EmitText(t, "}{");
  for (int i = 1; i <= m.ListHeadCount; ++i) {
    EmitText(t, "\\\\");
    EmitNumber(t, m.ListPitches[static_cast<std::size_t>(i)]);
  }
  EmitText(t, "}");
}

void CloseEnv(Translator& t) {
  MusicState& m = t.Music;
  // The kind is read before any pop, because most cases pop before they act on it.
  const std::uint8_t kind = m.EnvStack[1];
  switch (kind) {
    case EnvBase:
      // A ">" at base level pops nothing, so EnvBase always stays at the bottom of the stack.
      ReportError(t.Report, "!Umgebungsendezeichen in Basisebene! (ign't.)");
      break;
    case EnvSimple:
      EmitText(t, "}");
      PopEnv(m);
      break;
    case EnvNoScore:
    case EnvIgnored:
      PopEnv(m);
      break;
    case EnvAccent:
      PopEnv(m);
      // When SuspendAccent has already written "\noaccent", only the flag is cleared. Inside a
      // list definition the "\noaccent" is owed to the next note instead of being written here.
      if (m.Next.AccentSuspended) {
        m.Next.AccentSuspended = false;
      } else if (m.Next.InList) {
        m.Next.AccentEndPending = true;
      } else {
        EmitText(t, "\\noaccent");
      }
      break;
    case EnvChordRight:
    case EnvChordLeft:
      EmitText(t, "\\endchord");
      m.Next.InChord = false;
      PopEnv(m);
      FinishNoteElement(t);
      // A chord without a note leaves its element marked open; the "}" above
      // has closed it.
      m.ListElementOpen = false;
      RecordListPosition(t, false);
      SpaceAfterNote(t);
      break;
    // GroupPending, set by StartList, stays set, so the group waits for its "\go" to be closed by
    // CloseList.
    case EnvGroup:
      PopEnv(m);
      EmitListPitches(t);
      break;
    case EnvLowerBeam:
    case EnvUpperBeam:
      // A beam box becomes a group with one beam over all its positions. Example: 4 positions give
      // BeamRanges[1] = {1, 4}, with direction up only for EnvUpperBeam. GroupPending is set so
      // that CloseList runs at once, as "\go" would.
      EmitListPitches(t);
      m.BeamCount = 1;
      m.BeamRanges[1] = {1, m.ListPositionCount};
      m.BeamsUp = kind == EnvUpperBeam;
      m.BeamsDefined = true;
      PopEnv(m);
      m.GroupPending = true;
      CloseList(t);
      break;
    case EnvLowerSlur:
    case EnvUpperSlur:
      EmitListPitches(t);
      // An empty slur box has no first or last note to join.
      if (m.ListPositionCount > 0) {
        EmitText(t, kind == EnvLowerSlur ? "\\lslur" : "\\uslur");
        // The slur joins ListHeadEnd of the first and the last position, that is, the head count
        // reached after each of those positions' last heads.
        EmitNumber(t, m.ListHeadEnd[1]);
        EmitNumber(t, m.ListHeadEnd[m.ListPositionCount]);
      }
      PopEnv(m);
      m.GroupPending = true;
      CloseList(t);
      break;
    case EnvTwo:
      // Closing while still in the upper half writes "}{", an empty lower half, before the final
      // "}".
      if (m.TwoUpperHalf) {
        ReportError(t.Report, "!Ende von \\two-Umg. vor Wechsel in untere Hälfte! (Wenn nötig, < > nehmen.)"_cp);
        EmitText(t, "}{");
      }
      EmitText(t, "}");
      m.TwoActive = false;
      PopEnv(m);
      break;
    case EnvCrescArg:
    case EnvLiftbox:
    case EnvNullbox:
    case EnvPrefix:
      EmitText(t, "}");
      PopEnv(m);
      break;
    default:
      InternalStop();
  }
}

namespace {

// EnvEmpty and EnvBase reach the internal stop here, so callers must skip them first.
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

void ReportOpenEnvironments(Translator& t) {
  MusicState& m = t.Music;
  // A song that the source ended is closed here; one closed by "!!" or "!",
  // even as the last characters of the source, was closed already.
  if (t.MusicOpen) EndSong(t);
  // Only EnvBase left at [1] means every environment was closed, and nothing is reported.
  if (m.EnvStack[1] == EnvBase) return;
  // Severity is raised to at least 2 and never lowered.
  t.Report.Severity = std::max<std::uint8_t>(t.Report.Severity, 2);
  constexpr std::string_view kMessage = "!Umgebungsstack von Korvelt nicht wieder leer. Folgende Umg. sind noch offen:";
  WriteScreenAndLog(t.Report, "");
  ShowFileLine(t.Report, t.In.Line.LineNumber, kMessage);
  WriteScreenAndLog(t.Report, kMessage);
  // Index kStackSize is the outermost entry, so the list runs from the outermost open environment
  // to the innermost, skipping empty entries and the base.
  for (int i = kStackSize; i >= 1; --i) {
    const std::uint8_t kind = m.EnvStack[static_cast<std::size_t>(i)];
    if (kind == EnvEmpty || kind == EnvBase) continue;
    WriteScreenAndLog(t.Report, OpenEnvironmentLine(kind));
    if (kind == EnvTwo) {
      WriteScreenAndLog(t.Report, m.TwoUpperHalf ? "                      (Noch in der ersten, oberen Hälfte.)"_cp
                                            : "                      (Bereits in der zweiten, unteren Hälfte.)"_cp);
    }
  }
  // The report waits for a key, so the list stays on the screen.
  t.Report.Screen.Write("                                           <Taste, bitte.>\n");
  WaitForKey(t.Report.Screen);
}

}  // namespace korvelt
