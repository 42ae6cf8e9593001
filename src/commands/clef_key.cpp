#include "commands/clef_key.h"

#include <array>

#include "commands/command_reader.h"
#include "music/output_writer.h"
#include "platform/cp437.h"
#include "source/diagnostics.h"
#include "source/reader.h"

namespace korvelt {
namespace {

struct NamedValue {
  std::string_view Name;
  int Value;
};

constexpr std::array<NamedValue, 7> kClefOffsets{{
    {"\\vio", 0}, {"\\sopran", 2}, {"\\mezzosopran", 4}, {"\\alto", 6},
    {"\\tenor", 8}, {"\\bariton", 10}, {"\\bass", 12},
}};

constexpr std::array<NamedValue, 15> kKeys{{
    {"\\C", 0}, {"\\G", 1}, {"\\D", 2}, {"\\A", 3}, {"\\E", 4}, {"\\H", 5}, {"\\Fis", 6}, {"\\Cis", 7},
    {"\\F", -1}, {"\\B", -2}, {"\\Es", -3}, {"\\As", -4}, {"\\Des", -5}, {"\\Ges", -6}, {"\\Ces", -7},
}};

}  // namespace

int KeyFromCommand(Translator& t, std::string_view command_name) {
  for (const NamedValue& key : kKeys) {
    if (key.Name == command_name) return key.Value;
  }
  ReportError(t.Report, "!Falscher Befehl hinter '\\shiftfrom'! (Tonart erwartet..!)");
  return 0;
}

int TonicStep(int key) { return (4 * key + 49) % 7; }

void ClefCommand(Translator& t, std::string& command_name) {
  MusicState& m = t.Music;
  if (m.InChord) {
    ReportError(t.Report, "!Schlüsselwechsel Im Akkord sinnlos! (ignoriert)"_cp);
    return;
  }
  for (const NamedValue& clef : kClefOffsets) {
    if (clef.Name == command_name) m.ClefOffset = static_cast<std::int8_t>(clef.Value);
  }
  StartListElement(t);
  if (m.NullNotePrefix) EmitText(t, "\\invi");
  EmitText(t, command_name);
  if (m.NullNotePrefix) {
    EmitText(t, "\\visi");
    m.NullNotePrefix = false;
  }
}

void OutputKeyCommand(Translator& t, std::string& command_name) {
  MusicState& m = t.Music;
  if (m.InChord) {
    ReportError(t.Report, "! (Ausgabe-) Tonartwechsel in Akkordumgebung sinnlos! (ignoriert)");
    return;
  }
  m.OutputKey = static_cast<std::int8_t>(KeyFromCommand(t, command_name));
  StartListElement(t);
  EmitText(t, command_name);
}

void ShiftFromCommand(Translator& t, std::string& command_name) {
  MusicState& m = t.Music;
  if (m.InChord) {
    ReportWarning(t.Report, "!Soll der Wechsel der Eingabetonart wirklich mitten im Akkord passieren?");
  }
  if (PeekChar(t.In) != '\\') {
    ReportError(t.Report, "!'\\shiftfrom' ohne folgenden (Tonart-) Befehl! (Tonart erwartet..)");
    return;
  }
  m.Transposing = true;
  TakePeekedChar(t.In);
  command_name = ReadCommandName(t);
  m.InputKey = static_cast<std::int8_t>(KeyFromCommand(t, command_name));
  m.ShiftOctaves = static_cast<std::int8_t>(ReadSignedDigit(t));
  m.ShiftSteps = static_cast<std::int8_t>(TonicStep(m.OutputKey) - TonicStep(m.InputKey));
}

void NoShiftCommand(Translator& t, std::string&) {
  MusicState& m = t.Music;
  m.Transposing = false;
  m.ShiftOctaves = 0;
  m.ShiftSteps = 0;
  m.InputKey = 0;
}

}  // namespace korvelt
