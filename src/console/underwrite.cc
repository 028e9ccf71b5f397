#include "console/underwrite.h"

#include <algorithm>
#include <vector>

#include "console/quoted_line.h"
#include "console/text.h"
#include "platform/characters.h"
#include "platform/file_names.h"

namespace {

void WriteHints(Console& console, int pass) {
  if (pass != 3 && pass != 5 && pass != 7) return;
  ConsoleEndLine(console);
  ConsoleWrite(console, " (use asterisks (*) to blank-out, delete, collapse, and shorten)");
  ConsoleEndLine(console);
  if (pass == 3) return;
  ConsoleWrite(console, " (fill the entire field with spaces to restore the original text)");
  ConsoleEndLine(console);
}

}  // namespace

void MergeUnderwrite(std::string_view typed, std::string& text, size_t capacity) {
  // Column by column means character by character: one typed character
  // stands under one character of the text, whatever bytes either takes.
  std::vector<std::string_view> line = SplitCharacters(WholeCharacters(typed, capacity));
  const std::string old = text;
  std::vector<std::string_view> cells = SplitCharacters(old);
  const size_t n = line.size();
  // A dot followed by exactly three characters ends a complete name: the rest
  // of a longer old name is deleted.
  if (n >= 4 && cells.size() > n && line[n - 4] == ".") line.resize(cells.size(), "*");
  // Blanks at the end of the typed line delete the characters above them.
  for (size_t i = n; i > 0 && line[i - 1] == " "; --i) line[i - 1] = "*";
  const size_t width = std::max(cells.size(), line.size());
  cells.resize(width, " ");
  line.resize(width, " ");
  text.clear();
  for (size_t i = 0; i < width; ++i) {
    if (line[i] == "*")
      text += ' ';
    else if (line[i] == " ")
      text += cells[i];
    else
      text += line[i];
  }
  // Wider characters typed over narrower ones may outgrow the capacity.
  CutToWholeCharacters(text, capacity);
  NormalizeBlanks(text);
}

void UnderwriteEdit(Console& console, std::string_view label, std::string& text, size_t capacity) {
  label = WholeCharacters(label, capacity);
  CutToWholeCharacters(text, capacity);
  const std::string startingText = text;
  ConsoleEndLine(console);
  ConsoleWrite(console, " Underwrite with changes or press Enter to accept.");
  ConsoleEndLine(console);
  std::string_view suffix;
  for (int pass = 1;; ++pass) {
    WriteHints(console, pass);
    ConsoleEndLine(console);
    ConsoleWrite(console, " ");
    ConsoleWrite(console, label);
    ConsoleWrite(console, " > ");
    ConsoleWrite(console, text);
    ConsoleWrite(console, suffix);
    ConsoleEndLine(console);
    suffix = " (press Enter if ok)";
    // The answer starts in the column of the text's first character.
    ConsoleWrite(console, " ");
    ConsoleWrite(console, std::string(label.empty() ? 1 : CharacterCount(label), ' '));
    ConsoleWrite(console, " > ");
    std::string line = ConsoleReadAnswer(console, kQuotedLineRoom);
    std::string typed(WholeCharacters(WithoutNameQuotes(line), capacity));
    if (typed.empty()) return;
    if (typed.size() == 1 && (typed[0] == '*' || typed[0] == 'q' || typed[0] == 'Q')) {
      text.assign(1, typed[0] == '*' ? '*' : 'Q');
      return;
    }
    MergeUnderwrite(typed, text, capacity);
    if (text.empty()) text = startingText;
  }
}
