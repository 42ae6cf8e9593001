// Notes, rests, invisible notes, bar lines and repeat signs as MTeX macros.
#pragma once

#include "driver/job.h"
#include "music/music_state.h"

namespace korvelt {

/// Writes one note-like sign: a note letter c d e f g a h, "r" (rest), "s"
/// (invisible note), or a bar kind: "|" bar line, "t" double bar line,
/// "=", "1" "2" "3" repeat signs.
void EmitNote(Job& job, MusicState& m, char kind);

/// The macro text of a note that is not a tremolo note.
void EmitPlainNote(Job& job, MusicState& m, char kind);

/// Closes the prefix environments of a note, an owed "\visi" and the list element.
void FinishNoteElement(Job& job, MusicState& m);

/// Records a note head (with its pitch) in the open list.
void RecordListHead(Job& job, MusicState& m);
/// Records a head and a beam position in the open list.
void RecordListPosition(Job& job, MusicState& m, bool is_bar);

/// True for the kinds that are bar lines and repeat signs.
bool IsBarKind(char kind);

}  // namespace korvelt
