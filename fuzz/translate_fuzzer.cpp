// Runs whole jobs in memory on arbitrary sources, with the options and
// modes of the command line and the answers to every question drawn from
// the input itself. The input is:
//   byte 0   the keys typed (a seed for the answers below)
//   byte 1   the modes: bits 0-2 -interaction= (0 none, 1 errorstopmode,
//            2 scrollmode, 3 batchmode, 4 nonstopmode, 5-7 none), bit 3
//            -halt-on-error, bit 4 -file-line-error, bits 5-6 -encoding=
//            (0 none, 1 utf8, 2 cp437, 3 none); bit 7 unused
//   byte 2   the files: bits 0-1 the output (0 none, 1 "-o out.tex",
//            2 "-o -", 3 "-o song.tex", the source itself), bits 2-3 the
//            batch file (0 none, 1 "!undo.bat", 2 "!undo.sh", 3 "!");
//            bit 4 the host: 0 in memory, 1 the real file system in a fresh
//            folder (there "-o -" gives no -o, so that nothing reaches the
//            fuzzer's own standard output); bits 5-7 unused
//   the rest the source, song.tex
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/job_driver.h"
#include "platform/posix_host.h"
#include "support/memory_host.h"

namespace {

constexpr std::size_t kChoiceBytes = 3;

// Answers a person might give: digits that skip characters, "+", "-",
// yes and no, and plain keys; "0" (abort) is rare so that runs go far.
constexpr char kKeys[] = "123456789+-yjnnx \r+-yn0";

std::deque<std::string> KeysFrom(std::uint8_t seed) {
  std::deque<std::string> keys;
  std::uint32_t state = seed * 2654435761u + 1;
  for (int i = 0; i < 64; ++i) {
    state = state * 1103515245u + 12345u;
    const std::size_t pick = (state >> 16) % (sizeof(kKeys) - 1);
    // Every few answers come as a burst, of which the last key counts.
    std::string burst(1, kKeys[pick]);
    if ((state >> 8) % 5 == 0) burst.insert(burst.begin(), kKeys[(pick + 3) % (sizeof(kKeys) - 1)]);
    keys.push_back(burst);
  }
  return keys;
}

constexpr std::uint8_t kRealFiles = 16;

/// The command line that the mode and file bytes choose.
std::vector<std::string> ParametersFrom(std::uint8_t modes, std::uint8_t files) {
  static constexpr const char* kInteraction[] = {"errorstopmode", "scrollmode", "batchmode", "nonstopmode"};
  static constexpr const char* kEncoding[] = {"utf8", "cp437"};
  static constexpr const char* kBatchFile[] = {"!undo.bat", "!undo.sh", "!"};
  std::vector<std::string> parameters;
  const unsigned interaction = modes & 7u;
  if (interaction >= 1 && interaction <= 4) parameters.push_back(std::string("-interaction=") + kInteraction[interaction - 1]);
  if ((modes & 8u) != 0) parameters.emplace_back("-halt-on-error");
  if ((modes & 16u) != 0) parameters.emplace_back("-file-line-error");
  const unsigned encoding = (modes >> 5) & 3u;
  if (encoding == 1 || encoding == 2) parameters.push_back(std::string("-encoding=") + kEncoding[encoding - 1]);
  switch (files & 3u) {
    case 1: parameters.insert(parameters.end(), {"-o", "out.tex"}); break;
    case 2:
      if ((files & kRealFiles) == 0) parameters.insert(parameters.end(), {"-o", "-"});
      break;
    case 3: parameters.insert(parameters.end(), {"-o", "song.tex"}); break;
    default: break;
  }
  parameters.emplace_back("song");
  const unsigned batch_file = (files >> 2) & 3u;
  if (batch_file != 0) parameters.emplace_back(kBatchFile[batch_file - 1]);
  return parameters;
}

/// A whole job on the real file system, in a fresh folder that goes afterwards,
/// so that the host's own file code meets the fuzzer's sources too.
int RunOnRealFiles(const std::string& source, korvelt::Console& screen, const std::vector<std::string>& parameters) {
  char folder[] = "/tmp/korvelt-fuzz-XXXXXX";
  if (::mkdtemp(folder) == nullptr) __builtin_trap();
  std::ofstream(std::string(folder) + "/song.tex", std::ios::binary) << source;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  korvelt::PosixFileSystem files;
  korvelt::Host host{files, screen, "/bin/korvelt", std::nullopt};
  const int code = korvelt::RunKorvelt(host, parameters);
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
  return code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kChoiceBytes) return 0;
  const std::string source(reinterpret_cast<const char*>(data) + kChoiceBytes, size - kChoiceBytes);
  korvelt::ScriptedConsole screen(KeysFrom(data[0]));
  const std::vector<std::string> parameters = ParametersFrom(data[1], data[2]);
  int code = 0;
  if ((data[2] & kRealFiles) != 0) {
    code = RunOnRealFiles(source, screen, parameters);
  } else {
    korvelt::MemoryFileSystem files;
    files.AddFile("/work/song.tex", source);
    korvelt::Host host{files, screen, "/bin/korvelt", std::nullopt};
    code = korvelt::RunKorvelt(host, parameters);
  }
  // The internal consistency stop is a fault that ordinary input must not reach.
  if (code == 222 && screen.Screen().find("Programmautor") != std::string::npos) __builtin_trap();
  return 0;
}
