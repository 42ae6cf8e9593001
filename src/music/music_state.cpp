#include "music/music_state.h"

#include "driver/fatal.h"
#include "platform/cp437.h"
#include "platform/host.h"

namespace korvelt {
namespace {

struct NoteValue {
  char Digit;
  DurationCode Code;
  std::uint8_t Units;
};

constexpr std::array<NoteValue, 8> kNoteValues{{
    {'1', 'g', 128}, {'2', 'h', 64}, {'4', 'v', 32}, {'8', 'a', 16},
    {'6', 's', 8}, {'3', 'z', 4}, {'5', 'd', 2}, {'7', 'o', 1},
}};

}  // namespace

DurationCode DigitToDuration(char digit) {
  for (const NoteValue& v : kNoteValues) {
    if (v.Digit == digit) return v.Code;
  }
  InternalStop();
}

std::uint8_t DurationToUnits(DurationCode code) {
  for (const NoteValue& v : kNoteValues) {
    if (v.Code == code) return v.Units;
  }
  InternalStop();
}

DurationCode UnitsToDuration(std::uint8_t units) {
  for (const NoteValue& v : kNoteValues) {
    if (v.Units == units) return v.Code;
  }
  InternalStop();
}

std::uint8_t zweihoch(Console& screen, std::uint8_t n) {
  if (n >= 8) {
    screen.Write("\n---!!--- Zu großes Argument bei Exponentiation! (function zweihoch)  Darum:...\n"_cp);
    InternalStop();
  }
  return static_cast<std::uint8_t>(1U << n);
}

}  // namespace korvelt
