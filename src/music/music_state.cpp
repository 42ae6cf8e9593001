// The note-value tables, built once from one list of the values.
#include "music/music_state.h"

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

// The conversions are asked for at every note: indexed by the byte given,
// 0 where that byte is no note value.
constexpr auto kDigitDurations = [] {
  std::array<DurationCode, 256> table{};
  for (const NoteValue& v : kNoteValues) table[static_cast<unsigned char>(v.Digit)] = v.Code;
  return table;
}();
constexpr auto kDurationUnits = [] {
  std::array<std::uint8_t, 256> table{};
  for (const NoteValue& v : kNoteValues) table[static_cast<unsigned char>(v.Code)] = v.Units;
  return table;
}();
constexpr auto kUnitDurations = [] {
  std::array<DurationCode, 256> table{};
  for (const NoteValue& v : kNoteValues) table[v.Units] = v.Code;
  return table;
}();

}  // namespace

DurationCode DigitToDuration(char digit) {
  const DurationCode code = kDigitDurations[static_cast<unsigned char>(digit)];
  if (code == 0) InternalStop();
  return code;
}

std::uint8_t DurationToUnits(DurationCode code) {
  const std::uint8_t units = kDurationUnits[static_cast<unsigned char>(code)];
  if (units == 0) InternalStop();
  return units;
}

DurationCode UnitsToDuration(std::uint8_t units) {
  const DurationCode code = kUnitDurations[units];
  if (code == 0) InternalStop();
  return code;
}

}  // namespace korvelt
