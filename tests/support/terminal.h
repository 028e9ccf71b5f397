// parvex in a real terminal (tmux on POSIX) or a console window of its own
// (Windows): keys are typed into it and the screen is read back, so the
// columns are those a user sees.
#pragma once

#include <string>
#include <vector>

// True where windows can be shown (Windows with a desktop; never on POSIX).
bool HaveDesktop();

class Terminal {
 public:
  // Starts parvex with `args` in `directory`, on a screen 100 columns wide.
  // `inTestConsole` (Windows only): parvex shares the console window the test
  // process has set up, in place of a new one of its own. `inputFrom`
  // (POSIX only): standard input is this file of `directory`, not the terminal.
  Terminal(const std::string& directory, const std::vector<std::string>& args = {},
           bool inTestConsole = false, const std::string& inputFrom = {});
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // False when no terminal could be had here (no tmux; no desktop for a
  // console window); the reason then tells why.
  bool Started() const { return started_; }
  const std::string& Reason() const { return reason_; }

  void Type(const std::string& text);
  void Enter();
  // The screen's lines (with what has scrolled off it), trailing blanks trimmed.
  std::vector<std::string> Lines();
  std::string Screen();  // the same, joined by line feeds

  // Polls the screen until `text` appears the `count`-th time; false after a
  // bounded wait.
  bool WaitFor(const std::string& text, int count = 1);
  // Waits, bounded, for the program to end; its exit status, or -1.
  int WaitForExit();

 private:
  bool started_ = false;
  std::string reason_;
  std::string socket_;       // tmux's server
  void* process_ = nullptr;  // the program's process (Windows)
};
