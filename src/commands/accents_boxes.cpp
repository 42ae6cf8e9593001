// The handlers of the commands that open an environment around notes or
// mark them; each writes its macro and pushes what its ">" closes.
#include "commands/accents_boxes.h"

#include <string>

#include "commands/command_reader.h"
#include "music/env_stack.h"
#include "music/output_writer.h"
#include "notes/spacing.h"
#include "platform/cp437.h"
#include "source/diagnostics.h"
#include "source/reader.h"

namespace korvelt {

// Records the macro (the row's Text, else its name, so \stacca gives \staccatissimo) in
// AccentCommand first; a new accent while one is still on the environment stack is reported, ended
// with \noaccent and given an EnvIgnored entry, then opened as usual.
void VariableAccentCommand(Translator& t, const CommandRow& row) {
  MusicState& m = t.Music;
  m.AccentCommand = row.Macro();
  ExpectEnvOpen(t);
  StartListElement(t);
  if (StackHolds(m, EnvAccent)) {
    ReportError(t.Report, "!Neue Akzentuierung, bevor alte beendet! (ab hier alte ign't.)");
    EmitText(t, "\\noaccent");
    PushEnv(t, EnvIgnored);
  }
  // A pending accent end is written before the new macro; the flag is cleared whether it was set
  // or not.
  if (m.Next.AccentEndPending) EmitText(t, "\\noaccent");
  m.Next.AccentEndPending = false;
  EmitText(t, row.Macro());
  PushEnv(t, EnvAccent);
}

void CrescCommand(Translator& t, const CommandRow& row) {
  MusicState& m = t.Music;
  const std::string opening = std::string(row.Name) + "{";
  // Inside a list only the prefix form is kept: a '<' is consumed, reported and its environment
  // recorded as ignored, and the opening is still written.
  if (m.Next.InList) {
    if (PeekChar(t.In) == '<') {
      TakePeekedChar(t.In);
      ReportError(t.Report, "!\\[de]cresc-Befehl innerhalb von Listen nur *ohne* Umg. erlaubt! (nur 1 Note)");
      PushEnv(t, EnvIgnored);
    }
    EmitText(t, opening);
    PushEnv(t, EnvPrefix);
    return;
  }
  // Outside lists a '<' makes the crescendo an environment: EnvCrescArg is pushed before
  // ExpectEnvOpen runs, and a chord only draws a warning.
  if (PeekChar(t.In) == '<') {
    if (m.Next.InChord) ReportWarning(t.Report, "!Warum denn im Akkord ein [de-]crescendo-Befehl mit < > ??");
    PushEnv(t, EnvCrescArg);
    ExpectEnvOpen(t);
    EmitText(t, opening);
  } else {
    EmitText(t, opening);
    PushEnv(t, EnvPrefix);
  }
}

void LiftBoxCommand(Translator& t, const CommandRow&) {
  MusicState& m = t.Music;
  StartListElement(t);
  EmitText(t, "\\liftbox");
  const int lift = ReadSignedDigit(t);
  // The lift is moved by the current transposition, an octave being 7 steps: a lift of +2 with
  // ShiftSteps 1 and ShiftOctaves -1 writes 2 + 1 - 7 = -4.
  EmitNumber(t, lift + m.ShiftSteps + 7 * m.ShiftOctaves);
  // Without a '<' the macro and number stay written, but no brace opens and nothing is pushed.
  if (PeekChar(t.In) != '<') {
    ReportWarning(t.Report, "!Hier sollte eine Umgebung folgen um all das, was geliftet werden soll!");
    return;
  }
  EmitText(t, "{");
  PushEnv(t, EnvLiftbox);
  TakePeekedChar(t.In);
}

void NullBoxCommand(Translator& t, const CommandRow&) {
  MusicState& m = t.Music;
  ExpectEnvOpen(t);
  // Inside a list the box is refused: its environment is recorded as ignored and nothing is
  // written.
  if (m.Next.InList) {
    ReportError(t.Report, "!Nullbox innerhalb von Listen nicht möglich! (wird ignoriert)"_cp);
    PushEnv(t, EnvIgnored);
    return;
  }
  PushEnv(t, EnvNullbox);
  EmitText(t, "\\nullbox{");
}

void NullNoteCommand(Translator& t, const CommandRow&) {
  MusicState& m = t.Music;
  StartListElement(t);
  EmitText(t, "\\nullnote{");
  PushEnv(t, EnvPrefix);
  m.Next.SuppressNextSpace = true;
}

void ScoreNullCommand(Translator& t, const CommandRow& row) {
  // Under \noscore the command does nothing at all, not even write a prefix.
  if (!t.Music.NoScore) NullNoteCommand(t, row);
}

void ChordCommand(Translator& t, const CommandRow& row) {
  MusicState& m = t.Music;
  ExpectEnvOpen(t);
  if (m.Next.InChord) {
    ReportError(t.Report, "!Akkordumgebung bereits offen (Befehl wird ignoriert).");
    PushEnv(t, EnvIgnored);
    return;
  }
  // Space still owed by the previous note is written before the chord: its
  // fillers would otherwise become notes of the chord.
  PayPendingSpace(t);
  // Value holds the chord side from the table, EnvChordLeft for \lchord and EnvChordRight for
  // \rchord; it is pushed before InChord is set.
  PushEnv(t, static_cast<EnvKind>(row.Value));
  StartListElement(t);
  EmitText(t, row.Name);
  m.Next.InChord = true;
}

void TwoCommand(Translator& t, const CommandRow&) {
  MusicState& m = t.Music;
  ExpectEnvOpen(t);
  if (m.Next.InChord || m.Next.InList) {
    ReportError(t.Report, "!\\two ist in der aktuellen Umgebung nicht möglich! (ignoriert)"_cp);
    PushEnv(t, EnvIgnored);
    return;
  }
  m.TwoActive = true;
  m.TwoUpperHalf = true;
  PushEnv(t, EnvTwo);
  EmitText(t, "\\two{");
}

void SignCommand(Translator& t, const CommandRow& row) {
  MusicState& m = t.Music;
  // Signs are allowed only when the stack entry at index 1 is the base, simple or no-score
  // environment; then the row's Text is written, e.g. \1 for \kasten.
  const std::uint8_t inner = m.EnvStack[1];
  if (inner != EnvBase && inner != EnvSimple && inner != EnvNoScore) {
    ReportError(t.Report,
                "!" + std::string(row.Name) + " nicht in dieser Umgebung (und nur ohne fixed accent) benutzen!");
    return;
  }
  EmitText(t, row.Text);
}

}  // namespace korvelt
