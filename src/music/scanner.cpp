// The character scanner: one table from character to action, and the loop
// that reads a music environment until its closing "!!".
#include "music/scanner.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "commands/command_reader.h"
#include "lists/list_closing.h"
#include "music/accent_prefixes.h"
#include "music/env_stack.h"
#include "music/music_state.h"
#include "music/output_writer.h"
#include "notes/note_emission.h"
#include "notes/spacing.h"
#include "platform/cp437.h"
#include "source/diagnostics.h"
#include "source/reader.h"
#include "music/text_mode.h"

namespace korvelt {
namespace {

// Code page 437 characters of the notation.
constexpr char kSection = '\x15';
constexpr char kPound = '\x9C';
constexpr char kGuillemetLeft = '\xAE';
constexpr char kGuillemetRight = '\xAF';
constexpr char kSharpS = '\xE1';
constexpr char kMicro = '\xE6';
constexpr char kDegree = '\xF8';
constexpr char kRoot = '\xFB';
constexpr char kSuperscriptN = '\xFC';
constexpr char kSuperscriptTwo = '\xFD';

// Outside space mode, a digit sets the note value of the notes that follow and clears the dots and
// explicit space left over. In space mode (after "#" or the root sign), it adds the value's length
// to the next note's explicit space instead, so "#44" adds digit 4's length twice.
void NoteValueDigit(MusicState& m, char digit) {
  if (!m.Next.SpaceMode) {
    m.Next.ExplicitSpace = 0;
    m.Dots = 0;
    m.InvisibleDots = 0;
    m.NoteDuration = DigitToDuration(digit);
    return;
  }
  m.SpaceDots = 0;
  m.SpaceDuration = DigitToDuration(digit);
  // Long initial parts add up without ever wrapping round.
  m.Next.ExplicitSpace = static_cast<std::int16_t>(
      std::min<int>(m.Next.ExplicitSpace + DurationToUnits(m.SpaceDuration), std::numeric_limits<std::int16_t>::max()));
}

// Five dots is the limit. Outside space mode a dot only counts toward the printed dots. In space
// mode it adds a share of the space value to the explicit space instead.
void Dot(Translator& t) {
  MusicState& m = t.Music;
  if (m.Dots == 5) {
    ReportError(t.Report, "!Was sollen denn sooo viele Punkte hinter einer Note? (ign't)");
    return;
  }
  if (!m.Next.SpaceMode) {
    ++m.Dots;
    return;
  }
  // The k-th dot adds the value's 2^k-th part, which must be whole 128ths.
  const int k = m.SpaceDots + 1;
  const int units = DurationToUnits(m.SpaceDuration);
  // Worked example for a value of 32 units: the dots add 16, 8, 4, 2 and 1. A sixth dot would need
  // 32 % 64 == 0, so it is refused. A dot from the eighth on is refused for any value.
  if (k >= 8 || units % (1 << k) != 0) {
    ReportError(t.Report, "!Dieser Punkt fordert weniger als den Platz einer 128stel-Note! (-> ign't)");
    return;
  }
  // SpaceDots advances only after the check passes, so a refused dot leaves the next dot aiming at
  // the same share.
  m.SpaceDots = static_cast<std::uint8_t>(k);
  m.Next.ExplicitSpace = static_cast<std::int16_t>(
      std::min<int>(m.Next.ExplicitSpace + units / (1 << k), std::numeric_limits<std::int16_t>::max()));
}

// Invisible dots are counted apart from m.Dots, which is all that EmitDots prints, and they cannot
// add space.
void InvisibleDot(Translator& t) {
  MusicState& m = t.Music;
  if (m.InvisibleDots == 5) {
    ReportError(t.Report, "!Was sollen denn sooo viele unsichtbare Punkte hinter einer Note? (ign't)");
  } else if (m.Next.SpaceMode) {
    ReportError(t.Report, "!Zur Angabe des sofort zu setzenden Platzanteils nur normale Punkte verwenden!");
  } else {
    ++m.InvisibleDots;
  }
}

// The score unit comes from the current note value unless NoScore is set. A "0" right after forces
// it even then, and that second "0" is taken in either case. Inside a chord or list with a spacing
// pattern running, the new width is reported as not taking effect at once, but it is still stored.
void ScoreUnit(Translator& t) {
  MusicState& m = t.Music;
  if (!m.NoScore || PeekChar(t.In) == '0') {
    if ((m.Next.InChord || m.Next.InList) && m.SpacingPatternActive) {
      ReportError(t.Report, "!Ausschlußbreite der neuen Partitureinheit kann nicht sofot realisiert werden!"_cp);
    }
    m.ScoreUnit = DurationToUnits(m.NoteDuration);
    if (m.SpacingPatternActive) EmitVarScore(t);
    m.ScoreUnitSet = true;
  }
  if (PeekChar(t.In) == '0') TakePeekedChar(t.In);
}

// In kNoteHeads' order 'g', 'h' and 'v' are the whole, half and quarter values. They are refused
// as the smallest tremolo unit, and the old unit is kept.
void Tremolo(Translator& t) {
  MusicState& m = t.Music;
  if (m.NoteDuration == 'g' || m.NoteDuration == 'h' || m.NoteDuration == 'v') {
    ReportError(t.Report, "!Der gewählte Notenwert kann nicht kleinste Tremoloeinheit sein! (=> ign.'t.)"_cp);
  } else {
    m.TremoloUnit = m.NoteDuration;
  }
}

// Counts up to four colons, including the one already read: ':' gives '1' (\leftrepeat), '::'
// gives '2' and ':::' gives '3'. A fourth colon is consumed before it is refused, so no colon is
// left over.
void RepeatSigns(Translator& t) {
  int colons = 1;
  while (colons < 4 && PeekChar(t.In) == ':') {
    TakePeekedChar(t.In);
    ++colons;
  }
  if (colons == 4) {
    ReportError(t.Report, "!'::::' (4x':') ist nicht definiert! (..wird wegignoriert.)");
  } else {
    EmitNote(t, static_cast<char>('0' + colons));
  }
}

// ';' followed by '<' writes \emptyspace with the raw text up to '>' as its argument. A bare ';'
// writes \hfill{}, and inside a list it is warned about but still written.
void Fill(Translator& t) {
  MusicState& m = t.Music;
  StartListElement(t);
  if (PeekChar(t.In) == '<') {
    TakePeekedChar(t.In);
    EmitText(t, "\\emptyspace");
    EmitTextArgument(t, '>');
    return;
  }
  EmitText(t, "\\hfill{}");
  if (m.Next.InList) ReportError(t.Report, "!\\hfill (';') kann sich in einer Liste nicht auswirken!");
}

// '<' pushes an environment in every case, so the matching '>' always has one to close: an ignored
// one in a chord or list, a no-score one under NoScore, and otherwise a simple one after "\wo{".
void OpenSimpleEnvironment(Translator& t) {
  MusicState& m = t.Music;
  if (m.Next.InChord || m.Next.InList) {
    ReportError(t.Report, "!Die einfache Umgebung (i.e. don't expand...) ist hier nicht sinnvoll!");
    PushEnv(t, EnvIgnored);
  } else if (m.NoScore) {
    PushEnv(t, EnvNoScore);
  } else {
    EmitText(t, "\\wo{");
    PushEnv(t, EnvSimple);
  }
}

// Valid only while EnvStack[1] is EnvTwo. Writing "}{" ends the first voice's argument and opens
// the second.
void TwoSeparator(Translator& t) {
  MusicState& m = t.Music;
  if (m.EnvStack[1] == EnvTwo) {
    EmitText(t, "}{");
    m.TwoUpperHalf = false;
  } else {
    ReportError(t.Report, "!Zweistimmentrennzeichen \"/\" in falscher Umgebung! (Syntax: \\two<../..>).");
  }
}

// 's' and the null note prefix share one flag, so a second of either before a note is refused.
// Unlike NullNotePrefix, 's' runs no command.
void InvisiblePrefix(Translator& t) {
  MusicState& m = t.Music;
  if (m.Next.NullNotePrefix) {
    ReportError(t.Report, "!Hier stimmt etwas nicht; Präfixbefehl für unsichtbare Note bereits gesetzt!"_cp);
  } else {
    m.Next.NullNotePrefix = true;
  }
}

void NullNotePrefix(Translator& t) {
  MusicState& m = t.Music;
  if (m.Next.NullNotePrefix) {
    ReportError(t.Report, "!Da stimmt was nicht; Präfixbef. für unsichtbare (Null-)Note bereits gesetzt!"_cp);
  } else {
    m.Next.NullNotePrefix = true;
    ExecuteCommand(t, "\\nullnote");
  }
}

// The superscript n and two both write a spacing note 's'; the two also suppresses the space after
// it. Without a score unit nothing is written, and the error shows only when NoScore is off.
void SpaceNote(Translator& t, bool suppress_space) {
  MusicState& m = t.Music;
  if (!m.ScoreUnitSet) {
    if (!m.NoScore) ReportError(t.Report, "!Das ist nicht erlaubt, solange keine Partitureinheit festgelegt ist!");
    return;
  }
  if (m.Next.NullNotePrefix) {
    ReportError(t.Report, "!Vorangegangenes 's'/'µ' wird ignoriert (d.h. an dieser Stelle gelöscht.)."_cp);
  }
  if (suppress_space) m.Next.SuppressNextSpace = true;
  EmitNote(t, 's');
}

// Signs add up in Next.Accidentals, +1 per 'x' and -1 per 'b', until a note takes them. 'n' sets
// Natural separately.
void Sharp(Translator& t) {
  MusicState& m = t.Music;
  if (m.Next.Accidentals > 2) {
    ReportError(t.Report, "!Nicht mehr als doppeltes Kreuz vor einer Note möglich! (ign't)"_cp);
  } else {
    ++m.Next.Accidentals;
  }
}

void Flat(Translator& t) {
  MusicState& m = t.Music;
  if (m.Next.Accidentals < -2) {
    ReportError(t.Report, "!Nicht mehr als doppeltes b (flat) vor einer Note möglich! (ign't)"_cp);
  } else {
    --m.Next.Accidentals;
  }
}

void NaturalSign(Translator& t) {
  MusicState& m = t.Music;
  if (m.Next.Natural) {
    ReportError(t.Report, "!Nur einfaches Auflösungszeichen vor einer Note möglich! (war schon.)"_cp);
  } else {
    m.Next.Natural = true;
  }
}

// 't' must be followed by 1..4, which picks the rest from kRests. Any other character is left
// unread for the loop to take next.
void BarRests(Translator& t) {
  MusicState& m = t.Music;
  const char next = PeekChar(t.In);
  if (next < '1' || next > '4') {
    ReportError(t.Report, "!Ziffer zwischen 1 und 4 erwartet!");
    return;
  }
  const char count = TakePeekedChar(t.In);
  // Inside a list the rests form an element of their own, closed below.
  StartListElement(t);
  static constexpr const char* kRests[] = {"\\pg", "\\dpd", "\\dpg", "\\dpdd"};
  EmitText(t, kRests[count - '1']);
  FinishNoteElement(t);
  // Clearing the flag after FinishNoteElement makes the next note in the list open an element of
  // its own.
  m.ListElementOpen = false;
}

// Each character is warned about once per music environment, because the flags live in the
// MusicState that TranslateMusic replaces for each environment.
void UnknownCharacter(Translator& t, char c) {
  MusicState& m = t.Music;
  bool& reported = m.UnknownCharReported[static_cast<unsigned char>(c)];
  if (reported) return;
  ReportWarning(t.Report, "!Unbekanntes Zeichen '" + std::string(1, c) + "' wird hier und auch im folgenden ignoriert.");
  reported = true;
}

/// Acts on one character of the notation (letters already folded to lower case).
void Dispatch(Translator& t, char c) {
  MusicState& m = t.Music;
  // Upper-case letters never arrive here: TranslateMusic folds A..Z first, so each case label
  // serves both cases.
  switch (c) {
    case ' ':
    case kEmptyLineMark: return;
    case '"': return CopyQuotedTeX(t);
    case '#':
    case kRoot: m.Next.SpaceMode = true; return;
    case '$': return ExecuteCommand(t, "\\lchord");
    case '%': return SkipRestOfLine(t.In);
    case '&': return ExecuteCommand(t, "\\rchord");
    case '\'':
    // Octave marks add up ('\'' and '+' up, ',' and '-' down), and EmitNote turns the count into
    // an octave when the next note comes.
    case '+': m.OctaveMarks = Wrap8(m.OctaveMarks + 1); return;
    case ',':
    case '-': m.OctaveMarks = Wrap8(m.OctaveMarks - 1); return;
    // While a group is pending, slurs and beams use the group forms of their commands.
    case '(': return ExecuteCommand(t, m.GroupPending ? "\\guslur" : "\\uslur");
    case ')': return ExecuteCommand(t, m.GroupPending ? "\\glslur" : "\\lslur");
    // '**' is a double bar (kind 't'); a single '*' is a bar line.
    case '*':
      if (PeekChar(t.In) == '*') {
        TakePeekedChar(t.In);
        return EmitNote(t, 't');
      }
      return EmitNote(t, '|');
    case '.': return Dot(t);
    case '/': return TwoSeparator(t);
    case '0': return ScoreUnit(t);
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8': return NoteValueDigit(m, c);
    case '9': return Tremolo(t);
    case ':': return RepeatSigns(t);
    case ';': return Fill(t);
    case '<': return OpenSimpleEnvironment(t);
    case '=': return EmitNote(t, '=');
    case '>': return CloseEnv(t);
    case '?': return FlushPendingSpace(t);
    case '@': return ExecuteCommand(t, "\\nullbox");
    case '[': return ExecuteCommand(t, m.GroupPending ? "\\gubeam" : "\\ubeam");
    case '\\': return ExecuteCommand(t, "");
    case ']': return ExecuteCommand(t, m.GroupPending ? "\\glbeam" : "\\lbeam");
    case '^':
    case '_': return FixedAccent(t, c);
    case 'a':
    case 'c':
    case 'd':
    case 'e':
    case 'f':
    case 'g':
    case 'h': return EmitNote(t, c);
    case 'b': return Flat(t);
    case 'i': return ExecuteCommand(t, "\\caesura");
    case 'j': return ExecuteCommand(t, "\\linebreak");
    case 'k': return ExecuteCommand(t, "\\klein");
    case 'l': return ExecuteCommand(t, "\\liftbox");
    case 'm': return ExecuteCommand(t, "\\beamlist");
    case 'n': return NaturalSign(t);
    case 'o': return ExecuteCommand(t, "\\normal");
    // 'p' and 'r' both write a rest.
    case 'p':
    case 'r': return EmitNote(t, 'r');
    // A blank TremoloUnit is what EmitNote tests for to write plain, non-tremolo notes.
    case 'q': m.TremoloUnit = ' '; return;
    case 's': return InvisiblePrefix(t);
    case 't': return BarRests(t);
    case 'u': return ExecuteCommand(t, "\\fullbreak");
    case 'v': return ExecuteCommand(t, "\\nullnote");
    case 'w': return ExecuteCommand(t, "\\width");
    case 'x': return Sharp(t);
    // A 'y' typed after a sign is written after the signs, and one typed before any sign is
    // written before them, by EmitGivenAccidentals.
    case 'y':
      if (m.Next.Natural || m.Next.Accidentals != 0) {
        ++m.Next.YMarksAfter;
      } else {
        ++m.Next.YMarksBefore;
      }
      return;
    case 'z': return ExecuteCommand(t, "\\possbreak");
    case '{': return ExecuteCommand(t, "\\group");
    case '|': return ExecuteCommand(t, "\\two");
    case '}': return CloseList(t);
    case kSection:
    case kPound:
    case kMicro: return NullNotePrefix(t);
    case kGuillemetLeft: return ExecuteCommand(t, "\\cresc");
    case kGuillemetRight: return ExecuteCommand(t, "\\decresc");
    case kSharpS: return ExecuteCommand(t, "\\newpage");
    case kDegree: return InvisibleDot(t);
    case kSuperscriptN: return SpaceNote(t, false);
    case kSuperscriptTwo: return SpaceNote(t, true);
    default: return UnknownCharacter(t, c);
  }
}

/// What the music loop can do with a character without the reader or the
/// diagnostics; everything else goes to Dispatch.
enum CommonClass : std::uint8_t {
  // kNeedsDispatch is 0, so every character that the table does not list falls through to
  // Dispatch.
  kNeedsDispatch = 0,
  kBlank,       // a blank, or an empty line
  kNoteLetter,  // c d e f g a h, either case
  kRest,        // p r, either case
  kValueDigit,  // 1..8
  kOctaveUp,    // ' +
  kOctaveDown,  // , -
  kDot,
  kBar,         // * (and ** a double bar)
};

// Built at compile time. The value-initialized array leaves each entry not set below as
// kNeedsDispatch.
constexpr auto kCommonClasses = [] {
  std::array<CommonClass, 256> classes{};
  auto set = [&](std::string_view chars, CommonClass c) {
    for (const char ch : chars) classes[static_cast<unsigned char>(ch)] = c;
  };
  set(" \xFF", kBlank);
  set("cdefgahCDEFGAH", kNoteLetter);
  set("prPR", kRest);
  set("12345678", kValueDigit);
  set("'+", kOctaveUp);
  set(",-", kOctaveDown);
  set(".", kDot);
  set("*", kBar);
  return classes;
}();

/// Takes the characters of the current line that ask nothing of the reader
/// or the diagnostics (blanks, note values, dots, octave marks and common
/// notes) straight from the window, and stops before the first that does.
void TakeCommonCharacters(Translator& t) {
  MusicState& m = t.Music;
  const std::string_view cells = PlainCells(t.In);
  std::size_t i = 0;
  for (; i < cells.size(); ++i) {
    const char c = cells[i];
    if (c == ' ') continue;  // every other character of most music
    switch (kCommonClasses[static_cast<unsigned char>(c)]) {
      case kBlank: continue;
      case kValueDigit: NoteValueDigit(m, c); continue;
      case kOctaveUp: m.OctaveMarks = Wrap8(m.OctaveMarks + 1); continue;
      case kOctaveDown: m.OctaveMarks = Wrap8(m.OctaveMarks - 1); continue;
      // A dot in space mode, or a sixth printed dot, stops the fast path so that Dot can add space
      // or report the error.
      case kDot:
        if (m.Next.SpaceMode || m.Dots == 5) break;
        ++m.Dots;
        continue;
      // c | 0x20 folds A..Z to lower case and leaves lower-case letters unchanged. When
      // EmitCommonNote returns false, the note needs the full path, so the scan stops before it.
      case kNoteLetter:
        if (EmitCommonNote(t, static_cast<char>(c | 0x20))) continue;
        break;
      case kRest:
        if (EmitCommonNote(t, 'r')) continue;
        break;
      case kBar:
        // A "*" or "%" after it, or the line's end, is the reader's to look at.
        if (i + 1 == cells.size() || cells[i + 1] == '*' || cells[i + 1] == '%' || !EmitCommonNote(t, '|')) break;
        continue;
      case kNeedsDispatch: break;
    }
    // Every case that breaks out of the switch lands here and ends the scan, leaving that
    // character for NextChar.
    break;
  }
  // Only the i characters already handled are taken from the reader.
  ConsumePlainCells(t.In, i);
}

}  // namespace

// Each environment starts from a fresh MusicState with no owed space. The "<" on the screen pairs
// with the ">" that EndSong writes.
void TranslateMusic(Translator& t) {
  t.Music = MusicState{};
  ResetQuestionModes(t.Report);
  t.PendingSpace = 0;
  t.Report.Screen.Write("<");
  for (;;) {
    // A song still open at the end of the source is closed by the report.
    if (!t.MusicOpen || t.In.EndOfSource) break;
    // The fast path runs before every character the loop reads itself, so runs of plain notes
    // bypass NextChar and Dispatch.
    TakeCommonCharacters(t);
    char c = NextChar(t.In);
    // Only ASCII A..Z are folded; code page 437 characters keep their values for Dispatch.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    // Inside music a '!' is the closing "!!" or half of it. HandleBang ends the song either way,
    // and that clears MusicOpen and ends the loop.
    if (c == '!') {
      HandleBang(t, false);
      continue;
    }
    Dispatch(t, c);
  }
  // Reached after the closing "!!" or at the end of the source.
  ReportOpenEnvironments(t);
}

}  // namespace korvelt
