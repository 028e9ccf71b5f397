#include "driver/options.h"

#include <string_view>

#include "driver/version.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: parvex [FILE]\n"
    "       parvex --help | --version\n"
    "\n"
    "Cuts and joins text files of chess games (PGN). One run does one action:\n"
    "Combine joins up to ten files into one, Split cuts a file into files of\n"
    "N games each, Custom Split cuts a file at the signal lines marked in it.\n"
    "The settings are edited on a numbered screen read from standard input;\n"
    "Enter on an empty line runs the action.\n"
    "\n"
    "FILE with a directory part (games/big.pgn, ./big.pgn) selects Split with\n"
    "FILE as its source, and names the directory that holds the settings and\n"
    "the destinations. FILE without one (big.pgn) changes nothing: the stored\n"
    "settings are shown. More than one FILE is refused.\n"
    "\n"
    "Settings: Parvex.INI in the current directory, or in FILE's directory;\n"
    "saved at each accepted run, offered again at the next start.\n"
    "\n"
    "Exit status:\n"
    "  0    normal end, or ended by your own answer (quit, a cancelled run)\n"
    "  1    a reported failure, or standard input ended\n"
    "  231  a terminating error, closed through the message window\n"
    "       (999 on Windows)\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the name and version and exit\n"
    "\n"
    "More in: man parvex\n";

// Writes `text` line by line, each line ended as the console ends lines.
void WriteLines(Console& console, std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    ConsoleWrite(console, text.substr(at, end - at));
    ConsoleEndLine(console);
    at = end == std::string_view::npos ? text.size() : end + 1;
  }
}

}  // namespace

void AnswerOption(Console& console, const CommandLine& commandLine) {
  for (int n = 1; n <= ParameterCount(commandLine); ++n) {
    std::string argument = ParameterAt(commandLine, n);
    if (argument == "--help") {
      WriteLines(console, kUsage);
    } else if (argument == "--version") {
      WriteLines(console, "parvex " PARVEX_VERSION "\n");
    } else {
      continue;
    }
    ConsoleExit(console, kExitNormal);
  }
}
