#include <gtest/gtest.h>

#include <set>
#include <string>

#include "commands/clef_key.h"
#include "commands/command_reader.h"

namespace korvelt {
namespace {

TEST(CommandTable, HoldsEachNameOnce) {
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

// A slip in the table's numbers would give two keys one signature or two clefs
// one offset; the translation tests would show it only for the names they use.
TEST(CommandTable, KeyAndClefRowsCarryEachValueOnce) {
  std::set<int> keys;
  std::set<int> clefs;
  for (const CommandRow& row : CommandTable()) {
    if (row.Handler == OutputKeyCommand) {
      EXPECT_TRUE(keys.insert(row.Value).second) << row.Name;
    } else if (row.Handler == ClefCommand) {
      EXPECT_TRUE(clefs.insert(row.Value).second) << row.Name;
    }
  }
  std::set<int> signatures;
  for (int key = -7; key <= 7; ++key) signatures.insert(key);
  EXPECT_EQ(signatures, keys);
  EXPECT_EQ((std::set<int>{0, 2, 4, 6, 8, 10, 12}), clefs);
}

}  // namespace
}  // namespace korvelt
