// The options a run takes before the source name, in the form TeX takes
// them, parsed into a plain record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/utf8.h"

namespace korvelt {

/// How errors and questions meet the user for the whole run.
enum class Interaction : std::uint8_t {
  kErrorStop,  // errors ask (the default)
  kScroll,     // as the answer "+": no questions, reports on the screen
  kBatch,      // as the answer "-": no questions, reports in the log only
  kNonStop,    // never waits: no questions, key waits pass, yes/no answered "n"
};

struct Options {
  Interaction Mode = Interaction::kErrorStop;
  bool HaltOnError = false;     // the first error ends the run as the answer "0" does
  bool FileLineError = false;   // each diagnostic also as "PATH:LINE: MESSAGE"
  TextEncoding Encoding = TextEncoding::kDetect;  // how to read the source: as it looks, or as asked
  std::optional<std::string> Output;  // build-system mode: the translation's file, "-" for standard output
  bool Help = false;
  bool Version = false;
  std::size_t NameIndex = 0;    // index of the source name among the parameters; those before it are options
  std::string Error;            // why the command line was refused (code page 437); empty when taken
  std::string ErrorParameter;   // the parameter it was refused for, as typed
};

/// Reads the options at the head of the parameters (1, 2, ...): each starts
/// with one or two dashes, "--" ends them, and the first parameter that is
/// not an option is the source name. A lone "-" is a name.
Options ParseOptions(const std::vector<std::string>& parameters);

/// The usage text of --help (code page 437).
std::string HelpText();

/// The line that points to the usage text.
inline constexpr const char* kHelpPointer = "Aufruf und Optionen: korvelt --help";

}  // namespace korvelt
