#include "music/scanner.h"

#include <algorithm>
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
#include "source/text_mode.h"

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

void NoteValueDigit(MusicState& m, char digit) {
  if (!m.SpaceMode) {
    m.ExplicitSpace = 0;
    m.Dots = 0;
    m.InvisibleDots = 0;
    m.NoteDuration = DigitToDuration(digit);
    return;
  }
  m.SpaceDots = 0;
  m.SpaceDuration = DigitToDuration(digit);
  // Long initial parts add up without ever wrapping round.
  m.ExplicitSpace = static_cast<std::int16_t>(
      std::min<int>(m.ExplicitSpace + DurationToUnits(m.SpaceDuration), std::numeric_limits<std::int16_t>::max()));
}

void Dot(Job& job, MusicState& m) {
  if (m.Dots == 5) {
    ReportError(job, "!Was sollen denn sooo viele Punkte hinter einer Note? (ign't)");
    return;
  }
  if (!m.SpaceMode) {
    ++m.Dots;
    return;
  }
  const int k = m.SpaceDots + 1;
  const int units = DurationToUnits(m.SpaceDuration);
  if (k >= 8 || units % zweihoch(job.Screen, static_cast<std::uint8_t>(k)) != 0) {
    ReportError(job, "!Dieser Punkt fordert weniger als den Platz einer 128stel-Note! (-> ign't)");
    return;
  }
  m.SpaceDots = static_cast<std::uint8_t>(k);
  m.ExplicitSpace = static_cast<std::int16_t>(std::min<int>(
      m.ExplicitSpace + units / zweihoch(job.Screen, static_cast<std::uint8_t>(k)),
      std::numeric_limits<std::int16_t>::max()));
}

void InvisibleDot(Job& job, MusicState& m) {
  if (m.InvisibleDots == 5) {
    ReportError(job, "!Was sollen denn sooo viele unsichtbare Punkte hinter einer Note? (ign't)");
  } else if (m.SpaceMode) {
    ReportError(job, "!Zur Angabe des sofort zu setzenden Platzanteils nur normale Punkte verwenden!");
  } else {
    ++m.InvisibleDots;
  }
}

void ScoreUnit(Job& job, MusicState& m) {
  if (!m.NoScore || PeekChar(job) == '0') {
    if ((m.InChord || m.InList) && m.SpacingPatternActive) {
      ReportError(job, "!Ausschlußbreite der neuen Partitureinheit kann nicht sofot realisiert werden!"_cp);
    }
    m.ScoreUnit = DurationToUnits(m.NoteDuration);
    if (m.SpacingPatternActive) EmitVarScore(job, m);
    m.ScoreUnitSet = true;
  }
  if (PeekChar(job) == '0') TakePeekedChar(job);
}

void Tremolo(Job& job, MusicState& m) {
  if (m.NoteDuration == 'g' || m.NoteDuration == 'h' || m.NoteDuration == 'v') {
    ReportError(job, "!Der gewählte Notenwert kann nicht kleinste Tremoloeinheit sein! (=> ign.'t.)"_cp);
  } else {
    m.TremoloUnit = m.NoteDuration;
  }
}

void RepeatSigns(Job& job, MusicState& m) {
  int colons = 1;
  while (colons < 4 && PeekChar(job) == ':') {
    TakePeekedChar(job);
    ++colons;
  }
  if (colons == 4) {
    ReportError(job, "!'::::' (4x':') ist nicht definiert! (..wird wegignoriert.)");
  } else {
    EmitNote(job, m, static_cast<char>('0' + colons));
  }
}

void Fill(Job& job, MusicState& m) {
  StartListElement(job, m);
  if (PeekChar(job) == '<') {
    TakePeekedChar(job);
    EmitText(job, m, "\\emptyspace");
    EmitTextArgument(job, m, '>');
    return;
  }
  EmitText(job, m, "\\hfill{}");
  if (m.InList) ReportError(job, "!\\hfill (';') kann sich in einer Liste nicht auswirken!");
}

void OpenSimpleEnvironment(Job& job, MusicState& m) {
  if (m.InChord || m.InList) {
    ReportError(job, "!Die einfache Umgebung (i.e. don't expand...) ist hier nicht sinnvoll!");
    PushEnv(job, m, EnvIgnored);
  } else if (m.NoScore) {
    PushEnv(job, m, EnvNoScore);
  } else {
    EmitText(job, m, "\\wo{");
    PushEnv(job, m, EnvSimple);
  }
}

