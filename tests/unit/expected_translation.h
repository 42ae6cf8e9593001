// Table rows for translating one music environment and checking the
// translation, the diagnostics in the log and the exit code.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace korvelt::translation_testing {

using korvelt::testing::TranslateMusicSource;
using korvelt::testing::Translation;

struct TranslationCase {
  std::string Music;                       // the notation between the "!!" lines
  std::string Expected;                    // the translation, output line breaks included
  std::vector<std::string> Messages = {};  // every diagnostic, in the order reported (code page 437)
  int Exit = -1;                           // -1: 0 without messages, 2 with
  bool Unbalanced = false;                 // "<" and ">" do not pair up: answer "y" to go on translating
};

inline void PrintTo(const TranslationCase& c, std::ostream* os) {
  *os << '"';
  for (const char ch : c.Music) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '\n') {
      *os << "\\n";
    } else if (byte < 32 || byte > 126) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      *os << hex;
    } else {
      *os << ch;
    }
  }
  *os << '"';
}

/// The number of reports in a log: each one has its "l." line.
inline std::size_t CountReports(const std::string& log) {
  std::size_t count = 0;
  for (std::size_t at = log.find("\nl."); at != std::string::npos; at = log.find("\nl.", at + 1)) {
    if (at + 3 < log.size() && std::isdigit(static_cast<unsigned char>(log[at + 3]))) ++count;
  }
  return count;
}

inline void CheckTranslation(const TranslationCase& c) {
  const Translation t =
      TranslateMusicSource(c.Music, c.Unbalanced ? std::deque<std::string>{"y"} : std::deque<std::string>{});
  EXPECT_EQ(c.Expected, t.Music);
  std::size_t from = 0;
  for (const std::string& message : c.Messages) {
    const std::size_t at = t.Log.find("\n" + message + "\n", from);
    EXPECT_NE(std::string::npos, at) << "missing or out of order: " << message << "\nlog:\n" << t.Log;
    if (at != std::string::npos) from = at + message.size();
  }
  EXPECT_EQ(c.Messages.size(), CountReports(t.Log)) << t.Log;
  EXPECT_EQ(c.Exit >= 0 ? c.Exit : (c.Messages.empty() ? 0 : 2), t.ExitCode);
}

}  // namespace korvelt::translation_testing
