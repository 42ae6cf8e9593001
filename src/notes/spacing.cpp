#include "notes/spacing.h"

#include <algorithm>

#include "music/output_writer.h"
#include "notes/note_emission.h"
#include "platform/cp437.h"
#include "source/diagnostics.h"

namespace korvelt {
namespace {

// More dots than this add less than a 128th to a note's length.
constexpr int kMaxCountedDots = 7;

}  // namespace

std::uint8_t NoteSpace(Job& job, const MusicState& m) {
  const int units = DurationToUnits(m.NoteDuration);
  const int dots = std::min(m.Dots + m.InvisibleDots, kMaxCountedDots);
  const int length = 2 * units - units / zweihoch(job.Screen, static_cast<std::uint8_t>(dots));
  return static_cast<std::uint8_t>(std::max(length, static_cast<int>(m.ScoreUnit)));
}

void SpaceAfterNote(Job& job, MusicState& m) {
  if (!m.ScoreUnitSet || m.InvisibleFill) return;
  if (m.SuppressNextSpace) {
    m.SuppressNextSpace = false;
    return;
  }
  const int space = NoteSpace(job, m);
  const int initial = m.ExplicitSpace;
  // The note itself takes one step, also when its initial part is shorter
  // than a score unit; counts beyond 255 are not typed in practice.
  const int steps = std::clamp((initial != 0 ? initial : space) / m.ScoreUnit, 1, 255);
  m.ExplicitSpace = 0;
  EmitFillers(job, m, steps - 1);
  if (initial != 0) {
    const int owed = space - initial;
    if (owed < 0) {
      ReportError(job, "!Anfangsteil des Platzes hinter Note darf nicht größer als Gesamtplatz sein!"_cp);
      job.PendingSpace = 0;
    } else {
      job.PendingSpace = static_cast<std::uint16_t>(owed);
    }
  }
}

void PayPendingSpace(Job& job, MusicState& m) {
  if (!m.ScoreUnitSet) return;
  const int steps = std::min(job.PendingSpace / m.ScoreUnit, 255);
  if (job.PendingSpace % m.ScoreUnit != 0) {
    ReportError(job, "!Restplatz kann (wg. Wechsel der Partitureinheit?) nicht komplett erscheinen!");
  }
  job.PendingSpace = 0;
  EmitFillers(job, m, steps);
}

void FlushPendingSpace(Job& job, MusicState& m) {
  if (job.PendingSpace != 0) PayPendingSpace(job, m);  // nothing owed is the rule
  m.SpaceMode = false;
}

void EmitFillers(Job& job, MusicState& m, int count) {
  if (count <= 0) return;
  const std::uint8_t saved_dots = m.Dots;
  const DurationCode saved_duration = m.NoteDuration;
  m.NoteDuration = UnitsToDuration(m.ScoreUnit);
  m.Dots = 0;
  StartListElement(job, m);
  EmitNoAccentOnce(job, m);
  EmitText(job, m, "\\invi");
  m.InvisibleFill = true;
  for (int remaining = count; remaining >= 1; --remaining) {
    job.FillRemaining = static_cast<std::uint16_t>(remaining);
    EmitNote(job, m, 's');
  }
  m.Dots = saved_dots;
  m.NoteDuration = saved_duration;
  job.FillRemaining = 0;
}

}  // namespace korvelt
