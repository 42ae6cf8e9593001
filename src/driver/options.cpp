// Parsing the options before the source name, and the help text.
#include "driver/options.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace korvelt {
namespace {

/// Applies an option's value; false when the value is not one it takes.
using ApplyOption = bool (*)(Options& options, std::string_view value);

// One row per spelling of an option. ParseOptions looks rows up by Name, and HelpText prints only
// rows with a Usage, so "o" and "help" rely on the "output" and "h" rows for their help entry.
struct OptionRow {
  std::string_view Name;
  bool TakesValue;
  ApplyOption Apply;
  std::string_view Usage;  // how --help names it with its other spellings; empty for one named with another row
  std::string_view Help;   // what --help says of it, one line after the other
};

// Matches the value exactly and with case. Any other value, the empty one included, returns false
// and leaves Mode as it was.
bool SetInteraction(Options& options, std::string_view value) {
  constexpr std::array<std::pair<std::string_view, Interaction>, 4> kModes{{
      {"errorstopmode", Interaction::kErrorStop},
      {"scrollmode", Interaction::kScroll},
      {"batchmode", Interaction::kBatch},
      {"nonstopmode", Interaction::kNonStop},
  }};
  for (const auto& [name, mode] : kModes) {
    if (value == name) {
      options.Mode = mode;
      return true;
    }
  }
  return false;
}

// Only the two named encodings are accepted. Detection has no value of its own: it is kept only by
// leaving the option out, since Options starts at kDetect.
bool SetEncoding(Options& options, std::string_view value) {
  if (value == "utf8") {
    options.Encoding = TextEncoding::kUtf8;
  } else if (value == "cp437") {
    options.Encoding = TextEncoding::kCp437;
  } else {
    return false;
  }
  return true;
}

// An empty value such as "-output=" is refused. "-" passes here like any other name.
bool SetOutput(Options& options, std::string_view value) {
  if (value.empty()) return false;
  options.Output = std::string(value);
  return true;
}

// Returns the true it assigns, so a flag option never fails the Apply check in ParseOptions.
bool SetFlag(bool& flag) { return flag = true; }

// In the order --help shows them.
constexpr std::array kOptionRows{
    OptionRow{"interaction", true, SetInteraction, "-interaction=MODUS",
              "errorstopmode: bei Fehlern fragen (Vorgabe);\n"
              "scrollmode: nicht fragen (wie die Antwort '+');\n"
              "batchmode: nicht fragen, Meldungen nur in die LOG-Datei\n"
              "(wie die Antwort '-');\n"
              "nonstopmode: nie warten; Ja/Nein-Fragen werden mit 'n'\n"
              "beantwortet"},
    OptionRow{"halt-on-error", false, [](Options& o, std::string_view) { return SetFlag(o.HaltOnError); },
              "-halt-on-error", "beim ersten Fehler abbrechen (wie die Antwort '0')"},
    OptionRow{"file-line-error", false, [](Options& o, std::string_view) { return SetFlag(o.FileLineError); },
              "-file-line-error", "jede Meldung auch als Zeile DATEI:ZEILE: MELDUNG"},
    OptionRow{"output", true, SetOutput, "-output=DATEI, -o DATEI",
              "nichts umbenennen: die Quelle wird nur gelesen (mehrere\n"
              "solche Läufe dürfen sie zugleich lesen), die Übersetzung\n"
              "ersetzt DATEI am Ende in einem Schritt (ein Link wird bis\n"
              "zur Datei verfolgt; ein Gerät oder eine FIFO wird\n"
              "beschrieben, nicht ersetzt); die Meldungen stehen in\n"
              "DATEI.klog; '-': Standardausgabe, der Bildschirmtext dann\n"
              "auf die Fehlerausgabe, die Meldungen in NAME.klog;\n"
              "keine Batch-Datei"_cp},
    OptionRow{"o", true, SetOutput, "", ""},
    OptionRow{"encoding", true, SetEncoding, "-encoding=utf8, -encoding=cp437",
              "die Quelle in UTF-8 oder in Codeseite 437 lesen; ohne\n"
              "die Option gilt als UTF-8, was mit einer Byte-Order-Mark\n"
              "beginnt oder gültiges UTF-8 mit Umlauten o. ä. ist"_cp},
    OptionRow{"h", false, [](Options& o, std::string_view) { return SetFlag(o.Help); }, "-h, --help", "diese Hilfe"},
    OptionRow{"help", false, [](Options& o, std::string_view) { return SetFlag(o.Help); }, "", ""},
    OptionRow{"version", false, [](Options& o, std::string_view) { return SetFlag(o.Version); }, "--version",
              "Name und Version"},
};

// Linear search for an exact name, so abbreviations such as "inter" are unknown. One dash or two
// reach the same row, so "-help" and "--h" both work.
const OptionRow* FindOption(std::string_view name) {
  for (const OptionRow& row : kOptionRows) {
    if (row.Name == name) return &row;
  }
  return nullptr;
}

// Keeps the message and the parameter for the caller. ParseOptions stops right after each call, so
// only one refusal is ever recorded.
void Refuse(Options& options, std::string_view why, const std::string& parameter) {
  options.Error = why;
  options.ErrorParameter = parameter;
}

}  // namespace

