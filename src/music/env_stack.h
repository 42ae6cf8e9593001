// The stack of environments nested inside a music environment, and what
// each ">" writes for the environment it closes.
#pragma once

#include <string_view>

#include "music/translator.h"
#include "music/music_state.h"

namespace korvelt {

/// Pushes a kind; on a full stack reports and replaces the innermost entry.
void PushEnv(Translator& t, EnvKind kind);
/// Removes the innermost entry.
void PopEnv(MusicState& m);
/// The action of ">" for the innermost environment.
void CloseEnv(Translator& t);
/// Consumes the "<" an argument-taking command needs, or reports its absence.
void ExpectEnvOpen(Translator& t);
/// At the end of a music environment: closes the song if the source has
/// ended, and lists the environments still open.
void ReportOpenEnvironments(Translator& t);
/// Ends the definition part of a list: the pitches of its note heads.
void EmitListPitches(Translator& t);

}  // namespace korvelt
