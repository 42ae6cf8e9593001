// Layout handlers: note width, spacing pattern, meter, note size, breaks,
// caesura and the stroke; most write a macro and set the spacing state.
#include "commands/layout.h"

#include <cstdlib>

#include "commands/command_reader.h"
#include "music/env_stack.h"
#include "music/output_writer.h"
#include "platform/cp437.h"
#include "source/diagnostics.h"
#include "source/reader.h"

namespace korvelt {

void WidthCommand(Translator& t, const CommandRow&) {
  MusicState& m = t.Music;
  if (m.Next.InChord || m.Next.InList) {
    ReportError(t.Report, "!Die Einstellung der Notenbreite wirkt hier voraussichtlich nicht sofort!");
  }
  EmitText(t, "\\width");
  if (PeekChar(t.In) == '<') {
    TakePeekedChar(t.In);
    EmitTextArgument(t, '+');
    EmitTextArgument(t, '>');
  } else {
    EmitText(t, "{1}{1}");
  }
  m.SpacingPatternActive = false;
  m.ScoreUnitSet = false;
}

namespace {

// Writes a spacing pattern and makes it the one in force; the score unit must be fixed again.
void WriteSpacingPattern(Translator& t, std::string_view pattern) {
  MusicState& m = t.Music;
  if (m.Next.InChord || m.Next.InList) {
    ReportError(t.Report, "!Der Wechsel des Ausschlußmusters wirkt hier voraussichtlich nicht sofort!"_cp);
  }
  EmitText(t, pattern);
  m.ScoreUnitSet = false;
  m.SpacingPatternActive = true;
}

}  // namespace

void SpacingPatternCommand(Translator& t, const CommandRow& row) {
  WriteSpacingPattern(t, row.Name);
  t.Music.SpacingStyle = row.Name;
}

void OldSkipsCommand(Translator& t, const CommandRow&) { WriteSpacingPattern(t, t.Music.SpacingStyle); }

void MeterCommand(Translator& t, const CommandRow& row) {
  MusicState& m = t.Music;
  if (m.Next.InChord) {
    ReportError(t.Report, "!Taktwechsel in Akkordumgebung sinnlos! (ignoriert.)");
    return;
  }
  StartListElement(t);
  // The fixed meters carry their text; \meter reads its numbers.
  if (!row.Text.empty()) {
    EmitText(t, row.Text);
  } else {
    ExpectEnvOpen(t);
    EmitText(t, row.Name);
    // Numbers up to 255 are written as they were typed.
    EmitNumber(t, ReadUnsignedNumber(t, false));
    EmitText(t, "/");
    EmitNumber(t, ReadUnsignedNumber(t, true));
  }
}

void NoteSizeCommand(Translator& t, const CommandRow& row) {
  StartListElement(t);
  EmitText(t, row.Name);
}

void BreakCommand(Translator& t, const CommandRow& row) {
  MusicState& m = t.Music;
  if (m.EnvStack[1] != EnvBase) {
    ReportError(t.Report, "!Umbruchbefehle sind nur in der Basisumgebung erlaubt!");
    return;
  }
  EmitText(t, row.Macro());
}

void CaesuraCommand(Translator& t, const CommandRow&) {
  MusicState& m = t.Music;
  if (m.Next.InChord) {
    ReportError(t.Report, "!Wie soll denn eine Cäsur innerhalb eines Akkordes aussehen ?!"_cp);
    return;
  }
  StartListElement(t);
  EmitText(t, "\\caesura");
}

void StrokeCommand(Translator& t, const CommandRow&) {
  MusicState& m = t.Music;
  // (pitch + 3) / 2 with one decimal: the sum is whole, so the decimal is 0 or 5.
  const int twice = m.NotePitch + 3;
  std::string height = twice < 0 && twice > -2 ? "-0" : std::to_string(twice / 2);
  height += std::abs(twice % 2) == 1 ? ".5" : ".0";
  EmitText(t, "\\kern-2pt");
  EmitText(t, "\\raise" + height + "\\nhh");
  EmitText(t, "\\hbox to0pt{");
  EmitText(t, "\\tenbf/\\hss}");
  EmitText(t, "\\kern2.5pt");
}

}  // namespace korvelt
