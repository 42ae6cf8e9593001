#include <gtest/gtest.h>

#include <set>
#include <string>

#include "commands/command_reader.h"

namespace korvelt {
namespace {

TEST(CommandTable, HoldsEachOfTheSeventyEightNamesOnce) {
  std::set<std::string_view> names;
  for (const CommandRow& row : CommandTable()) {
    EXPECT_TRUE(names.insert(row.Name).second) << "twice: " << row.Name;
    EXPECT_EQ('\\', row.Name.front()) << row.Name;
    EXPECT_LE(row.Name.size(), kMaxCommandName);
    EXPECT_NE(nullptr, row.Handler) << row.Name;
  }
  EXPECT_EQ(78u, names.size());
  // Names differ by case: the key of C major and common time.
  EXPECT_EQ(1u, names.count("\\C"));
  EXPECT_EQ(1u, names.count("\\c"));
}

TEST(CommandTable, FindsEveryNameAndNothingElse) {
  for (const CommandRow& row : CommandTable()) {
    EXPECT_EQ(&row, FindCommand(row.Name)) << row.Name;
    const std::string name(row.Name);
    EXPECT_EQ(nullptr, FindCommand(name + "x")) << name;
    EXPECT_EQ(nullptr, FindCommand(name.substr(0, name.size() - 1) + "#")) << name;
  }
  for (const char* unknown : {"", "\\", "\\Vio", "\\vi", "\\TWO", "\\nulbox", "\\z"}) {
    EXPECT_EQ(nullptr, FindCommand(unknown)) << unknown;
  }
}

}  // namespace
}  // namespace korvelt
