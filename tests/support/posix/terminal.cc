// The terminal on POSIX: a tmux server of its own (its own socket), killed
// when the terminal goes.
#include "support/terminal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "support/harness.h"

namespace {

// Runs a shell command and gives its standard output.
std::string Shell(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  // This is the wait status as pclose gives it, not a bare exit code; callers here only compare it
  // with 0.
  int result = pclose(pipe);
  if (status) *status = result;
  return output;
}

std::string Tmux(const std::string& socket, const std::string& arguments) {
  // The empty configuration keeps a user's own tmux settings from changing what the tests see.
  return Shell("tmux -L " + socket + " -f /dev/null " + arguments + " 2>/dev/null");
}

}  // namespace

bool HaveDesktop() {
  return false;
}

Terminal::Terminal(const std::string& directory, const std::vector<std::string>& args, bool,
                   const std::string& inputFrom) {
  // Shell leaves the status alone when popen fails, so starting from -1 makes that count as a
  // missing tmux too.
  int status = -1;
  Shell("tmux -V 2>/dev/null", &status);
  if (status != 0) {
    reason_ = "tmux is not installed";
    return;
  }
  static int serial = 0;
  // The process id separates test processes running at once, the serial the terminals within one
  // process.
  socket_ = "parvex-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  std::string program = ParvexBinary();
  for (const std::string& a : args) program += " '" + a + "'";
  if (!inputFrom.empty()) program += " <" + inputFrom;
  // The status line is printed when the program ends, and the pane stays.
  Tmux(socket_, "new-session -d -s main -x 100 -y 60 -c '" + directory + "' \"sh -c '" + program +
                    "; echo [exit \\$?]; sleep 600'\"");
  // Stays false on the early return above, so the destructor does not try to stop a server that
  // was never started.
  started_ = true;
}

Terminal::~Terminal() {
  if (started_) Tmux(socket_, "kill-server");
}

void Terminal::Type(const std::string& text) {
  // With -l the text is sent as characters, so a typed word such as "Enter" is not taken for the
  // key.
  Tmux(socket_, "send-keys -t main -l '" + text + "'");
}

void Terminal::Enter() {
  Tmux(socket_, "send-keys -t main Enter");
}

std::string Terminal::Screen() {
  // "-S - -E -" takes in the scrolled-off history as well as the visible lines.
  return Tmux(socket_, "capture-pane -p -t main -S - -E -");
}

std::vector<std::string> Terminal::Lines() {
  std::vector<std::string> lines;
  std::istringstream in(Screen());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int Terminal::WaitForExit() {
  if (!WaitFor("[exit ")) return -1;
  std::string screen = Screen();
  // Skips the 6 characters of "[exit "; atoi then stops at the bracket, so "[exit 3]" gives 3.
  return std::atoi(screen.c_str() + screen.find("[exit ") + 6);
}
