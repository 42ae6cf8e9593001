// Fixed accents: reading "^" or "_" and its text, and writing the accent
// before the next note.
#include "music/accent_prefixes.h"

#include <string>
#include <string_view>

#include "music/env_stack.h"
#include "music/output_writer.h"
#include "platform/cp437.h"
#include "source/diagnostics.h"
#include "source/reader.h"

namespace korvelt {
namespace {

constexpr std::string_view kPositioning = "lcrvna";

/// One accent macro with its positioning letter and its text argument.
void EmitAccentPart(Translator& t, char accent, bool second) {
  EmitMacro(t, "\\", accent);
  // A letter from this set right after the accent is read as its positioning letter; 'a' is
  // consumed but writes nothing.
  const char next = PeekChar(t.In);
  if (kPositioning.find(next) != std::string_view::npos) {
    TakePeekedChar(t.In);
    // On the second accent a positioning letter is still consumed, so it does not reach the text
    // argument, but it is only reported.
    if (second) {
      ReportError(t.Report, "!Positionierungszeichen beim zweiten Akzentbefehl nicht möglich! (ign't)"_cp);
    } else if (next != 'a') {
      EmitText(t, std::string(1, next));
    }
  } else if (!second) {
    EmitText(t, "n");
  }
  ExpectEnvOpen(t);
  // The accent text is copied up to the first '>', so a '>' cannot appear inside it.
  EmitTextArgument(t, '>');
}

}  // namespace

void FixedAccent(Translator& t, char accent) {
  MusicState& m = t.Music;
  if (m.Next.InChord) {
    ReportError(t.Report,
                "!Fixed accent nie IN einer Akkordumgebung definieren! (wird nicht erscheinen)\r\n"
                " Hier muß statt dessen der fixed-accent-Befehl direkt vor den Akkord-Befehl!"_cp);
  }
  StartListElement(t);
  EmitAccentPart(t, accent, false);
  // Only one further accent is taken: "^" then "^" warns and then takes the second "^", and a
  // third accent sign stays in the input.
  if (PeekChar(t.In) == '^') ReportWarning(t.Report, "!'^' sollte immer *vor* '_' stehen. (Trotzdem weiter..)");
  const char next = PeekChar(t.In);
  if (next == '_' || next == '^') {
    TakePeekedChar(t.In);
    EmitAccentPart(t, next, true);
  }
  // This "{" is closed by the "}" that CloseEnv writes for EnvPrefix when the next note ends the
  // prefix.
  EmitText(t, "{");
  PushEnv(t, EnvPrefix);
}

}  // namespace korvelt
