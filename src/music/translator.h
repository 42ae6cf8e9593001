// What every part of the translator works on: the source, the report
// channel, the translation, and the state of the music being translated.
#pragma once

#include <cstdint>

#include "music/music_state.h"
#include "platform/buffered_io.h"
#include "source/diagnostics.h"
#include "source/reader.h"

namespace korvelt {

struct Translator {
  Translator(Reader& in, Diagnostics& report, TextWriter& out) : In(in), Report(report), Out(out) {}

  Reader& In;
  Diagnostics& Report;
  TextWriter& Out;             // the translation

  bool MusicOpen = false;              // between the "!!" that opens a music environment and the one that closes it
  std::uint16_t PendingSpace = 0;      // space owed after the last note, in 128ths
  std::uint16_t FillRemaining = 0;     // count-down of a running filler run
  MusicState Music;                    // the environment being translated; fresh for each one
};

}  // namespace korvelt
