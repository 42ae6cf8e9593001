// Reading answers: a key burst, a yes/no question, and a wait for any key.
#include "platform/keys.h"

namespace korvelt {

char ReadAnswer(Console& screen) { return screen.ReadKeyBurst().value_or(' '); }

char ReadYesNo(Console& screen) {
  for (;;) {
    const std::optional<char> key = screen.ReadKeyBurst();
    if (!key) return 'n';
    if (*key == 'y' || *key == 'j' || *key == 'n') return *key;
  }
}

void WaitForKey(Console& screen) {
  screen.DiscardKeys();
  static_cast<void>(screen.ReadKeyBurst());
  screen.DiscardKeys();
}

}  // namespace korvelt
