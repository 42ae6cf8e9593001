// Table-driven checks of whole music environments: the music in, the
// translation and the diagnostics out.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace korvelt::notation_cases {

using testing::Translation;
using testing::TranslateMusicSource;

/// One music environment and what its translation must be.
struct MusicCase {
  const char* Name;                   // test name: letters, digits, underscores
  std::string Input;                  // the lines between the two "!!" lines
  std::string Expected;               // the text between \beginsong line and closing "%"
  std::vector<std::string> Messages;  // the diagnostics, in order, as the log shows them
  int ExitCode = -1;                  // -1: 0 without messages, otherwise 2
};

inline void PrintTo(const MusicCase& c, std::ostream* os) { *os << c.Name; }

inline std::string CaseName(const ::testing::TestParamInfo<MusicCase>& info) { return info.param.Name; }

/// The messages of the log: the first line of every report, which follows
/// an empty line and begins with "!".
inline std::vector<std::string> LogMessages(const std::string& log) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    lines.push_back(log.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> messages;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i - 1].empty() && !lines[i].empty() && lines[i][0] == '!') messages.push_back(lines[i]);
  }
  return messages;
}

/// The output of a sequence of writes under the 76-column rule, starting at `column`.
inline std::string Layout(const std::vector<std::string>& pieces, std::size_t column = 0) {
  std::string out;
  for (const std::string& piece : pieces) {
    if (column + piece.size() > 76) {
      out += "%\n";
      column = piece.size();
    } else {
      column += piece.size();
    }
    out += piece;
  }
  return out;
}

/// Appends the pieces of `more` to `pieces`.
inline void Append(std::vector<std::string>& pieces, const std::vector<std::string>& more) {
  pieces.insert(pieces.end(), more.begin(), more.end());
}

/// A number as it is written: bare for 0..9, else in braces.
inline std::string Num(int n) {
  return (n >= 0 && n <= 9) ? std::to_string(n) : "{" + std::to_string(n) + "}";
}

/// The writes of a note macro: "\" + value letter, then the pitch.
inline std::vector<std::string> NotePieces(char value, int pitch) { return {std::string("\\") + value, Num(pitch)}; }

/// The writes of a run of `count` invisible filler notes of the given value.
inline std::vector<std::string> FillerPieces(char value, int count) {
  std::vector<std::string> pieces{"\\invi"};
  for (int i = 0; i < count; ++i) Append(pieces, NotePieces(value, 4));
  pieces.push_back("\\visi");
  return pieces;
}

/// The two writes that fix a score unit under the starting spacing pattern.
inline std::vector<std::string> VarScorePieces(const std::string& word) {
  return {"\\universal", "\\varscore{\\" + word + "skip}"};
}

inline std::string Repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

/// Translates the case's music and compares translation, messages and exit code.
/// The key "j" answers the nesting question of sources whose environment
/// marks do not balance; elsewhere it only answers the first error question
/// with "go on".
inline void CheckMusicCase(const MusicCase& c) {
  const Translation t = TranslateMusicSource(c.Input, {"j"});
  EXPECT_EQ(c.Expected, t.Music);
  EXPECT_EQ(c.Messages, LogMessages(t.Log));
  const int exit_code = c.ExitCode >= 0 ? c.ExitCode : (c.Messages.empty() ? 0 : 2);
  EXPECT_EQ(exit_code, t.ExitCode);
}

// Messages shared by the scanner and note tables, as code page 437 bytes.
inline const std::string kMsgTooManyDots = "!Was sollen denn sooo viele Punkte hinter einer Note? (ign't)";
inline const std::string kMsgDotBelow128th = "!Dieser Punkt fordert weniger als den Platz einer 128stel-Note! (-> ign't)";
inline const std::string kMsgRemainder =
    "!Restplatz kann (wg. Wechsel der Partitureinheit?) nicht komplett erscheinen!";
inline const std::string kMsgInitialTooLarge =
    "!Anfangsteil des Platzes hinter Note darf nicht gr\x94\xE1" "er als Gesamtplatz sein!";
inline const std::string kMsgSpaceOwed = "!Platz hinter letzter Note nicht komplett! (w\x84re bei n\x84. Note ges. worden.)";
inline const std::string kMsgAccidentalMax = "!H\x94" "chstens ein doppeltes Vorzeichen! -> keins gesetzt.";
inline const std::string kMsgNoSignsHere =
    "!Hiervor werden keine Vorzeichen gesetzt! (alte Vorz.-Eingaben gel\x94scht.)";
inline const std::string kMsgCloseAtBase = "!Umgebungsendezeichen in Basisebene! (ign't.)";
inline const std::string kMsgSimpleEnvHere = "!Die einfache Umgebung (i.e. don't expand...) ist hier nicht sinnvoll!";

}  // namespace korvelt::notation_cases
