#include "screen/prompts.h"

#include "console/text.h"

namespace {

constexpr size_t kAnswerChars = 63;

void Line(Console& console, std::string_view text) {
  ConsoleWrite(console, text);
  ConsoleEndLine(console);
}

// Writes `prompt` and reads the answer on the same line, blanks tidied.
std::string Ask(Console& console, std::string_view prompt) {
  ConsoleWrite(console, prompt);
  std::string answer = ConsoleReadAnswer(console, kAnswerChars);
  NormalizeBlanks(answer);
  return answer;
}

}  // namespace

ActionKind ChooseAction(Console& console, std::string_view preset) {
  std::string answer(preset.substr(0, kAnswerChars));
  for (bool ask = answer.empty();; ask = true) {
    if (ask) {
      ConsoleEndLine(console);
      Line(console, "   1 Combine");
      Line(console, "   2 Split");
      Line(console, "   3 Custom Split");
      answer = Ask(console, " > ");
    }
    if (answer.empty()) return kCombine;
    if (answer[0] >= '1' && answer[0] <= '3') return static_cast<ActionKind>(answer[0] - '1');
    Line(console, " choice not valid");
  }
}

OutputOption ChooseOutputOption(Console& console, OutputOption current, std::string_view preset) {
  std::string answer(preset.substr(0, kAnswerChars));
  for (bool ask = answer.empty();; ask = true) {
    if (ask) {
      ConsoleEndLine(console);
      Line(console, " Output handling...");
      ConsoleEndLine(console);
      Line(console, "   1 Overwrite (no warning)");
      Line(console, "   2 Overwrite (warn)");
      Line(console, "   3 Append (no warning)");
      Line(console, "   4 Append (warn)");
      answer = Ask(console, " > ");
    }
    if (answer.empty()) return current;
    if (answer[0] >= '1' && answer[0] <= '4') return static_cast<OutputOption>(answer[0] - '1');
    Line(console, " choice not valid");
  }
}

int16_t AskGamesPerFile(Console& console, int16_t current, std::string_view preset) {
  std::string text(preset.substr(0, kAnswerChars));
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
    if (value >= 1 && value <= 16000) return static_cast<int16_t>(value);
    Line(console, " number not in range");
  }
}

std::string AskSignalString(Console& console, std::string_view preset) {
  std::string answer(preset.substr(0, kAnswerChars));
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
  return answer.substr(0, 9);
}
