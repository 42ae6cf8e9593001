// Runs whole jobs in memory on arbitrary sources, answering every question
// with keys drawn from the input itself.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "driver/job_driver.h"
#include "support/memory_host.h"

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  korvelt::MemoryFileSystem files;
  files.AddFile("/work/song.tex", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  korvelt::ScriptedConsole screen(KeysFrom(data[0]));
  korvelt::Host host{files, screen, "/bin/korvelt", std::nullopt};
  const int code = korvelt::RunKorvelt(host, {"song"});
  // The internal consistency stop is a fault that ordinary input must not reach.
  if (code == 222 && screen.Screen().find("Programmautor") != std::string::npos) __builtin_trap();
  return 0;
}
