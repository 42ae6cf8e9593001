// Writing notes, rests, invisible notes, bar lines and repeat signs: the
// pitch, the macro for the value, and the list element in a group.
#include "notes/note_emission.h"

#include <algorithm>
#include <bit>

#include "music/env_stack.h"
#include "music/output_writer.h"
#include "notes/accidentals.h"
#include "notes/spacing.h"
#include "notes/tremolo.h"
#include "platform/cp437.h"
#include "platform/host.h"
#include "source/diagnostics.h"

namespace korvelt {
namespace {

// kLetterSteps holds -128 for kinds that have no step, and those stop the program.
int LetterValue(char kind) {
  const int step = kLetterSteps[static_cast<unsigned char>(kind)];
  if (step == -128) InternalStop();
  return step;
}

const char* BarMacro(char kind) {
  switch (kind) {
    case '|': return "\\|";
    case 't': return "\\doublebarline";
    case '=': return "\\=";
    case '1': return "\\leftrepeat";
    case '2': return "\\rightrepeat";
    case '3': return "\\leftrightrepeat";
    default: InternalStop();
  }
}

// The counter stops at kListSize and never goes past it, however many entries follow the error.
void CountListEntry(Translator& t, std::uint8_t& counter) {
  if (counter >= kListSize) {
    ReportError(t.Report, "!Zu viele Noten in einer Liste! (unter Umständen sehr viele unsichtbare..!)"_cp);
    counter = kListSize;
  } else {
    ++counter;
  }
}

}  // namespace

// Letters, rests and bar lines first try EmitCommonNote. The full path below runs only when it
// declines.
void EmitNote(Translator& t, char kind) {
  if ((IsNoteLetter(kind) || kind == 'r' || kind == '|') && EmitCommonNote(t, kind)) return;
  MusicState& m = t.Music;
  DurationCode restore_duration = ' ';
  // Space owed from the previous note is flushed before the list element opens, so it stays
  // outside this note's element.
  FlushPendingSpace(t);
  StartListElement(t);
  // A pending accent end writes \noaccent. Otherwise a suspended accent is switched back on, but
  // only for a visible note, since 's' and prefixed notes keep it off.
  if (m.Next.AccentEndPending) {
    EmitText(t, "\\noaccent");
    m.Next.AccentEndPending = false;
  } else if (m.Next.AccentSuspended && kind != 's' && !m.Next.NullNotePrefix) {
    EmitText(t, m.AccentCommand);
    m.Next.AccentSuspended = false;
  }
  // Cleared here so that the next note opens an element of its own.
  m.ListElementOpen = false;

  int pitch = LetterValue(kind) + m.ClefOffset;
  // Octave marks become the octave for this note and stay in m.Octave for later notes. A positive
  // count is lowered by one, so "+" keeps octave 0 and "++" gives 1, while "-" gives -1. The shift
  // octaves are then added.
  if (m.OctaveMarks != 0) {
    const int octave = m.OctaveMarks < 0 ? m.OctaveMarks : m.OctaveMarks - 1;
    m.Octave = Wrap8(Wrap8(octave) + m.ShiftOctaves);
    m.OctaveMarks = 0;
  }
  pitch = Wrap8(Wrap8(pitch) + 7 * m.Octave);
  // Rests and spacing notes sit at pitch 4 and bar lines at 8, whatever their letter step.
  if (kind == 'r' || kind == 's') pitch = 4;
  if (IsBarKind(kind)) pitch = 8;
  m.NotePitch = Wrap8(pitch);

  // A blank TremoloUnit means no tremolo, and non-letters never take the tremolo path.
  if (m.TremoloUnit == ' ' || !IsNoteLetter(kind)) {
    EmitPlainNote(t, kind);
  } else if (m.Next.InList) {
    // In a list only whole and half tremolo notes are written. EmitListTremolo returns the value
    // that is restored afterwards.
    if (m.NoteDuration == 'g' || m.NoteDuration == 'h') {
      restore_duration = EmitListTremolo(t, kind);
    } else {
      ReportError(t.Report, "!In einer Liste nur ganze oder halbe Tremolonote erlaubt!");
    }
  } else if (m.NoteDuration == 'g' || m.NoteDuration == 'h' || m.NoteDuration == 'v') {
    EmitTremolo(t, kind);
  } else {
    ReportError(t.Report, "!Tremolo-Note mit Notenwert kleiner als Viertel nicht möglich!"_cp);
  }
  m.Next.NullNotePrefix = false;

  // Chord notes close their prefix environments and return before the element is finished, the
  // list entry recorded and the space placed.
  if (m.Next.InChord) {
    while (m.EnvStack[1] == EnvPrefix) CloseEnv(t);
    // A tremolo note in a chord of a list keeps its real value for the notes after it.
    if (restore_duration != ' ') m.NoteDuration = restore_duration;
    return;
  }
  FinishNoteElement(t);
  // A spacing note records only its head in the list. Other kinds also record a position and its
  // value, with bar lines stored as 't'.
  if (kind == 's') {
    RecordListHead(t);
  } else {
    RecordListPosition(t, IsBarKind(kind));
  }
  if (restore_duration != ' ') m.NoteDuration = restore_duration;
  if (m.Next.ShiftedHeadPending) {
    ReportError(t.Report, "!Horiz. verschobener Akkordnotenkopf konnte nicht als solcher gesetzt werden!");
    m.Next.ShiftedHeadPending = false;
  }
  if (IsBarKind(kind)) return;
  // A filler note is space itself; not even the last one of a run may use
  // up the explicit space or the suppression meant for the next real note.
  if (t.FillRemaining != 0) return;
  // An 's' under a running tremolo takes no space after it.
  if (m.TremoloUnit == ' ' || kind != 's') SpaceAfterNote(t);
}

// A shifted head is wrapped in "\nullnote{\nostemtrue" and "\nostemfalse}". A left shift puts
// \emptyspace{-\nhw} before the signs, and a right shift puts \emptyspace{\nhw} after any \invi.
void EmitPlainNote(Translator& t, char kind) {
  MusicState& m = t.Music;
  if (m.Next.ShiftedHeadPending) {
    if (m.Next.InChord) {
      ReportError(t.Report, "!Horizontal verschobene Akkordnoten müssen *vor* dem Akkord gesetzt werden!"_cp);
      m.Next.ShiftedHeadPending = false;
    } else {
      EmitText(t, "\\nullnote{\\nostemtrue");
      if (!m.ShiftRight) EmitText(t, "\\emptyspace{-\\nhw}");
    }
  }
  if (IsNoteLetter(kind)) {
    EmitAccidentals(t, kind);
  } else if (kind != 's') {
    if (m.Next.Natural || m.Next.Accidentals != 0) {
      ReportError(t.Report, "!Hiervor werden keine Vorzeichen gesetzt! (alte Vorz.-Eingaben gelöscht.)"_cp);
    }
    m.Next.Natural = false;
    m.Next.Accidentals = 0;
  }
  // An 's' is invisible unless a fill run draws it, and any note with the null note prefix is
  // invisible too. The accent is switched off before the \invi.
  const bool invisible = (kind == 's' && !m.Next.InvisibleFill) || m.Next.NullNotePrefix;
  if (invisible) {
    EmitNoAccentOnce(t);
    EmitText(t, "\\invi");
  }
  if (m.Next.ShiftedHeadPending && m.ShiftRight) EmitText(t, "\\emptyspace{\\nhw}");
  if (IsNoteLetter(kind) || kind == 's') {
    EmitNoteHead(t, m.NotePitch);
  } else if (kind == 'r') {
    // A rest is "\p" followed by the note value letter, such as "\pv" for value 'v'.
    EmitMacro(t, "\\p", m.NoteDuration);
  } else {
    EmitText(t, BarMacro(kind));
  }
  if (invisible) EmitText(t, "\\visi");
  EmitDots(t, kind);
  if (m.Next.ShiftedHeadPending) {
    EmitText(t, "\\nostemfalse}");
    m.Next.ShiftedHeadPending = false;
  }
}

// On the last note of a fill run (FillRemaining 1), \visi is written and the invisible fill ends.
void FinishPrefixesAndFill(Translator& t) {
  MusicState& m = t.Music;
  while (m.EnvStack[1] == EnvPrefix) CloseEnv(t);
  if (m.Next.InvisibleFill && t.FillRemaining == 1) {
    EmitText(t, "\\visi");
    m.Next.InvisibleFill = false;
  }
}

// The counter is raised before the store, so the pitches sit from index 1 upward.
void RecordListHead(Translator& t) {
  MusicState& m = t.Music;
  if (!m.Next.InList) return;
  CountListEntry(t, m.ListHeadCount);
  m.ListPitches[m.ListHeadCount] = m.NotePitch;
}

void RecordListPosition(Translator& t, bool is_bar) {
  MusicState& m = t.Music;
  if (!m.Next.InList) return;
  RecordListHead(t);
  CountListEntry(t, m.ListPositionCount);
  // ListHeadEnd pairs each position with the number of heads recorded up to it, so the heads of
  // position p are those after ListHeadEnd[p - 1].
  m.ListHeadEnd[m.ListPositionCount] = m.ListHeadCount;
  m.ListDurations[m.ListPositionCount] = is_bar ? 't' : m.NoteDuration;
}

}  // namespace korvelt