void TwoSeparator(Job& job, MusicState& m) {
  if (m.EnvStack[1] == EnvTwo) {
    EmitText(job, m, "}{");
    m.TwoUpperHalf = false;
  } else {
    ReportError(job, "!Zweistimmentrennzeichen \"/\" in falscher Umgebung! (Syntax: \\two<../..>).");
  }
}

void InvisiblePrefix(Job& job, MusicState& m) {
  if (m.NullNotePrefix) {
    ReportError(job, "!Hier stimmt etwas nicht; Präfixbefehl für unsichtbare Note bereits gesetzt!"_cp);
  } else {
    m.NullNotePrefix = true;
  }
}

void NullNotePrefix(Job& job, MusicState& m) {
  if (m.NullNotePrefix) {
    ReportError(job, "!Da stimmt was nicht; Präfixbef. für unsichtbare (Null-)Note bereits gesetzt!"_cp);
  } else {
    m.NullNotePrefix = true;
    ExecuteCommand(job, m, "\\nullnote");
  }
}

void SpaceNote(Job& job, MusicState& m, bool suppress_space) {
  if (!m.ScoreUnitSet) {
    if (!m.NoScore) ReportError(job, "!Das ist nicht erlaubt, solange keine Partitureinheit festgelegt ist!");
    return;
  }
  if (m.NullNotePrefix) {
    ReportError(job, "!Vorangegangenes 's'/'µ' wird ignoriert (d.h. an dieser Stelle gelöscht.)."_cp);
  }
  if (suppress_space) m.SuppressNextSpace = true;
  EmitNote(job, m, 's');
}

void Sharp(Job& job, MusicState& m) {
  if (m.Accidentals > 2) {
    ReportError(job, "!Nicht mehr als doppeltes Kreuz vor einer Note möglich! (ign't)"_cp);
  } else {
    ++m.Accidentals;
  }
}

void Flat(Job& job, MusicState& m) {
  if (m.Accidentals < -2) {
    ReportError(job, "!Nicht mehr als doppeltes b (flat) vor einer Note möglich! (ign't)"_cp);
  } else {
    --m.Accidentals;
  }
}

void NaturalSign(Job& job, MusicState& m) {
  if (m.Natural) {
    ReportError(job, "!Nur einfaches Auflösungszeichen vor einer Note möglich! (war schon.)"_cp);
  } else {
    m.Natural = true;
  }
}

void BarRests(Job& job, MusicState& m) {
  const char next = PeekChar(job);
  if (next < '1' || next > '4') {
    ReportError(job, "!Ziffer zwischen 1 und 4 erwartet!");
    return;
  }
  m.CurrentChar = TakePeekedChar(job);
  // Inside a list the rests form an element of their own, closed below.
  StartListElement(job, m);
  static constexpr const char* kRests[] = {"\\pg", "\\dpd", "\\dpg", "\\dpdd"};
  EmitText(job, m, kRests[m.CurrentChar - '1']);
  FinishNoteElement(job, m);
  m.ListElementOpen = false;
}

void UnknownCharacter(Job& job, MusicState& m, char c) {
  bool& reported = m.UnknownCharReported[static_cast<unsigned char>(c)];
  if (reported) return;
  ReportWarning(job, "!Unbekanntes Zeichen '" + std::string(1, c) + "' wird hier und auch im folgenden ignoriert.");
  reported = true;
}

