#include "driver/options.h"

#include <string_view>
#include <utility>
#include <vector>

#include "actions/numbered_names.h"
#include "console/text.h"
#include "driver/version.h"
#include "settings/settings.h"

namespace {

// Both usage texts name the most bytes a FILE may hold.
static_assert(kNameCapacity == 63, "the usage texts say \"more than 63 bytes\"");

constexpr std::string_view kUsage =
    "Usage: parvex [--] [FILE]\n"
    "       parvex -h | --help | -V | --version\n"
    "       parvex --split=N [-o NAME]... [-f | -a] [-q] SOURCE\n"
    "       parvex --custom-split [--signal=TEXT] [-o NAME]... [-f | -a] [-q] SOURCE\n"
    "       parvex --combine [-o DEST] [-f | -a] [-q] SOURCE...\n"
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
    "settings are shown. More than one FILE is refused, and so is a FILE of\n"
    "more than 63 bytes. A FILE that begins with \"-\" is given as ./-x.pgn or\n"
    "after --.\n"
    "\n"
    "Command line: one action option runs that action on the SOURCEs with no\n"
    "screen, no settings file and no question; the report lines go to\n"
    "standard error.\n"
    "  -s, --split=N     Split into files of N games (1 to 1000000000)\n"
    "  --custom-split    Custom Split at the signal lines\n"
    "  --signal=TEXT     the signal, 1 to 9 characters (\"<<\" if not given)\n"
    "  -c, --combine     Combine, to standard output unless -o names a file\n"
    "  -o NAME           a destination, in order; further ones are numbered on\n"
    "                    from the last (part09.pgn, part10.pgn); without -o a\n"
    "                    split starts at SOURCE's name up to its first dot and\n"
    "                    01.pgn, in the current directory\n"
    "  -f, --overwrite   write over destinations that exist\n"
    "  -a, --append      append to them; without either the run stops there\n"
    "  -q, --quiet       leave out the completion and total lines\n"
    "A SOURCE \"-\" is standard input.\n"
    "\n"
    "Options:\n"
    "  -h, -?, --help  show this text and exit (on Windows also /?)\n"
    "  -V, --version   show the name, version and licence and exit\n"
    "  --              end the options: what follows is FILE\n"
    "\n"
    "Settings: Parvex.INI in the current directory, or in FILE's directory;\n"
    "saved at each accepted run, offered again at the next start.\n"
    "\n"
    "Exit status:\n"
    "  0    normal end, or ended by your own answer (quit, a cancelled run)\n"
    "  1    a reported failure, or standard input ended\n"
    "  2    an unknown option, or a misused one: nothing was read or written\n"
    "  231  a terminating error, closed through the message window\n"
    "       (999 on Windows)\n"
    "  130  interrupted by Ctrl-C (SIGINT); 143 by SIGTERM, 129 by SIGHUP,\n"
    "       131 by SIGQUIT (on Windows, the code Ctrl-C gives a console program)\n"
    "\n"
    "More in: man parvex\n";

constexpr std::string_view kVersion =
    "parvex " PARVEX_VERSION
    "\n"
    "Copyright (c) 2026 The Parvex authors\n"
    "MIT licence: free to use, change and pass on; no warranty.\n"
#ifndef PARVEX_COMPRESSED
    "Built without decompression: gzip, zstd, bzip2 and xz sources are refused.\n"
#endif
    ;

// The usage text for Windows' users: its paths, its README.txt and the codes
// a program ends with there.
constexpr std::string_view kWindowsUsage =
    "Usage: parvex [--] [FILE]\n"
    "       parvex /? | -h | --help | -V | --version\n"
    "       parvex --split=N [-o NAME]... [-f | -a] [-q] SOURCE\n"
    "       parvex --custom-split [--signal=TEXT] [-o NAME]... [-f | -a] [-q] SOURCE\n"
    "       parvex --combine [-o DEST] [-f | -a] [-q] SOURCE...\n"
    "\n"
    "Cuts and joins text files of chess games (PGN). One run does one action:\n"
    "Combine joins up to ten files into one, Split cuts a file into files of\n"
    "N games each, Custom Split cuts a file at the signal lines marked in it.\n"
    "The settings are edited on a numbered screen read from standard input;\n"
    "Enter on an empty line runs the action.\n"
    "\n"
    "FILE with a folder part (games\\big.pgn, .\\big.pgn, C:\\big.pgn) selects\n"
    "Split with FILE as its source, and names the folder that holds the\n"
    "settings and the destinations. FILE without one (big.pgn) changes\n"
    "nothing: the stored settings are shown. More than one FILE is refused,\n"
    "and so is a FILE of more than 63 bytes. A FILE with blanks stands in\n"
    "double quotes (\"C:\\My Games\\big.pgn\"). A FILE that begins with \"-\" is\n"
    "given as .\\-x.pgn or after --.\n"
    "\n"
    "Command line: one action option runs that action on the SOURCEs with no\n"
    "screen, no settings file and no question; the report lines go to\n"
    "standard error.\n"
    "  -s, --split=N     Split into files of N games (1 to 1000000000)\n"
    "  --custom-split    Custom Split at the signal lines\n"
    "  --signal=TEXT     the signal, 1 to 9 characters (\"<<\" if not given)\n"
    "  -c, --combine     Combine, to standard output unless -o names a file\n"
    "  -o NAME           a destination, in order; further ones are numbered on\n"
    "                    from the last (part09.pgn, part10.pgn); without -o a\n"
    "                    split starts at SOURCE's name up to its first dot and\n"
    "                    01.pgn, in the current folder\n"
    "  -f, --overwrite   write over destinations that exist\n"
    "  -a, --append      append to them; without either the run stops there\n"
    "  -q, --quiet       leave out the completion and total lines\n"
    "A SOURCE \"-\" is standard input.\n"
    "\n"
    "Options:\n"
    "  /?, -h, -?, --help  show this text and exit\n"
    "  -V, --version       show the name, version and licence and exit\n"
    "  --                  end the options: what follows is FILE\n"
    "\n"
    "Settings: Parvex.INI in the current folder, or in FILE's folder;\n"
    "saved at each accepted run, offered again at the next start.\n"
    "\n"
    "Exit codes:\n"
    "  0    normal end, or ended by your own answer (quit, a cancelled run)\n"
    "  1    a reported failure, or the input ended (Ctrl-Z, then Enter)\n"
    "  2    an unknown option, or a misused one: nothing was read or written\n"
    "  999  a terminating error, closed through the message box\n"
    "  0xC000013A (-1073741510 in %ERRORLEVEL%)  interrupted by Ctrl-C or\n"
    "       Ctrl-Break\n"
    "\n"
    "More in: README.txt, beside parvex.exe\n";

// Writes `text` line by line, each line ended as the console ends lines.
void WriteLines(Console& console, std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    ConsoleWrite(console, text.substr(at, end - at));
    ConsoleEndLine(console);
    at = end == std::string_view::npos ? text.size() : end + 1;
  }
}

