// What the terminal does the same way on every platform: waiting for a text
// on the screen, which each platform reads in its own way.
#include "support/terminal.h"

#include <chrono>
#include <thread>

bool Terminal::WaitFor(const std::string& text, int count) {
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
