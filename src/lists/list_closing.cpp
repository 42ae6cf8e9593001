// Closing a group: the pitch list, the beam list worked out from the note
// values, the beam and slur macros, and "\go".
#include "lists/list_closing.h"

#include <array>
#include <string>

#include "music/output_writer.h"
#include "source/diagnostics.h"

namespace korvelt {
namespace {

constexpr int kBeamLevels = 5;
constexpr int kSegmentsPerLevel = 8;

/// Beams a position needs by its recorded value.
int BeamLevels(DurationCode code) {
  switch (code) {
    case 'a': return 1;
    case 's': return 2;
    case 'z': return 3;
    case 'd': return 4;
    case 'o': return 5;
    default: return 0;  // bar signs, quarters and longer
  }
}

struct Segment {
  std::uint8_t FirstHead = 0;  // alone: a stub pointing right
  std::uint8_t LastHead = 0;   // alone: a stub pointing left
};

/// The beam segments of one group, level by level (levels and segments from 1).
class BeamSegments {
 public:
  explicit BeamSegments(Diagnostics& report) : report_(report) {}

  void Start(int level, std::uint8_t head) {
    int& count = count_[static_cast<std::size_t>(level)];
    if (count == kSegmentsPerLevel) {
      ReportError(report_, "!Zu viele Balken (hintereinander) in einer \\group- bzw. \\beam- Umgebung!");
    } else {
      ++count;
    }
    Last(level).FirstHead = head;
  }
  void Extend(int level, std::uint8_t head) { Last(level).LastHead = head; }
  int Count(int level) const { return count_[static_cast<std::size_t>(level)]; }
  Segment& At(int level, int index) {
    return segments_[static_cast<std::size_t>(level)][static_cast<std::size_t>(index)];
  }
  Segment& Last(int level) { return At(level, Count(level)); }

 private:
  Diagnostics& report_;
  std::array<int, kBeamLevels + 1> count_{};
  std::array<std::array<Segment, kSegmentsPerLevel + 1>, kBeamLevels + 1> segments_{};
};

/// A one-note segment becomes a stub pointing left, except on the group's first note.
void TurnHalfBeam(const MusicState& m, Segment& segment) {
  if (segment.FirstHead != 0 && segment.LastHead == 0 && segment.FirstHead != m.ListHeadEnd[1]) {
    segment.LastHead = segment.FirstHead;
    segment.FirstHead = 0;
  }
}

/// True when a beam range names recorded positions.
bool RangeRecorded(const MusicState& m, const BeamRange& range) {
  return range.FirstPosition >= 1 && range.LastPosition >= 1 && range.FirstPosition <= m.ListPositionCount &&
         range.LastPosition <= m.ListPositionCount;
}

void EmitComputedBeamList(Translator& t) {
  MusicState& m = t.Music;
  BeamSegments segments(t.Report);
  for (int b = 1; b <= m.BeamCount; ++b) {
    const BeamRange& range = m.BeamRanges[static_cast<std::size_t>(b)];
    if (!RangeRecorded(m, range)) continue;
    for (int p = range.FirstPosition; p <= range.LastPosition; ++p) {
      const std::uint8_t head = m.ListHeadEnd[static_cast<std::size_t>(p)];
      const int levels = BeamLevels(m.ListDurations[static_cast<std::size_t>(p)]);
      for (int level = 1; level <= levels; ++level) {
        if (p == range.FirstPosition || segments.Count(level) == 0) {
          segments.Start(level, head);
          continue;
        }
        const std::uint8_t previous = m.ListHeadEnd[static_cast<std::size_t>(p - 1)];
        const Segment& last = segments.Last(level);
        if (previous == last.FirstHead || previous == last.LastHead) {
          segments.Extend(level, head);
        } else {
          segments.Start(level, head);
        }
      }
    }
  }
  for (int level = 1; level <= kBeamLevels; ++level) {
    const int count = segments.Count(level);
    if (count == 0) continue;
    if (!m.InverseHalfBeams) {
      for (int i = 1; i <= count; ++i) TurnHalfBeam(m, segments.At(level, i));
    } else if (segments.Last(level).FirstHead == m.ListHeadEnd[m.ListPositionCount]) {
      TurnHalfBeam(m, segments.Last(level));
    }
  }
  EmitText(t, "\\def\\beamlist{");
  for (int level = 1; level <= kBeamLevels; ++level) {
    if (segments.Count(level) == 0) continue;
    EmitText(t, "\\\\{");
    for (int i = 1; i <= segments.Count(level); ++i) {
      const Segment& s = segments.At(level, i);
      if (s.FirstHead != 0) EmitText(t, std::to_string(s.FirstHead));
      EmitText(t, "-");
      if (s.LastHead != 0) EmitText(t, std::to_string(s.LastHead));
      EmitText(t, ",");
    }
    EmitText(t, "}");
  }
  EmitText(t, "}");
}

}  // namespace

void CloseList(Translator& t) {
  MusicState& m = t.Music;
  // A group without a single recorded position has no note to beam.
  const bool beams = m.BeamsDefined && m.ListPositionCount > 0;
  if (beams && !m.BeamListGiven) EmitComputedBeamList(t);
  if (beams) {
    for (int b = 1; b <= m.BeamCount; ++b) {
      const BeamRange& range = m.BeamRanges[static_cast<std::size_t>(b)];
      if (!RangeRecorded(m, range)) continue;
      EmitText(t, m.BeamsUp ? "\\ubeam" : "\\lbeam");
      EmitNumber(t, m.ListHeadEnd[range.FirstPosition]);
      EmitNumber(t, m.ListHeadEnd[range.LastPosition]);
    }
  }
  if (!m.GroupPending) ReportError(t.Report, "!\\go ohne \\group!");
  m.GroupPending = false;
  EmitText(t, "\\go");
}

}  // namespace korvelt
