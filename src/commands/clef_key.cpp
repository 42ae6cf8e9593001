// Clef, key and transposition handlers: each changes the music state that
// pitches and accidentals are computed from, and writes its macro.
#include "commands/clef_key.h"

#include "commands/command_reader.h"
#include "music/output_writer.h"
#include "platform/cp437.h"
#include "source/diagnostics.h"
#include "source/reader.h"

namespace korvelt {

int KeyFromCommand(Translator& t, std::string_view command_name) {
  // The key commands are the rows the output key handler runs; their key is in the row.
  const CommandRow* row = FindCommand(command_name);
  // Only rows run by OutputKeyCommand count, so a clef or any other name is reported and gives 0,
  // the value of \C.
  if (row != nullptr && row->Handler == OutputKeyCommand) return row->Value;
  ReportError(t.Report, "!Falscher Befehl hinter '\\shiftfrom'! (Tonart erwartet..!)");
  return 0;
}

// Four diatonic steps per sharp, taken mod 7; the added 49 keeps the sum positive for keys down to
// -12. G (1): 53 % 7 = 4; F (-1): 45 % 7 = 3; Ces (-7): 21 % 7 = 0.
int TonicStep(int key) { return (4 * key + 49) % 7; }

void ClefCommand(Translator& t, const CommandRow& row) {
  MusicState& m = t.Music;
  if (m.Next.InChord) {
    ReportError(t.Report, "!Schlüsselwechsel Im Akkord sinnlos! (ignoriert)"_cp);
    return;
  }
  m.ClefOffset = static_cast<std::int8_t>(row.Value);
  StartListElement(t);
  // Under a pending null-note prefix the clef is wrapped in \invi ... \visi, and the prefix is
  // used up.
  if (m.Next.NullNotePrefix) EmitText(t, "\\invi");
  EmitText(t, row.Name);
  if (m.Next.NullNotePrefix) {
    EmitText(t, "\\visi");
    m.Next.NullNotePrefix = false;
  }
}

void OutputKeyCommand(Translator& t, const CommandRow& row) {
  MusicState& m = t.Music;
  if (m.Next.InChord) {
    ReportError(t.Report, "! (Ausgabe-) Tonartwechsel in Akkordumgebung sinnlos! (ignoriert)");
    return;
  }
  m.OutputKey = static_cast<std::int8_t>(row.Value);
  StartListElement(t);
  EmitText(t, row.Name);
}

void ShiftFromCommand(Translator& t, const CommandRow&) {
  MusicState& m = t.Music;
  if (m.Next.InChord) {
    ReportWarning(t.Report, "!Soll der Wechsel der Eingabetonart wirklich mitten im Akkord passieren?");
  }
  if (PeekChar(t.In) != '\\') {
    ReportError(t.Report, "!'\\shiftfrom' ohne folgenden (Tonart-) Befehl! (Tonart erwartet..)");
    return;
  }
  // Transposing is set before the key command is read, so it stays on even when that name is
  // refused and InputKey becomes 0.
  m.Next.Transposing = true;
  TakePeekedChar(t.In);
  m.InputKey = static_cast<std::int8_t>(KeyFromCommand(t, ReadCommandName(t)));
  m.ShiftOctaves = static_cast<std::int8_t>(ReadSignedDigit(t));
  // Computed once, from the output key in force now: output \G (step 4) and input \F (step 3) give
  // ShiftSteps 1; a later key command does not change it.
  m.ShiftSteps = static_cast<std::int8_t>(TonicStep(m.OutputKey) - TonicStep(m.InputKey));
}

void NoShiftCommand(Translator& t, const CommandRow&) {
  MusicState& m = t.Music;
  m.Next.Transposing = false;
  m.ShiftOctaves = 0;
  m.ShiftSteps = 0;
  m.InputKey = 0;
}

}  // namespace korvelt