/// Acts on one character of the notation (letters already folded to lower case).
void Dispatch(Job& job, MusicState& m, char c) {
  switch (c) {
    case ' ':
    case kEmptyLineMark: return;
    case '"': return CopyQuotedTeX(job, m);
    case '#':
    case kRoot: m.SpaceMode = true; return;
    case '$': return ExecuteCommand(job, m, "\\lchord");
    case '%': return SkipRestOfLine(job);
    case '&': return ExecuteCommand(job, m, "\\rchord");
    case '\'':
    case '+': m.OctaveMarks = Wrap8(m.OctaveMarks + 1); return;
    case ',':
    case '-': m.OctaveMarks = Wrap8(m.OctaveMarks - 1); return;
    case '(': return ExecuteCommand(job, m, m.GroupPending ? "\\guslur" : "\\uslur");
    case ')': return ExecuteCommand(job, m, m.GroupPending ? "\\glslur" : "\\lslur");
    case '*':
      if (PeekChar(job) == '*') {
        TakePeekedChar(job);
        return EmitNote(job, m, 't');
      }
      return EmitNote(job, m, '|');
    case '.': return Dot(job, m);
    case '/': return TwoSeparator(job, m);
    case '0': return ScoreUnit(job, m);
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8': return NoteValueDigit(m, c);
    case '9': return Tremolo(job, m);
    case ':': return RepeatSigns(job, m);
    case ';': return Fill(job, m);
    case '<': return OpenSimpleEnvironment(job, m);
    case '=': return EmitNote(job, m, '=');
    case '>': return CloseEnv(job, m);
    case '?': return FlushPendingSpace(job, m);
    case '@': return ExecuteCommand(job, m, "\\nullbox");
    case '[': return ExecuteCommand(job, m, m.GroupPending ? "\\gubeam" : "\\ubeam");
    case '\\': return ExecuteCommand(job, m, "");
    case ']': return ExecuteCommand(job, m, m.GroupPending ? "\\glbeam" : "\\lbeam");
    case '^':
    case '_': return FixedAccent(job, m, c);
    case 'a':
    case 'c':
    case 'd':
    case 'e':
    case 'f':
    case 'g':
    case 'h': return EmitNote(job, m, c);
    case 'b': return Flat(job, m);
    case 'i': return ExecuteCommand(job, m, "\\caesura");
    case 'j': return ExecuteCommand(job, m, "\\linebreak");
    case 'k': return ExecuteCommand(job, m, "\\klein");
    case 'l': return ExecuteCommand(job, m, "\\liftbox");
    case 'm': return ExecuteCommand(job, m, "\\beamlist");
    case 'n': return NaturalSign(job, m);
    case 'o': return ExecuteCommand(job, m, "\\normal");
    case 'p':
    case 'r': return EmitNote(job, m, 'r');
    case 'q': m.TremoloUnit = ' '; return;
    case 's': return InvisiblePrefix(job, m);
    case 't': return BarRests(job, m);
    case 'u': return ExecuteCommand(job, m, "\\fullbreak");
    case 'v': return ExecuteCommand(job, m, "\\nullnote");
    case 'w': return ExecuteCommand(job, m, "\\width");
    case 'x': return Sharp(job, m);
    case 'y':
      if (m.Natural || m.Accidentals != 0) {
        ++m.YMarksAfter;
      } else {
        ++m.YMarksBefore;
      }
      return;
    case 'z': return ExecuteCommand(job, m, "\\possbreak");
    case '{': return ExecuteCommand(job, m, "\\group");
    case '|': return ExecuteCommand(job, m, "\\two");
    case '}': return CloseList(job, m);
    case kSection:
    case kPound:
    case kMicro: return NullNotePrefix(job, m);
    case kGuillemetLeft: return ExecuteCommand(job, m, "\\cresc");
    case kGuillemetRight: return ExecuteCommand(job, m, "\\decresc");
    case kSharpS: return ExecuteCommand(job, m, "\\newpage");
    case kDegree: return InvisibleDot(job, m);
    case kSuperscriptN: return SpaceNote(job, m, false);
    case kSuperscriptTwo: return SpaceNote(job, m, true);
    default: return UnknownCharacter(job, m, c);
  }
}

}  // namespace

void TranslateMusic(Job& job) {
  MusicState m;
  job.BatchMode = false;
  job.NoQuestions = false;
  job.PendingSpace = 0;
  job.Screen.Write("<");
  for (;;) {
    // A song still open at the end of the source is closed by the report.
    if (!job.MusicOpen || job.EndOfSource) break;
    char c = NextChar(job);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    m.CurrentChar = c;
    if (c == ' ') continue;  // every other character of most music
    if (c == '!') {
      HandleBang(job, false);
      continue;
    }
    Dispatch(job, m, c);
  }
  ReportOpenEnvironments(job, m);
}

}  // namespace korvelt
