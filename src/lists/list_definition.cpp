// The list commands: opening groups and their beam and slur boxes, and
// recording the slurs and beams a group is given.
#include "lists/list_definition.h"

#include "commands/command_reader.h"
#include "lists/list_closing.h"
#include "music/env_stack.h"
#include "music/output_writer.h"
#include "platform/cp437.h"
#include "source/diagnostics.h"
#include "source/reader.h"

namespace korvelt {
namespace {

struct PositionRange {
  std::uint8_t First = 1;
  std::uint8_t Last = 1;
  bool FirstReplaced = false;  // reported as beyond the group and replaced by 1
  bool LastReplaced = false;
};

/// Reads a range "<a-b>" of positions, or takes the whole group; positions
/// outside the group are reported and replaced by 1.
PositionRange ReadRange(Translator& t) {
  MusicState& m = t.Music;
  int first = 1;
  int last = m.ListPositionCount;
  if (PeekChar(t.In) == '<') {
    TakePeekedChar(t.In);
    first = ReadUnsignedNumber(t, false);
    last = ReadUnsignedNumber(t, true);
  }
  PositionRange range;
  auto check = [&](int position, bool& replaced) -> std::uint8_t {
    if (position >= 1 && position <= m.ListPositionCount) return static_cast<std::uint8_t>(position);
    replaced = true;
    return ReportNoteBeyondGroup(t);
  };
  range.First = check(first, range.FirstReplaced);
  range.Last = check(last, range.LastReplaced);
  return range;
}

/// The head number of a slur end: a replaced position is written as it is.
int SlurHead(const MusicState& m, std::uint8_t position, bool replaced) {
  return replaced ? position : m.ListHeadEnd[position];
}

}  // namespace

void StartList(Translator& t, EnvKind kind) {
  MusicState& m = t.Music;
  ExpectEnvOpen(t);
  if (m.Next.InList) {
    ReportError(t.Report, "!Listendefinition (group, slur oder beam) bereits im Gange!!");
    PushEnv(t, EnvIgnored);
    return;
  }
  PushEnv(t, kind);
  if (kind == EnvGroup) m.GroupPending = true;
  m.Next.InList = true;
  m.ListElementOpen = false;
  m.BeamListGiven = false;
  m.BeamsDefined = false;
  m.ListHeadCount = 0;
  m.ListPositionCount = 0;
  m.BeamCount = 0;
  m.ListDurations.fill(' ');
  m.ListHeadEnd.fill(0);
  m.ListPitches.fill(0);
  m.BeamRanges.fill(BeamRange{});
  EmitText(t, "\\group{");
}

void DefineGroupSlur(Translator& t, std::string_view slur_macro) {
  MusicState& m = t.Music;
  if (m.Next.InList) {
    ReportError(t.Report, "!\\g?slur nicht definieren, solange die Liste noch nicht (mit '>') beendet ist!");
  }
  if (!m.GroupPending) ReportError(t.Report, "!Was soll das, ohne group davor?");
  EmitText(t, slur_macro);
  const PositionRange range = ReadRange(t);
  EmitNumber(t, SlurHead(m, range.First, range.FirstReplaced));
  EmitNumber(t, SlurHead(m, range.Last, range.LastReplaced));
}

void DefineGroupBeam(Translator& t, bool lower) {
  MusicState& m = t.Music;
  if (m.Next.InList) {
    ReportError(t.Report, "!\\g?beam nicht definieren, solange die Liste noch nicht (mit '>') beendet ist!");
  }
  if (!m.GroupPending) ReportError(t.Report, "!Was soll das, ohne group davor?");
  m.BeamsDefined = true;
  if (m.BeamCount == kBeamRanges) {
    ReportError(t.Report, "!Zu viele beams in group !!");
  } else {
    ++m.BeamCount;
  }
  const PositionRange range = ReadRange(t);
  m.BeamRanges[m.BeamCount] = {range.First, range.Last};
  if (m.BeamCount == 1) {
    m.BeamsUp = !lower;
  } else if (lower == m.BeamsUp) {
    ReportError(t.Report, "!MTeX erlaubt nur eine Richtung für Balken in einer group! (Richtung ign't)"_cp);
  }
}

void CopyBeamList(Translator& t) {
  MusicState& m = t.Music;
  if (!m.GroupPending) ReportError(t.Report, "!\\beamlist-Befehl muß zwischen \\group und \\go stehen!"_cp);
  EmitText(t, "\\def\\beamlist{");
  ExpectEnvOpen(t);
  for (;;) {
    EmitText(t, "\\\\{");
    char c = NextChar(t.In);
    bool first = true;
    for (;;) {
      if (c == '/' || c == '>') {
        if (!first) break;
        // An empty level: a "/" is skipped, a ">" ends it.
        if (c == '>') break;
      } else if (c == '.' || c == ',') {
        const char next = PeekChar(t.In);
        if (next != '/' && next != '>') EmitText(t, ",");
      } else if (c == '+') {
        EmitText(t, "-");
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        EmitText(t, std::string(1, c));
      } else {
        ReportError(t.Report, "!Unerlaubtes Zeichen in \\beamlist. (ign't; \\beamlist mit '>' beenden.)");
      }
      first = false;
      // At the end of the source nothing more can end the list.
      if (t.In.EndOfSource) {
        c = '>';
        break;
      }
      c = NextChar(t.In);
    }
    EmitText(t, ",}");
    if (c != '/') break;
  }
  EmitText(t, "}");
  m.BeamListGiven = true;
}

void GoCommand(Translator& t) {
  MusicState& m = t.Music;
  if (m.Next.InChord) {
    ReportError(t.Report, "!: \\go im Akkord, dat is' Schrott in Hochpotenz! (ign't)");
  } else if (!m.GroupPending) {
    ReportError(t.Report, "!Was soll \\go ohne group bewirken ??");
  } else {
    CloseList(t);
  }
}

}  // namespace korvelt
