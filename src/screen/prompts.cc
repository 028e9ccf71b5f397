#include "screen/prompts.h"

#include <vector>

#include "console/text.h"
#include "platform/characters.h"
#include "screen/screen_actions.h"
#include "screen/typed_line.h"
#include "settings/settings.h"

namespace {

void Line(Console& console, std::string_view text) {
  ConsoleWrite(console, text);
  ConsoleEndLine(console);
}

// Writes `prompt` and reads the answer on the same line, blanks tidied.
std::string Ask(Console& console, std::string_view prompt) {
  ConsoleWrite(console, prompt);
  std::string answer = ConsoleReadAnswer(console, kTypedLineChars);
  NormalizeBlanks(answer);
  return answer;
}

// Shows the menu (its lines after one empty line) unless the preset answers
// it, and asks until the first character of the answer is "1" to the number of
// choices. Gives that choice counted from 0, or -1 for an empty answer.
int ChooseFromMenu(Console& console, const std::vector<std::string>& menu, int choices,
                   std::string_view preset) {
  std::string answer(WholeCharacters(preset, kTypedLineChars));
  for (bool ask = answer.empty();; ask = true) {
    if (ask) {
      ConsoleEndLine(console);
      for (const std::string& line : menu) {
        if (line.empty())
          ConsoleEndLine(console);
        else
          Line(console, line);
      }
      answer = Ask(console, " > ");
    }
    if (answer.empty()) return -1;
    if (answer[0] >= '1' && answer[0] < '1' + choices) return answer[0] - '1';
    Line(console, " choice not valid");
  }
}

}  // namespace

ActionKind ChooseAction(Console& console, std::string_view preset) {
  std::vector<std::string> menu;
  for (const ScreenAction& action : kScreenActions)
    menu.push_back("   " + std::to_string(menu.size() + 1) + " " + std::string(action.menuName));
  int choice = ChooseFromMenu(console, menu, kActionCount, preset);
  return choice < 0 ? kScreenActions[0].kind : kScreenActions[choice].kind;
}

OutputOption ChooseOutputOption(Console& console, OutputOption current, std::string_view preset) {
  int choice =
      ChooseFromMenu(console,
                     {" Output handling...", "", "   1 Overwrite (no warning)",
                      "   2 Overwrite (warn)", "   3 Append (no warning)", "   4 Append (warn)"},
                     4, preset);
  return choice < 0 ? current : static_cast<OutputOption>(choice);
}

int16_t AskGamesPerFile(Console& console, int16_t current, std::string_view preset) {
  std::string text(WholeCharacters(preset, kTypedLineChars));
  for (bool ask = text.empty();; ask = true) {
    if (ask) {
      ConsoleEndLine(console);
      std::string shown = std::to_string(current);
      text = Ask(console, " Maximum games per output file (default is " + shown + ") > ");
      if (text.empty()) text = shown;
    }
    if (!IsAllDigits(text)) {
      Line(console, " value not numeric");
      continue;
    }
    // A number too large for 32 bits reads as 0, so it is out of range as well.
    int32_t value = TextToInt(text);
    if (value >= kFewestGamesPerFile && value <= kMostGamesPerFile)
      return static_cast<int16_t>(value);
    Line(console, " number not in range");
  }
}

std::string AskSignalString(Console& console, std::string_view preset) {
  std::string answer(WholeCharacters(preset, kTypedLineChars));
  if (answer.empty()) {
    ConsoleEndLine(console);
    Line(console, " The default signal string (press Enter) is <<");
    ConsoleEndLine(console);
    Line(console, " Each signal string encountered (left-justified) in the Source file begins");
    Line(console, " a new Destination file. (The signal string will be replaced with a blank");
    Line(console, " line in each Destination file.)");
    ConsoleEndLine(console);
    answer = Ask(console, " Enter a signal string (1 to 9 characters) > ");
  }
  if (answer.empty()) return "<<";
  return std::string(WholeCharacters(answer, 9));
}