// Parsing stops at the first refusal or at the first parameter that is not an option. Its index
// becomes NameIndex.
Options ParseOptions(const std::vector<std::string>& parameters) {
  Options options;
  std::size_t i = 0;
  for (; i < parameters.size(); ++i) {
    const std::string& parameter = parameters[i];
    // "--" itself is consumed, so the parameter after it is the name even when it starts with "-".
    if (parameter == "--") {
      ++i;
      break;
    }
    // Shorter than two characters means a lone "-" or an empty parameter, and either is taken as
    // the name.
    if (parameter.size() < 2 || parameter[0] != '-') break;
    std::string_view body(parameter);
    // Strips at most two dashes, so "---help" leaves "-help", which no row is named.
    body.remove_prefix(body.starts_with("--") ? 2 : 1);
    // Without "=", equals is npos and the substr below keeps the whole body as the name.
    const std::size_t equals = body.find('=');
    const OptionRow* row = FindOption(body.substr(0, equals));
    if (row == nullptr) {
      Refuse(options, "Unbekannte Option: ", parameter);
      break;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (!row->TakesValue) {
        Refuse(options, "Diese Option nimmt keinen Wert: ", parameter);
        break;
      }
      value = body.substr(equals + 1);
    } else if (row->TakesValue) {
      // A value-taking option as the last parameter has nothing to take, for example a trailing
      // "-o".
      if (i + 1 == parameters.size()) {
        Refuse(options, "Hier fehlt der Wert der Option: ", parameter);
        break;
      }
      // The next parameter is taken whatever it looks like, so "-o -" selects standard output.
      // Advancing i here makes the loop's ++i step past the value.
      value = parameters[++i];
    }
    // Flag options get an empty value here, because a flag given with "=" was already refused
    // above.
    if (!row->Apply(options, value)) {
      // With a separate value, the parameter and the value are shown joined by a blank, as in
      // "-interaction foo". With "=" the parameter already holds the value.
      Refuse(options, "Unzulässiger Wert der Option: "_cp,
             equals == std::string_view::npos ? parameter + " " + std::string(value) : parameter);
      break;
    }
  }
  // Without options this is 0. When every parameter was an option it equals parameters.size(),
  // which FindSource treats as no name given.
  options.NameIndex = i;
  return options;
}

namespace {

constexpr std::string_view kHelpHead =
    "Aufruf: korvelt [OPTIONEN] [--] NAME [!BATCHDATEI]\n"
    "\n"
    "Übersetzt die Musik-Umgebungen ('!!' ... '!!') der TeX-Datei NAME in Befehle\n"
    "von MTeX. Ohne Punkt im Namen wird .TEX angehängt. Danach heißt die Quelle\n"
    "NAME.TEO und die Übersetzung NAME.TEX; Meldungen stehen in NAME.LOG.\n"
    "\n"
    "Optionen (vor NAME, mit '-' oder '--'; '--' beendet die Optionen):\n"_cp;

constexpr std::string_view kHelpTail =
    "\n"
    "!BATCHDATEI  legt eine Batch-Datei an, die das Umbenennen rückgängig macht\n"
    "             (auf .sh endend: ein Shell-Skript mit mv-Zeilen);\n"
    "             '!' allein: keine Datei und keine Hinweise.\n"
    "TEXINPUT     Verzeichnisse (durch ';' oder ':' getrennt), in denen NAME\n"
    "             gesucht wird, wenn er nicht im aktuellen Verzeichnis steht.\n"
    "\n"
    "Rückgabewert: 0 fehlerfrei, 1 Warnungen (oder Fehler, trotzdem umbenannt),\n"
    "2 Fehler (oder die Quelle wurde während des Laufs verändert), 3 Abbruch,\n"
    "4 Zeile zu lang, 5 Datei nicht gefunden, Aufruf falsch, Quelle in Arbeit,\n"
    "DATEI nicht beschreibbar oder Standardausgabe geschlossen, 222 Fehler des\n"
    "Dateisystems. Liest niemand mehr die Ausgabe, endet korvelt still (SIGPIPE).\n"_cp;

}  // namespace

// Lays each option out in two columns. For example, "  -h, --help" is 12 characters and is padded
// to 22, with its help beside it. "  -output=DATEI, -o DATEI" is 25 characters, so it gets a line
// of its own and its help starts on the next line.
std::string HelpText() {
  std::string text(kHelpHead);
  // Each option's lines begin in this column, the first beside its name
  // where the name leaves room.
  constexpr std::size_t kColumn = 22;
  for (const OptionRow& row : kOptionRows) {
    if (row.Usage.empty()) continue;
    std::string name = "  " + std::string(row.Usage);
    // The +2 keeps at least two blanks between a name and its help text. "  -interaction=MODUS",
    // at 20 characters, just fits.
    if (name.size() + 2 > kColumn) {
      text += name + "\n";
      name.clear();
    }
    name.resize(kColumn, ' ');
    text += name;
    // Each help line after the first is indented to kColumn. The last line has no '\n', so it gets
    // one added and ends the loop.
    for (std::string_view help = row.Help;;) {
      const std::size_t end = help.find('\n');
      text += help.substr(0, end);
      text += '\n';
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
      text += std::string(kColumn, ' ');
    }
  }
  text += kHelpTail;
  return text;
}

}  // namespace korvelt
