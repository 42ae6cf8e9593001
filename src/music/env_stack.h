// The stack of environments nested inside a music environment, and what
// each ">" writes for the environment it closes.
#pragma once

#include <string_view>

#include "driver/job.h"
#include "music/music_state.h"

namespace korvelt {

/// Pushes a kind; on a full stack reports and replaces the innermost entry.
void PushEnv(Job& job, MusicState& m, EnvKind kind);
/// Removes the innermost entry.
void PopEnv(MusicState& m);
/// The action of ">" for the innermost environment.
void CloseEnv(Job& job, MusicState& m);
/// Consumes the "<" an argument-taking command needs, or reports its absence.
void ExpectEnvOpen(Job& job, MusicState& m);
/// At the end of a music environment: closes the song if the source has
/// ended, and lists the environments still open.
void ReportOpenEnvironments(Job& job, MusicState& m);
/// Ends the definition part of a list: the pitches of its note heads.
void EmitListPitches(Job& job, MusicState& m);
/// Writes the text and a line end to the screen and to the log.
void WriteScreenAndLog(Job& job, std::string_view text);

}  // namespace korvelt
