// The command table, one row per command with its handler and data, the
// reading of a name and its lookup, and the argument readers.
#include "commands/command_reader.h"

#include <array>

#include "commands/accents_boxes.h"
#include "commands/clef_key.h"
#include "commands/layout.h"
#include "lists/list_definition.h"
#include "platform/cp437.h"
#include "source/diagnostics.h"
#include "source/reader.h"

namespace korvelt {
namespace {

void NoScoreCommand(Translator& t, const CommandRow&) { t.Music.NoScore = true; }
void OnScoreCommand(Translator& t, const CommandRow&) { t.Music.NoScore = false; }
void InverseHalfBeamsCommand(Translator& t, const CommandRow&) { t.Music.InverseHalfBeams = true; }
void NormalHalfBeamsCommand(Translator& t, const CommandRow&) { t.Music.InverseHalfBeams = false; }
// \shr (Value 1) sets ShiftRight and \shl (Value 0) clears it; both mark a shifted head as
// pending.
void ShiftHeadCommand(Translator& t, const CommandRow& row) {
  MusicState& m = t.Music;
  m.Next.ShiftedHeadPending = true;
  m.ShiftRight = row.Value != 0;
}

// The row's Value is the EnvKind of the list to start.
void StartListCommand(Translator& t, const CommandRow& row) { StartList(t, static_cast<EnvKind>(row.Value)); }

void GroupSlurCommand(Translator& t, const CommandRow& row) { DefineGroupSlur(t, row.Text); }
void GroupBeamCommand(Translator& t, const CommandRow& row) { DefineGroupBeam(t, row.Value != 0); }
void BeamListCommand(Translator& t, const CommandRow&) { CopyBeamList(t); }
void GoCommandRow(Translator& t, const CommandRow&) { GoCommand(t); }

// Names must be distinct: lookup stops at the first match along a probe chain, which is the
// earlier row, so a later duplicate would never run. The Value and Text columns mean what each
// handler reads from them.
constexpr std::array kCommands{
    CommandRow{"\\bass", ClefCommand, 12},
    CommandRow{"\\bariton", ClefCommand, 10},
    CommandRow{"\\tenor", ClefCommand, 8},
    CommandRow{"\\alto", ClefCommand, 6},
    CommandRow{"\\mezzosopran", ClefCommand, 4},
    CommandRow{"\\sopran", ClefCommand, 2},
    CommandRow{"\\vio", ClefCommand, 0},
    CommandRow{"\\C", OutputKeyCommand, 0},
    CommandRow{"\\G", OutputKeyCommand, 1},
    CommandRow{"\\D", OutputKeyCommand, 2},
    CommandRow{"\\A", OutputKeyCommand, 3},
    CommandRow{"\\E", OutputKeyCommand, 4},
    CommandRow{"\\H", OutputKeyCommand, 5},
    CommandRow{"\\Fis", OutputKeyCommand, 6},
    CommandRow{"\\Cis", OutputKeyCommand, 7},
    CommandRow{"\\F", OutputKeyCommand, -1},
    CommandRow{"\\B", OutputKeyCommand, -2},
    CommandRow{"\\Es", OutputKeyCommand, -3},
    CommandRow{"\\As", OutputKeyCommand, -4},
    CommandRow{"\\Des", OutputKeyCommand, -5},
    CommandRow{"\\Ges", OutputKeyCommand, -6},
    CommandRow{"\\Ces", OutputKeyCommand, -7},
    CommandRow{"\\shiftfrom", ShiftFromCommand},
    CommandRow{"\\noshift", NoShiftCommand},
    CommandRow{"\\noscore", NoScoreCommand},
    CommandRow{"\\onscore", OnScoreCommand},
    CommandRow{"\\width", WidthCommand},
    CommandRow{"\\oldskips", OldSkipsCommand},
    CommandRow{"\\hsmall", SpacingPatternCommand},
    CommandRow{"\\small", SpacingPatternCommand},
    CommandRow{"\\universal", SpacingPatternCommand},
    CommandRow{"\\wide", SpacingPatternCommand},
    CommandRow{"\\loose", SpacingPatternCommand},
    CommandRow{"\\invershalfbeams", InverseHalfBeamsCommand},
    CommandRow{"\\normalhalfbeams", NormalHalfBeamsCommand},
    CommandRow{"\\c", MeterCommand, 0, "\\meter{}/{\\music\\mC}"},
    CommandRow{"\\ab", MeterCommand, 0, "\\meter{}/{\\music\\allabreve}"},
    CommandRow{"\\drei", MeterCommand, 0, "\\meter{}/{\\raise0.7\\nhw\\hbox{3}}"},
    CommandRow{"\\meter", MeterCommand},
    CommandRow{"\\klein", NoteSizeCommand},
    CommandRow{"\\normal", NoteSizeCommand},
    CommandRow{"\\stac", VariableAccentCommand},
    CommandRow{"\\stacca", VariableAccentCommand, 0, "\\staccatissimo"},
    CommandRow{"\\tr", VariableAccentCommand},
    CommandRow{"\\trbrack", VariableAccentCommand},
    CommandRow{"\\tenuto", VariableAccentCommand},
    CommandRow{"\\plus", VariableAccentCommand},
    CommandRow{"\\cresc", CrescCommand},
    CommandRow{"\\decresc", CrescCommand},
    CommandRow{"\\liftbox", LiftBoxCommand},
    CommandRow{"\\nullbox", NullBoxCommand},
    CommandRow{"\\nullnote", NullNoteCommand},
    CommandRow{"\\scorenull", ScoreNullCommand},
    CommandRow{"\\shr", ShiftHeadCommand, 1},
    CommandRow{"\\shl", ShiftHeadCommand, 0},
    CommandRow{"\\lchord", ChordCommand, EnvChordLeft},
    CommandRow{"\\rchord", ChordCommand, EnvChordRight},
    CommandRow{"\\two", TwoCommand},
    CommandRow{"\\ubeam", StartListCommand, EnvUpperBeam},
    CommandRow{"\\lbeam", StartListCommand, EnvLowerBeam},
    CommandRow{"\\uslur", StartListCommand, EnvUpperSlur},
    CommandRow{"\\lslur", StartListCommand, EnvLowerSlur},
    CommandRow{"\\group", StartListCommand, EnvGroup},
    CommandRow{"\\glslur", GroupSlurCommand, 0, "\\lslur"},
    CommandRow{"\\guslur", GroupSlurCommand, 0, "\\uslur"},
    CommandRow{"\\glbeam", GroupBeamCommand, 1},
    CommandRow{"\\gubeam", GroupBeamCommand, 0},
    CommandRow{"\\beamlist", BeamListCommand},
    CommandRow{"\\go", GoCommandRow},
    CommandRow{"\\kasten", SignCommand, 0, "\\1"},
    CommandRow{"\\rep", SignCommand, 0, "\\2"},
    CommandRow{"\\netsak", SignCommand, 0, "\\*"},
    CommandRow{"\\possbreak", BreakCommand, 0, "\\+"},
    CommandRow{"\\fullbreak", BreakCommand},
    CommandRow{"\\linebreak", BreakCommand},
    CommandRow{"\\newpage", BreakCommand},
    CommandRow{"\\caesura", CaesuraCommand},
    CommandRow{"\\strich", StrokeCommand},
};

// Commands are found through an open-addressing hash table built at compile
// time: a few instructions and mostly one comparison per command read.
constexpr std::size_t kCommandSlots = 256;

// Hashes the length, the character after the backslash and the last character: \C gives (2*37 +
// 67*11 + 67) % 256 = 878 % 256 = 110. A one-character name uses 0 for the second; an empty one
// must not reach back(), which FindCommand ensures.
constexpr std::size_t SlotOf(std::string_view name) {
  const std::size_t second = name.size() > 1 ? static_cast<unsigned char>(name[1]) : 0U;
  const std::size_t last = static_cast<unsigned char>(name.back());
  return (name.size() * 37 + second * 11 + last) % kCommandSlots;
}

constexpr auto kCommandSlotTable = [] {
  // Under half full means some slot always stays -1, which ends every probe in FindCommand, also
  // for names that are absent.
  static_assert(kCommands.size() < kCommandSlots / 2, "the hash table stays at most half full");
  std::array<std::int16_t, kCommandSlots> slots{};
  // -1 marks a free slot; other entries are row indices, which fit in int16 since the table has
  // fewer than 128 rows.
  slots.fill(-1);
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    std::size_t slot = SlotOf(kCommands[i].Name);
    while (slots[slot] != -1) slot = (slot + 1) % kCommandSlots;
    slots[slot] = static_cast<std::int16_t>(i);
  }
  return slots;
}();


bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::span<const CommandRow> CommandTable() { return kCommands; }

const CommandRow* FindCommand(std::string_view name) {
  // Checked before SlotOf, which reads the last character.
  if (name.empty()) return nullptr;
  for (std::size_t slot = SlotOf(name);; slot = (slot + 1) % kCommandSlots) {
    const int row = kCommandSlotTable[slot];
    // A free slot ends the chain, so the name is no command.
    if (row < 0) return nullptr;
    if (kCommands[static_cast<std::size_t>(row)].Name == name) return &kCommands[static_cast<std::size_t>(row)];
  }
}

void ExecuteCommand(Translator& t, std::string_view name) {
  // A given name is cut to kMaxCommandName characters, as ReadCommandName would cut it; an unknown
  // name only reports an error.
  const std::string command_name = name.empty() ? ReadCommandName(t) : std::string(name.substr(0, kMaxCommandName));
  if (const CommandRow* row = FindCommand(command_name)) {
    row->Handler(t, *row);
    return;
  }
  ReportError(t.Report, "!Befehl in KorVelt nicht definiert! (Für TeX in \" \" schreiben.)"_cp);
}

// Reads one character at a time: for \bass4 it returns "\bass" and leaves '4' unread for the
// caller.
std::string ReadCommandName(Translator& t) {
  std::string name = "\\";
  bool overflow = false;
  for (;;) {
    // The first character after the backslash is always taken, letter or not, so "\+" yields the
    // name "\+"; later ones only while the next is an ASCII letter.
    const char c = NextChar(t.In);
    // Names stop at 40 characters including the backslash; further letters are still consumed but
    // dropped, and reported once after the loop.
    if (name.size() == kMaxCommandName) {
      overflow = true;
    } else {
      name += c;
    }
    // A name is made of ASCII letters and never runs into a comment or onto the next line.
    if (!IsAsciiLetter(PeekChar(t.In)) || AtNameEnd(t.In)) break;
  }
  if (overflow) ReportError(t.Report, "!So lange Befehlsnamen gibt's hier gar nicht! (abgeschnitten...)");
  return name;
}

int ReadSignedDigit(Translator& t) {
  const char next = PeekChar(t.In);
  // Only '-', '+' or '0' may start the number; anything else, even a digit such as '5', is left
  // unread and gives 0.
  if (next != '-' && next != '+' && next != '0') {
    ReportError(t.Report, "!Hier sollte eine 0 oder ein Vorz. mit nachf. Ziffer stehen! (0 eingesetzt.)");
    return 0;
  }
  char c = TakePeekedChar(t.In);
  const bool negative = c == '-';
  // After a sign the next character is consumed whether or not it is a digit; "-3" gives -3, "+0"
  // and "0" give 0.
  if (c == '-' || c == '+') c = NextChar(t.In);
  if (!IsDigit(c)) {
    ReportError(t.Report, "!Einstellige Zahl erwartet! (±0 eingesetzt)"_cp);
    return 0;
  }
  return negative ? -(c - '0') : c - '0';
}

int ReadUnsignedNumber(Translator& t, bool closing) {
  char c = NextChar(t.In);
  // The first character is consumed even when it is not a digit; the substitute 1 skips the check
  // of the ending character.
  if (!IsDigit(c)) {
    ReportError(t.Report, "!Ganze Zahl ohne Vorzeichen erwartet! (1 eingesetzt)");
    return 1;
  }
  int value = 0;
  bool refused = false;
  while (IsDigit(c)) {
    const int next = value * 10 + (c - '0');
    // Digits are taken while the value stays within 255; the first that would pass it is reported
    // once, and it and all later digits are consumed but ignored: "300" gives 30.
    if (!refused && next <= 255) {
      value = next;
    } else if (!refused) {
      ReportError(t.Report, "!Zahl zu groß! (Diese und alle weiteren Ziffern werden ignoriert)"_cp);
      refused = true;
    }
    c = NextChar(t.In);
  }
  // A fraction is skipped only when a digit follows the point: "3.5>" gives 3 and ends on '>',
  // while in "3.>" the point stays the ending character and '>' is left unread.
  if (c == '.' || c == ',') {
    ReportError(t.Report, "!Dezimalbruch hier nicht erlaubt! (ab '" + std::string(1, c) + "' ign't.)");
    if (IsDigit(PeekChar(t.In))) {
      c = TakePeekedChar(t.In);
      while (IsDigit(c)) c = NextChar(t.In);
    }
  }
  // The ending character has been consumed either way, e.g. the '/' between \meter's two numbers,
  // whose second must end with '>'.
  if (closing && c != '>') ReportError(t.Report, "!Hier muß nach den Syntaxregeln '>' stehen!"_cp);
  if (!closing && c == '>') ReportError(t.Report, "!Hier muß nach den Syntaxregeln etwas anderes als '>' stehen!"_cp);
  return value;
}

std::uint8_t ReportNoteBeyondGroup(Translator& t) {
  ReportError(t.Report, "!So viele Noten sind in dieser group gar nicht drin! (1 eingesetzt)");
  return 1;
}

}  // namespace korvelt
