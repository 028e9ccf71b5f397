// parvex in a real terminal (tmux) or console window: keys are typed into it
// and the screen is read back, so the columns are those a user sees.
#include "support/terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/harness.h"

namespace {

TEST(Terminal, UnderwriteLineStandsUnderTheName) {
  TempDir dir;
  dir.Write("abial01.txt", "x\n");
  Terminal terminal(dir.path);
  if (!terminal.Started()) GTEST_SKIP() << terminal.Reason();
  ASSERT_TRUE(terminal.WaitFor("Change item number? >"));

  // The settings screen as a user sees it (the free line's blank is trimmed).
  const std::string b(16, ' ');
  const std::vector<std::string> screen = {b + "Action         1 : Combine",
                                           b + "Destination    2 : Trial.txt",
                                           b + "Output option  3 : Overwrite (warn)",
                                           "",
                                           b + "Source file    4 : Trial01.txt",
                                           b + "Source file    5 : Trial02.txt",
                                           b + "Source file    6 :",
                                           "",
                                           "         Change item number? >"};
  std::vector<std::string> lines = terminal.Lines();
  auto first = std::find(lines.begin(), lines.end(), screen[0]);
  ASSERT_NE(first, lines.end()) << terminal.Screen();
  ASSERT_GE(lines.end() - first, static_cast<long>(screen.size()));
  EXPECT_EQ(std::vector<std::string>(first, first + screen.size()), screen);

  terminal.Type("4");
  terminal.Enter();
  ASSERT_TRUE(terminal.WaitFor(" Source file > Trial01.txt"));
  terminal.Type("ab");
  ASSERT_TRUE(terminal.WaitFor("> ab"));

  lines = terminal.Lines();
  size_t shown = 0;
  while (shown < lines.size() &&
         lines[shown].find(" Source file > Trial01.txt") == std::string::npos)
    ++shown;
  ASSERT_LT(shown + 1, lines.size());
  EXPECT_EQ(lines[shown], " Source file > Trial01.txt");
  EXPECT_EQ(lines[shown + 1], "             > ab");
  EXPECT_EQ(lines[shown + 1].find("ab"), lines[shown].find("Trial01.txt"));

  terminal.Enter();
  ASSERT_TRUE(terminal.WaitFor(" Source file > abial01.txt (press Enter if ok)"));
  terminal.Enter();
  ASSERT_TRUE(terminal.WaitFor(b + "Source file    4 : abial01.txt"));
  terminal.Type("0");
  terminal.Enter();
  EXPECT_EQ(terminal.WaitForExit(), 0) << terminal.Screen();
}

}  // namespace
