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
void EmitAccentPart(Job& job, MusicState& m, char accent, bool second) {
  EmitMacro(job, m, "\\", accent);
  const char next = PeekChar(job);
  if (kPositioning.find(next) != std::string_view::npos) {
    TakePeekedChar(job);
    if (second) {
      ReportError(job, "!Positionierungszeichen beim zweiten Akzentbefehl nicht möglich! (ign't)"_cp);
    } else if (next != 'a') {
      EmitText(job, m, std::string(1, next));
    }
  } else if (!second) {
    EmitText(job, m, "n");
  }
  ExpectEnvOpen(job, m);
  EmitTextArgument(job, m, '>');
}

}  // namespace

void FixedAccent(Job& job, MusicState& m, char accent) {
  if (m.InChord) {
    ReportError(job,
                "!Fixed accent nie IN einer Akkordumgebung definieren! (wird nicht erscheinen)\r\n"
                " Hier muß statt dessen der fixed-accent-Befehl direkt vor den Akkord-Befehl!"_cp);
  }
  StartListElement(job, m);
  EmitAccentPart(job, m, accent, false);
  if (PeekChar(job) == '^') ReportWarning(job, "!'^' sollte immer *vor* '_' stehen. (Trotzdem weiter..)");
  const char next = PeekChar(job);
  if (next == '_' || next == '^') {
    TakePeekedChar(job);
    EmitAccentPart(job, m, next, true);
  }
  EmitText(job, m, "{");
  PushEnv(job, m, EnvPrefix);
}

}  // namespace korvelt
