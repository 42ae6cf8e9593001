// The space each note owes: filler notes of the score unit's value, and
// the remainder carried to the next note.
#include "notes/spacing.h"

#include <algorithm>
#include <bit>

#include "music/output_writer.h"
#include "notes/note_emission.h"
#include "platform/cp437.h"
#include "source/diagnostics.h"

namespace korvelt {
namespace {

// More dots than this add less than a 128th to a note's length.
constexpr int kMaxCountedDots = 7;

}  // namespace

std::uint8_t NoteSpace(const MusicState& m) {
  const int units = DurationToUnits(m.NoteDuration);
  const int dots = std::min(m.Dots + m.InvisibleDots, kMaxCountedDots);
  const int length = 2 * units - (units >> dots);
  return static_cast<std::uint8_t>(std::max(length, static_cast<int>(m.ScoreUnit)));
}

void SpaceAfterNote(Translator& t) {
  MusicState& m = t.Music;
  if (!m.ScoreUnitSet || m.Next.InvisibleFill) return;
  if (m.Next.SuppressNextSpace) {
    m.Next.SuppressNextSpace = false;
    return;
  }
  const int space = NoteSpace(m);
  const int initial = m.Next.ExplicitSpace;
  // The note itself takes one step, also when its initial part is shorter
  // than a score unit; counts beyond 255 are not typed in practice. The
  // score unit is a note value, a power of two, so a shift divides by it.
  const int steps = std::clamp((initial != 0 ? initial : space) >> std::countr_zero(m.ScoreUnit), 1, 255);
  m.Next.ExplicitSpace = 0;
  EmitFillers(t, steps - 1);
  if (initial != 0) {
    const int owed = space - initial;
    if (owed < 0) {
      ReportError(t.Report, "!Anfangsteil des Platzes hinter Note darf nicht größer als Gesamtplatz sein!"_cp);
      t.PendingSpace = 0;
    } else {
      t.PendingSpace = static_cast<std::uint16_t>(owed);
    }
  }
}

void PayPendingSpace(Translator& t) {
  MusicState& m = t.Music;
  if (!m.ScoreUnitSet) return;
  const int steps = std::min(t.PendingSpace / m.ScoreUnit, 255);
  if (t.PendingSpace % m.ScoreUnit != 0) {
    ReportError(t.Report, "!Restplatz kann (wg. Wechsel der Partitureinheit?) nicht komplett erscheinen!");
  }
  t.PendingSpace = 0;
  EmitFillers(t, steps);
}

void AddFillerNotes(PieceGroup& group, DurationCode unit, int count) {
  for (int i = 0; i < count; ++i) {
    group.AddMacro(unit);
    group.AddNumber(kFillerPitch);
  }
  group.Add("\\visi");
}

void EmitFillers(Translator& t, int count) {
  MusicState& m = t.Music;
  if (count <= 0) return;
  const std::uint8_t saved_dots = m.Dots;
  const DurationCode saved_duration = m.NoteDuration;
  m.NoteDuration = UnitsToDuration(m.ScoreUnit);
  m.Dots = 0;
  StartListElement(t);
  EmitNoAccentOnce(t);
  EmitText(t, "\\invi");
  m.Next.InvisibleFill = true;
  for (int remaining = count; remaining >= 1; --remaining) {
    t.FillRemaining = static_cast<std::uint16_t>(remaining);
    EmitNote(t, 's');
  }
  m.Dots = saved_dots;
  m.NoteDuration = saved_duration;
  t.FillRemaining = 0;
}

}  // namespace korvelt