// Writes the usage or version text and ends the program.
[[noreturn]] void Answer(Console& console, std::string_view text) {
  WriteLines(console, text);
  ConsoleFlush(console);
  if (console.writes == ConsoleWrites::kFailed) {
    Console errors = StandardErrorConsole();
    WriteLines(errors, "parvex: write error: " + console.writeFailure + "\n");
    ConsoleExit(errors, kExitFailure);
  }
  // A reader that went away (parvex --help | head -1) took what it wanted.
  ConsoleExit(console, kExitNormal);
}

// The options of a run, as they are met.
struct RunOptions {
  int actions = 0;         // action options given
  bool runOption = false;  // -o, -q, -f, -a or --signal given
  bool signalGiven = false;
  bool overwrite = false, append = false;
  int standardInputs = 0;  // "-" among the sources
};

// The games a file that `text` gives, or 0 when it is no count from 1 to the most.
int64_t GamesPerFile(std::string_view text) {
  if (text.empty() || text.size() > 10) return 0;
  int64_t count = 0;
  for (char c : text) {
    if (!IsDigit(c)) return 0;
    count = count * 10 + (c - '0');
  }
  return count <= kMostRequestGamesPerFile ? count : 0;
}

// The value of an option that takes one, whose name has `nameSize` bytes:
// after "=" in a long option (--split=5), the rest of a short one (-s5), or
// else the next argument, whatever it is. False when there is none.
bool TakeValue(const std::vector<std::string>& arguments, size_t& at, size_t nameSize,
               std::string& value) {
  const std::string& argument = arguments[at];
  if (argument.size() > nameSize) {
    value = argument.substr(nameSize > 2 ? nameSize + 1 : nameSize);
    return true;
  }
  if (at + 1 >= arguments.size()) return false;
  value = arguments[++at];
  return true;
}

ParsedOptions UsageError(std::string message) {
  ParsedOptions parsed;
  parsed.answer = ParsedOptions::Answer::kUsageError;
  parsed.refused = std::move(message);
  return parsed;
}

// The whole line's misuse, the request completed when there is none.
ParsedOptions CompleteRun(ParsedOptions parsed, const RunOptions& run,
                          const std::vector<std::string>& operands) {
  RunRequest& request = parsed.request;
  if (run.actions == 0) {
    if (run.runOption)
      return UsageError("-o, -q, -f, -a and --signal are for --split, --custom-split or --combine");
    parsed.parameters.parameters = operands;
    return parsed;
  }
  if (run.actions > 1) return UsageError("give one of --split, --custom-split and --combine, once");
  if (run.overwrite && run.append) return UsageError("give --overwrite or --append, not both");
  if (run.signalGiven && request.action != kCustomSplit)
    return UsageError("--signal is for --custom-split");
  if (run.standardInputs > 1) return UsageError("standard input (-) can be read only once");
  if (operands.empty()) return UsageError("no SOURCE given");
  if (request.action != kCombine && operands.size() > 1)
    return UsageError("one SOURCE only: a split reads one file");
  parsed.commandLineRun = true;
  request.sources = operands;
  for (size_t i = 0; i < operands.size(); ++i)
    if (operands[i] == "-") request.standardInputSource = static_cast<int>(i);
  request.rule = NameRule::kNumbered;
  request.outputOption = run.overwrite ? uint8_t{kOverwriteNoWarning}
                         : run.append  ? uint8_t{kAppendNoWarning}
                                       : kRefuseExisting;
  if (request.action == kCombine) {
    if (request.destinations.size() > 1)
      return UsageError("Combine writes one destination: one -o");
    request.toStandardOutput = request.destinations.empty() || request.destinations[0] == "-";
    if (request.toStandardOutput) request.destinations.clear();
    return parsed;
  }
  for (const std::string& name : request.destinations)
    if (name == "-") return UsageError("a split writes files: standard output (-) is no -o of it");
  if (request.destinations.empty())
    request.destinations.push_back(
        FirstNumberedName(operands[0], request.standardInputSource == 0));
  return parsed;
}

}  // namespace

