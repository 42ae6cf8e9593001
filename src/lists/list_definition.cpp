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
PositionRange ReadRange(Job& job, const MusicState& m) {
  int first = 1;
  int last = m.ListPositionCount;
  if (PeekChar(job) == '<') {
    TakePeekedChar(job);
    first = ReadUnsignedNumber(job, false);
    last = ReadUnsignedNumber(job, true);
  }
  PositionRange range;
  auto check = [&](int position, bool& replaced) -> std::uint8_t {
    if (position >= 1 && position <= m.ListPositionCount) return static_cast<std::uint8_t>(position);
    replaced = true;
    return ReportNoteBeyondGroup(job);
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

void StartList(Job& job, MusicState& m, EnvKind kind) {
  ExpectEnvOpen(job, m);
  if (m.InList) {
    ReportError(job, "!Listendefinition (group, slur oder beam) bereits im Gange!!");
    PushEnv(job, m, EnvIgnored);
    return;
  }
  PushEnv(job, m, kind);
  if (kind == EnvGroup) m.GroupPending = true;
  m.InList = true;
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
  EmitText(job, m, "\\group{");
}

void DefineGroupSlur(Job& job, MusicState& m, std::string& command_name) {
  if (m.InList) {
    ReportError(job, "!\\g?slur nicht definieren, solange die Liste noch nicht (mit '>') beendet ist!");
  }
  if (!m.GroupPending) ReportError(job, "!Was soll das, ohne group davor?");
  command_name.erase(1, 1);
  EmitText(job, m, command_name);
  const PositionRange range = ReadRange(job, m);
  EmitNumber(job, m, SlurHead(m, range.First, range.FirstReplaced));
  EmitNumber(job, m, SlurHead(m, range.Last, range.LastReplaced));
}

void DefineGroupBeam(Job& job, MusicState& m, std::string& command_name) {
  if (m.InList) {
    ReportError(job, "!\\g?beam nicht definieren, solange die Liste noch nicht (mit '>') beendet ist!");
  }
  if (!m.GroupPending) ReportError(job, "!Was soll das, ohne group davor?");
  m.BeamsDefined = true;
  if (m.BeamCount == kBeamRanges) {
    ReportError(job, "!Zu viele beams in group !!");
  } else {
    ++m.BeamCount;
  }
  const PositionRange range = ReadRange(job, m);
  m.BeamRanges[m.BeamCount] = {range.First, range.Last};
  const bool lower = command_name.size() > 2 && command_name[2] == 'l';
  if (m.BeamCount == 1) {
    m.BeamsUp = !lower;
  } else if (lower == m.BeamsUp) {
    ReportError(job, "!MTeX erlaubt nur eine Richtung für Balken in einer group! (Richtung ign't)"_cp);
  }
}

void CopyBeamList(Job& job, MusicState& m, std::string&) {
  if (!m.GroupPending) ReportError(job, "!\\beamlist-Befehl muß zwischen \\group und \\go stehen!"_cp);
  EmitText(job, m, "\\def\\beamlist{");
  ExpectEnvOpen(job, m);
  for (;;) {
    EmitText(job, m, "\\\\{");
    char c = NextChar(job);
    bool first = true;
    for (;;) {
      if (c == '/' || c == '>') {
        if (!first) break;
        // An empty level: a "/" is skipped, a ">" ends it.
        if (c == '>') break;
      } else if (c == '.' || c == ',') {
        const char next = PeekChar(job);
        if (next != '/' && next != '>') EmitText(job, m, ",");
      } else if (c == '+') {
        EmitText(job, m, "-");
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        EmitText(job, m, std::string(1, c));
      } else {
        ReportError(job, "!Unerlaubtes Zeichen in \\beamlist. (ign't; \\beamlist mit '>' beenden.)");
      }
      first = false;
      // At the end of the source nothing more can end the list.
      if (job.EndOfSource) {
        c = '>';
        break;
      }
      c = NextChar(job);
    }
    EmitText(job, m, ",}");
    if (c != '/') break;
  }
  EmitText(job, m, "}");
  m.BeamListGiven = true;
}

void GoCommand(Job& job, MusicState& m, std::string&) {
  if (m.InChord) {
    ReportError(job, "!: \\go im Akkord, dat is' Schrott in Hochpotenz! (ign't)");
  } else if (!m.GroupPending) {
    ReportError(job, "!Was soll \\go ohne group bewirken ??");
  } else {
    CloseList(job, m);
  }
}

}  // namespace korvelt
