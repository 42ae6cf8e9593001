// Tremolo notes: the strokes as beam macros through or beside the stem.
#include "notes/tremolo.h"

#include <array>
#include <string>

#include "music/output_writer.h"
#include "notes/accidentals.h"
#include "notes/note_emission.h"
#include "platform/host.h"

namespace korvelt {
namespace {

int StrokeCount(DurationCode unit) {
  switch (unit) {
    case 'a': return 1;
    case 's': return 2;
    case 'z': return 3;
    case 'd': return 4;
    case 'o': return 5;
    default: InternalStop();
  }
}

/// Whether the strokes point up, by the innermost chord, the half of a
/// \two, or else the pitch.
bool StrokesUp(const MusicState& m, int pitch) {
  if (m.Next.InChord) {
    // The innermost chord entry decides; without one (its entry was lost
    // on a full stack) the rules for notes outside chords apply.
    for (int i = 1; i <= kStackSize; ++i) {
      const std::uint8_t kind = m.EnvStack[static_cast<std::size_t>(i)];
      if (kind == EnvChordLeft) return true;
      if (kind == EnvChordRight) return false;
    }
  }
  if (m.TwoActive) return m.TwoUpperHalf;
  return pitch < 4;
}

}  // namespace

void EmitTremolo(Translator& t, char kind) {
  MusicState& m = t.Music;
  EmitNoAccentOnce(t);
  EmitText(t, "{\\nullskips");
  EmitAccidentals(t, kind);
  const int p = m.NotePitch;
  EmitNoteHead(t, p);
  EmitText(t, "\\nullbox{");
  EmitDots(t, kind);
  // Three invisible null notes around the head carry the strokes; then their pitch list.
  const std::array<int, 3> heads{Wrap8(p - 2), p, Wrap8(p + 2)};
  for (std::size_t i = 0; i < heads.size(); ++i) {
    EmitText(t, i == 0 ? "}}\\kern-\\nhw\\invi\\nullbox{\\group{\\\\{\\nullnote{\\v"
                            : "}}\\\\{\\emptyspace\\nhw\\nullnote{\\v");
    EmitNumber(t, heads[i]);
  }
  for (std::size_t i = 0; i < heads.size(); ++i) {
    EmitText(t, i == 0 ? "}}}{\\\\" : "\\\\");
    EmitNumber(t, heads[i]);
  }
  EmitText(t, "}\\def\\beamlist{");
  for (int i = StrokeCount(m.TremoloUnit); i > 0; --i) EmitText(t, "\\\\{1-3,}");
  EmitText(t, StrokesUp(m, p) ? "}\\ubeam" : "}\\lbeam");
  EmitText(t, "13\\go}");
  EmitNote(t, 's');
}

DurationCode EmitListTremolo(Translator& t, char kind) {
  MusicState& m = t.Music;
  EmitAccidentals(t, kind);
  EmitNoteHead(t, m.NotePitch);
  EmitDots(t, kind);
  const DurationCode restore = m.NoteDuration;
  m.NoteDuration = m.TremoloUnit;
  return restore;
}

}  // namespace korvelt
