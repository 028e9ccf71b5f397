// parvex in a real terminal: tmux runs it, keys are typed into the pane and
// the screen is read back, so the columns are those a user sees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"

namespace {

// Runs a shell command and gives its standard output.
std::string Shell(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int result = pclose(pipe);
  if (status) *status = result;
  return output;
}

bool HaveTmux() {
  int status = -1;
  Shell("tmux -V 2>/dev/null", &status);
  return status == 0;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One tmux server of its own (its own socket), killed when the test ends.
class Terminal {
 public:
  Terminal(const std::string& directory, const std::string& program) {
    static int serial = 0;
    socket_ = "parvex-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    // The status line is printed when the program ends, and the pane stays.
    Tmux("new-session -d -s main -x 100 -y 60 -c '" + directory + "' \"sh -c '" + program +
         "; echo [exit \\$?]; sleep 600'\"");
  }
  ~Terminal() { Tmux("kill-server"); }

  void Type(const std::string& text) { Tmux("send-keys -t main -l '" + text + "'"); }
  void Enter() { Tmux("send-keys -t main Enter"); }

  // The whole pane with its history, trailing blanks trimmed by tmux.
  std::string Screen() { return Tmux("capture-pane -p -t main -S - -E -"); }

  // Polls the screen until `text` appears after the `count`-th time it
  // appeared before; gives false after a bounded wait.
  bool WaitFor(const std::string& text, int count = 1) {
    for (int attempt = 0; attempt < 200; ++attempt) {
      std::string screen = Screen();
      int seen = 0;
      for (size_t at = screen.find(text); at != std::string::npos; at = screen.find(text, at + 1))
        ++seen;
      if (seen >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string Tmux(const std::string& arguments) {
    return Shell("tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null");
  }
  std::string socket_;
};

TEST(Terminal, UnderwriteLineStandsUnderTheName) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  dir.Write("abial01.txt", "x\n");
  Terminal terminal(dir.path, PARVEX_BINARY);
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
  std::vector<std::string> lines = Lines(terminal.Screen());
  auto first = std::find(lines.begin(), lines.end(), screen[0]);
  ASSERT_NE(first, lines.end()) << terminal.Screen();
  ASSERT_GE(lines.end() - first, static_cast<long>(screen.size()));
  EXPECT_EQ(std::vector<std::string>(first, first + screen.size()), screen);

  terminal.Type("4");
  terminal.Enter();
  ASSERT_TRUE(terminal.WaitFor(" Source file > Trial01.txt"));
  terminal.Type("ab");
  ASSERT_TRUE(terminal.WaitFor("> ab"));

  lines = Lines(terminal.Screen());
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
  EXPECT_TRUE(terminal.WaitFor("[exit 0]")) << terminal.Screen();
}

}  // namespace
