#include "commands/accents_boxes.h"

#include "commands/command_reader.h"
#include "music/env_stack.h"
#include "music/output_writer.h"
#include "notes/spacing.h"
#include "platform/cp437.h"
#include "source/diagnostics.h"
#include "source/reader.h"

namespace korvelt {

void VariableAccentCommand(Translator& t, std::string& command_name) {
  MusicState& m = t.Music;
  if (command_name == "\\stacca") command_name = "\\staccatissimo";
  m.AccentCommand = command_name;
  ExpectEnvOpen(t);
  StartListElement(t);
  if (StackHolds(m, EnvAccent)) {
    ReportError(t.Report, "!Neue Akzentuierung, bevor alte beendet! (ab hier alte ign't.)");
    EmitText(t, "\\noaccent");
    PushEnv(t, EnvIgnored);
  }
  if (m.AccentEndPending) EmitText(t, "\\noaccent");
  m.AccentEndPending = false;
  EmitText(t, command_name);
  PushEnv(t, EnvAccent);
}

void CrescCommand(Translator& t, std::string& command_name) {
  MusicState& m = t.Music;
  if (m.InList) {
    if (PeekChar(t.In) == '<') {
      TakePeekedChar(t.In);
      ReportError(t.Report, "!\\[de]cresc-Befehl innerhalb von Listen nur *ohne* Umg. erlaubt! (nur 1 Note)");
      PushEnv(t, EnvIgnored);
    }
    EmitText(t, command_name + "{");
    PushEnv(t, EnvPrefix);
    return;
  }
  if (PeekChar(t.In) == '<') {
    if (m.InChord) ReportWarning(t.Report, "!Warum denn im Akkord ein [de-]crescendo-Befehl mit < > ??");
    PushEnv(t, EnvCrescArg);
    ExpectEnvOpen(t);
    EmitText(t, command_name + "{");
  } else {
    EmitText(t, command_name + "{");
    PushEnv(t, EnvPrefix);
  }
}

void LiftBoxCommand(Translator& t, std::string&) {
  MusicState& m = t.Music;
  StartListElement(t);
  EmitText(t, "\\liftbox");
  const int lift = ReadSignedDigit(t);
  EmitNumber(t, lift + m.ShiftSteps + 7 * m.ShiftOctaves);
  if (PeekChar(t.In) != '<') {
    ReportWarning(t.Report, "!Hier sollte eine Umgebung folgen um all das, was geliftet werden soll!");
    return;
  }
  EmitText(t, "{");
  PushEnv(t, EnvLiftbox);
  TakePeekedChar(t.In);
}

void NullBoxCommand(Translator& t, std::string&) {
  MusicState& m = t.Music;
  ExpectEnvOpen(t);
  if (m.InList) {
    ReportError(t.Report, "!Nullbox innerhalb von Listen nicht möglich! (wird ignoriert)"_cp);
    PushEnv(t, EnvIgnored);
    return;
  }
  PushEnv(t, EnvNullbox);
  EmitText(t, "\\nullbox{");
}

void NullNoteCommand(Translator& t, std::string& command_name) {
  MusicState& m = t.Music;
  if (m.NoScore && command_name == "\\scorenull") return;
  StartListElement(t);
  EmitText(t, "\\nullnote{");
  PushEnv(t, EnvPrefix);
  m.SuppressNextSpace = true;
}

void ChordCommand(Translator& t, std::string& command_name) {
  MusicState& m = t.Music;
  ExpectEnvOpen(t);
  if (m.InChord) {
    ReportError(t.Report, "!Akkordumgebung bereits offen (Befehl wird ignoriert).");
    PushEnv(t, EnvIgnored);
    return;
  }
  // Space still owed by the previous note is written before the chord: its
  // fillers would otherwise become notes of the chord.
  PayPendingSpace(t);
  PushEnv(t, command_name[1] == 'l' ? EnvChordLeft : EnvChordRight);
  StartListElement(t);
  EmitText(t, command_name);
  m.InChord = true;
}

void TwoCommand(Translator& t, std::string&) {
  MusicState& m = t.Music;
  ExpectEnvOpen(t);
  if (m.InChord || m.InList) {
    ReportError(t.Report, "!\\two ist in der aktuellen Umgebung nicht möglich! (ignoriert)"_cp);
    PushEnv(t, EnvIgnored);
    return;
  }
  m.TwoActive = true;
  m.TwoUpperHalf = true;
  PushEnv(t, EnvTwo);
  EmitText(t, "\\two{");
}

void SignCommand(Translator& t, std::string& command_name) {
  MusicState& m = t.Music;
  const std::uint8_t inner = m.EnvStack[1];
  if (inner != EnvBase && inner != EnvSimple && inner != EnvNoScore) {
    ReportError(t.Report, "!" + command_name + " nicht in dieser Umgebung (und nur ohne fixed accent) benutzen!");
    return;
  }
  if (command_name == "\\kasten") {
    EmitText(t, "\\1");
  } else if (command_name == "\\rep") {
    EmitText(t, "\\2");
  } else {
    EmitText(t, "\\*");
  }
}

}  // namespace korvelt