ParsedOptions ParseOptions(const CommandLine& commandLine) {
  const std::vector<std::string>& arguments = commandLine.parameters;
  ParsedOptions parsed;
  RunRequest& request = parsed.request;
  RunOptions run;
  std::vector<std::string> operands;
  ParsedOptions::Answer answer = ParsedOptions::Answer::kNone;
  bool optionsEnded = false;
  auto action = [&](ActionKind kind) {
    request.action = kind;
    ++run.actions;
  };
  for (size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    std::string value;
    if (optionsEnded || argument == "-" ||
        (!argument.starts_with('-') && !IsPlatformHelpSwitch(argument))) {
      operands.push_back(argument);
      if (argument == "-") ++run.standardInputs;
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-h" || argument == "-?" || argument == "--help" ||
               IsPlatformHelpSwitch(argument)) {
      if (answer == ParsedOptions::Answer::kNone) answer = ParsedOptions::Answer::kHelp;
    } else if (argument == "-V" || argument == "--version") {
      if (answer == ParsedOptions::Answer::kNone) answer = ParsedOptions::Answer::kVersion;
    } else if (argument == "--split" || argument.starts_with("--split=") ||
               argument.starts_with("-s")) {
      const size_t nameSize = argument.starts_with("-s") ? 2 : 7;
      if (!TakeValue(arguments, at, nameSize, value))
        return UsageError("--split needs the games a file (1 to 1000000000)");
      request.gamesPerFile = GamesPerFile(value);
      if (request.gamesPerFile == 0)
        return UsageError("the games a file must be a number from 1 to 1000000000, not '" + value +
                          "'");
      action(kSplit);
    } else if (argument == "--custom-split") {
      action(kCustomSplit);
    } else if (argument == "--combine" || argument == "-c") {
      action(kCombine);
    } else if (argument == "--signal" || argument.starts_with("--signal=")) {
      if (!TakeValue(arguments, at, 8, value)) return UsageError("--signal needs its text");
      if (value.empty() || value.size() > 9)
        return UsageError("the signal must be 1 to 9 characters, not '" + value + "'");
      request.signal = value;
      run.runOption = run.signalGiven = true;
    } else if (argument.starts_with("-o") || argument == "--output" ||
               argument.starts_with("--output=")) {
      if (!TakeValue(arguments, at, argument.starts_with("-o") ? 2 : 8, value))
        return UsageError(argument + " needs a destination's name");
      request.destinations.push_back(value);
      run.runOption = true;
    } else if (argument == "--overwrite" || argument == "-f") {
      run.runOption = run.overwrite = true;
    } else if (argument == "--append" || argument == "-a") {
      run.runOption = run.append = true;
    } else if (argument == "--quiet" || argument == "-q") {
      request.quiet = run.runOption = true;
    } else {
      ParsedOptions unknown;
      unknown.answer = ParsedOptions::Answer::kUnknownOption;
      unknown.refused = argument;
      return unknown;
    }
  }
  if (answer != ParsedOptions::Answer::kNone) {
    parsed.answer = answer;
    return parsed;
  }
  return CompleteRun(std::move(parsed), run, operands);
}

ParsedOptions AnswerOptions(Console& console, const CommandLine& commandLine) {
  ParsedOptions parsed = ParseOptions(commandLine);
  switch (parsed.answer) {
    case ParsedOptions::Answer::kNone:
      return parsed;
    case ParsedOptions::Answer::kHelp:
      Answer(console, GivesWindowsHelp() ? kWindowsUsage : kUsage);
    case ParsedOptions::Answer::kVersion:
      Answer(console, kVersion);
    case ParsedOptions::Answer::kUnknownOption:
    case ParsedOptions::Answer::kUsageError:
      break;
  }
  Console errors = StandardErrorConsole();
  WriteLines(errors, (parsed.answer == ParsedOptions::Answer::kUnknownOption
                          ? "parvex: unknown option '" + parsed.refused + "'"
                          : "parvex: " + parsed.refused) +
                         "\nTry 'parvex --help' for more information.\n");
  ConsoleExit(errors, kExitUsage);
}
