// Helpers for tests that translate whole music environments outside the
// data files of tests/notation: the messages of a log and the expected
// writes under the 76-column rule.
#pragma once

#include <string>
#include <vector>

namespace korvelt::notation_cases {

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

inline const std::string kMsgSpaceOwed = "!Platz hinter letzter Note nicht komplett! (w\x84re bei n\x84. Note ges. worden.)";

}  // namespace korvelt::notation_cases
