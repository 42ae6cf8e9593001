#include "commands/layout.h"

#include <cstdlib>

#include "commands/command_reader.h"
#include "music/env_stack.h"
#include "music/output_writer.h"
#include "platform/cp437.h"
#include "source/diagnostics.h"
#include "source/reader.h"

namespace korvelt {

void WidthCommand(Job& job, MusicState& m, std::string&) {
  if (m.InChord || m.InList) {
    ReportError(job, "!Die Einstellung der Notenbreite wirkt hier voraussichtlich nicht sofort!");
  }
  EmitText(job, m, "\\width");
  if (PeekChar(job) == '<') {
    TakePeekedChar(job);
    EmitTextArgument(job, m, '+');
    EmitTextArgument(job, m, '>');
  } else {
    EmitText(job, m, "{1}{1}");
  }
  m.SpacingPatternActive = false;
  m.ScoreUnitSet = false;
}

void SpacingPatternCommand(Job& job, MusicState& m, std::string& command_name) {
  if (m.InChord || m.InList) {
    ReportError(job, "!Der Wechsel des Ausschlußmusters wirkt hier voraussichtlich nicht sofort!"_cp);
  }
  const bool old_skips = command_name == "\\oldskips";
  EmitText(job, m, old_skips ? m.SpacingStyle : command_name);
  m.ScoreUnitSet = false;
  m.SpacingPatternActive = true;
  if (!old_skips) m.SpacingStyle = command_name;
}

void MeterCommand(Job& job, MusicState& m, std::string& command_name) {
  if (m.InChord) {
    ReportError(job, "!Taktwechsel in Akkordumgebung sinnlos! (ignoriert.)");
    return;
  }
  StartListElement(job, m);
  if (command_name == "\\c") {
    EmitText(job, m, "\\meter{}/{\\music\\mC}");
  } else if (command_name == "\\ab") {
    EmitText(job, m, "\\meter{}/{\\music\\allabreve}");
  } else if (command_name == "\\drei") {
    EmitText(job, m, "\\meter{}/{\\raise0.7\\nhw\\hbox{3}}");
  } else {
    ExpectEnvOpen(job, m);
    EmitText(job, m, "\\meter");
    // Numbers up to 255 are written as they were typed.
    EmitNumber(job, m, ReadUnsignedNumber(job, false));
    EmitText(job, m, "/");
    EmitNumber(job, m, ReadUnsignedNumber(job, true));
  }
}

void NoteSizeCommand(Job& job, MusicState& m, std::string& command_name) {
  StartListElement(job, m);
  EmitText(job, m, command_name);
}

void BreakCommand(Job& job, MusicState& m, std::string& command_name) {
  if (m.EnvStack[1] != EnvBase) {
    ReportError(job, "!Umbruchbefehle sind nur in der Basisumgebung erlaubt!");
    return;
  }
  EmitText(job, m, command_name == "\\possbreak" ? std::string("\\+") : command_name);
}

void CaesuraCommand(Job& job, MusicState& m, std::string&) {
  if (m.InChord) {
    ReportError(job, "!Wie soll denn eine Cäsur innerhalb eines Akkordes aussehen ?!"_cp);
    return;
  }
  StartListElement(job, m);
  EmitText(job, m, "\\caesura");
}

void StrokeCommand(Job& job, MusicState& m, std::string&) {
  // (pitch + 3) / 2 with one decimal: the sum is whole, so the decimal is 0 or 5.
  const int twice = m.NotePitch + 3;
  std::string height = twice < 0 && twice > -2 ? "-0" : std::to_string(twice / 2);
  height += std::abs(twice % 2) == 1 ? ".5" : ".0";
  EmitText(job, m, "\\kern-2pt");
  EmitText(job, m, "\\raise" + height + "\\nhh");
  EmitText(job, m, "\\hbox to0pt{");
  EmitText(job, m, "\\tenbf/\\hss}");
  EmitText(job, m, "\\kern2.5pt");
}

}  // namespace korvelt
