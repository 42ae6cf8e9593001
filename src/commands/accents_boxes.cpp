#include "commands/accents_boxes.h"

#include "commands/command_reader.h"
#include "music/env_stack.h"
#include "music/output_writer.h"
#include "notes/spacing.h"
#include "platform/cp437.h"
#include "source/diagnostics.h"
#include "source/reader.h"

namespace korvelt {

void VariableAccentCommand(Job& job, MusicState& m, std::string& command_name) {
  if (command_name == "\\stacca") command_name = "\\staccatissimo";
  m.AccentCommand = command_name;
  ExpectEnvOpen(job, m);
  StartListElement(job, m);
  if (StackHolds(m, EnvAccent)) {
    ReportError(job, "!Neue Akzentuierung, bevor alte beendet! (ab hier alte ign't.)");
    EmitText(job, m, "\\noaccent");
    PushEnv(job, m, EnvIgnored);
  }
  if (m.AccentEndPending) EmitText(job, m, "\\noaccent");
  m.AccentEndPending = false;
  EmitText(job, m, command_name);
  PushEnv(job, m, EnvAccent);
}

void CrescCommand(Job& job, MusicState& m, std::string& command_name) {
  if (m.InList) {
    if (PeekChar(job) == '<') {
      TakePeekedChar(job);
      ReportError(job, "!\\[de]cresc-Befehl innerhalb von Listen nur *ohne* Umg. erlaubt! (nur 1 Note)");
      PushEnv(job, m, EnvIgnored);
    }
    EmitText(job, m, command_name + "{");
    PushEnv(job, m, EnvPrefix);
    return;
  }
  if (PeekChar(job) == '<') {
    if (m.InChord) ReportWarning(job, "!Warum denn im Akkord ein [de-]crescendo-Befehl mit < > ??");
    PushEnv(job, m, EnvCrescArg);
    ExpectEnvOpen(job, m);
    EmitText(job, m, command_name + "{");
  } else {
    EmitText(job, m, command_name + "{");
    PushEnv(job, m, EnvPrefix);
  }
}

void LiftBoxCommand(Job& job, MusicState& m, std::string&) {
  StartListElement(job, m);
  EmitText(job, m, "\\liftbox");
  const int lift = ReadSignedDigit(job);
  EmitNumber(job, m, lift + m.ShiftSteps + 7 * m.ShiftOctaves);
  if (PeekChar(job) != '<') {
    ReportWarning(job, "!Hier sollte eine Umgebung folgen um all das, was geliftet werden soll!");
    return;
  }
  EmitText(job, m, "{");
  PushEnv(job, m, EnvLiftbox);
  TakePeekedChar(job);
}

void NullBoxCommand(Job& job, MusicState& m, std::string&) {
  ExpectEnvOpen(job, m);
  if (m.InList) {
    ReportError(job, "!Nullbox innerhalb von Listen nicht möglich! (wird ignoriert)"_cp);
    PushEnv(job, m, EnvIgnored);
    return;
  }
  PushEnv(job, m, EnvNullbox);
  EmitText(job, m, "\\nullbox{");
}

void NullNoteCommand(Job& job, MusicState& m, std::string& command_name) {
  if (m.NoScore && command_name == "\\scorenull") return;
  StartListElement(job, m);
  EmitText(job, m, "\\nullnote{");
  PushEnv(job, m, EnvPrefix);
  m.SuppressNextSpace = true;
}

void ChordCommand(Job& job, MusicState& m, std::string& command_name) {
  ExpectEnvOpen(job, m);
  if (m.InChord) {
    ReportError(job, "!Akkordumgebung bereits offen (Befehl wird ignoriert).");
    PushEnv(job, m, EnvIgnored);
    return;
  }
  // Space still owed by the previous note is written before the chord: its
  // fillers would otherwise become notes of the chord.
  PayPendingSpace(job, m);
  PushEnv(job, m, command_name[1] == 'l' ? EnvChordLeft : EnvChordRight);
  StartListElement(job, m);
  EmitText(job, m, command_name);
  m.InChord = true;
}

void TwoCommand(Job& job, MusicState& m, std::string&) {
  ExpectEnvOpen(job, m);
  if (m.InChord || m.InList) {
    ReportError(job, "!\\two ist in der aktuellen Umgebung nicht möglich! (ignoriert)"_cp);
    PushEnv(job, m, EnvIgnored);
    return;
  }
  m.TwoActive = true;
  m.TwoUpperHalf = true;
  PushEnv(job, m, EnvTwo);
  EmitText(job, m, "\\two{");
}

void SignCommand(Job& job, MusicState& m, std::string& command_name) {
  const std::uint8_t inner = m.EnvStack[1];
  if (inner != EnvBase && inner != EnvSimple && inner != EnvNoScore) {
    ReportError(job, "!" + command_name + " nicht in dieser Umgebung (und nur ohne fixed accent) benutzen!");
    return;
  }
  if (command_name == "\\kasten") {
    EmitText(job, m, "\\1");
  } else if (command_name == "\\rep") {
    EmitText(job, m, "\\2");
  } else {
    EmitText(job, m, "\\*");
  }
}

}  // namespace korvelt
