// parvex in a real terminal (tmux) or console window: keys are typed into it
// and the screen is read back, so the columns are those a user sees.
#include "support/terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/harness.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

#if !defined(_WIN32)
namespace {

// A FIFO in `dir` that the test holds open for reading and writing, so that
// parvex's shell opens it without waiting and the run reads what the test
// writes, then waits for more until the test closes it.
struct HeldFifo {
  HeldFifo(const TempDir& dir, const std::string& name) {
    std::string path = dir.Path(name);
    if (mkfifo(path.c_str(), 0600) == 0) fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  }
  ~HeldFifo() { Close(); }
  void Write(const std::string& bytes) const {
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Close() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  int fd = -1;
};

const std::string kGame = "[Event \"e\"]\n\n1.e4 e5 1-0\n";

// Drawn as the run starts, while it waits for its source; cleared before the
// report lines, which stand at the first column of a clean transcript.
TEST(Terminal, TheCommandLineDrawsItsProgressAndClearsIt) {
  TempDir dir;
  HeldFifo fifo(dir, "in.fifo");
  ASSERT_GE(fifo.fd, 0);
  fifo.Write(kGame);
  Terminal terminal(dir.path, {"-s", "1", "-"}, false, "in.fifo");
  if (!terminal.Started()) GTEST_SKIP() << terminal.Reason();
  ASSERT_TRUE(terminal.WaitFor(" B read, ")) << terminal.Screen();
  fifo.Close();
  EXPECT_EQ(terminal.WaitForExit(), 0) << terminal.Screen();
  std::vector<std::string> lines = terminal.Lines();
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  const std::vector<std::string> transcript = {" Completed writing 1 games to games01.pgn", "",
                                               " Total games written: 1", "[exit 0]"};
  EXPECT_EQ(lines, transcript) << terminal.Screen();
  EXPECT_EQ(dir.Read("games01.pgn"), "\r\n[Event \"e\"]\r\n\r\n1.e4 e5 1-0\r\n\r\n");
}

// With -q nothing of it is drawn: the data the run has written to the
// terminal stands alone while the run waits for more of its source.
TEST(Terminal, QuietNeverDrawsTheProgressLine) {
  TempDir dir;
  dir.Write("one.txt", "marker line\n");
  HeldFifo fifo(dir, "in.fifo");
  ASSERT_GE(fifo.fd, 0);
  Terminal terminal(dir.path, {"-q", "-c", "one.txt", "-"}, false, "in.fifo");
  if (!terminal.Started()) GTEST_SKIP() << terminal.Reason();
  ASSERT_TRUE(terminal.WaitFor("marker line")) << terminal.Screen();
  EXPECT_EQ(terminal.Screen().find(" read"), std::string::npos) << terminal.Screen();
  fifo.Write("last line\n");
  fifo.Close();
  EXPECT_EQ(terminal.WaitForExit(), 0) << terminal.Screen();
  std::vector<std::string> lines = terminal.Lines();
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  const std::vector<std::string> transcript = {"", "", "marker line", "", "last line", "[exit 0]"};
  EXPECT_EQ(lines, transcript) << terminal.Screen();
}

}  // namespace
#endif
