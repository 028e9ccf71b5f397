/*
 * Turns a typed item line into a change of one settings field. TypedItemLine unquotes and cuts the
 * raw text; EditItem splits a line into number and value, checks the number against the current
 * action's row, and hands the value to a prompt or a file name editor. The delete hint's flag
 * belongs to the caller and is passed down by reference, so the hint is written once for as long
 * as the caller keeps it.
 */
#include "screen/edit_item.h"

#include <string>

#include "console/message_line.h"
#include "console/text.h"
#include "platform/characters.h"
#include "platform/file_names.h"
#include "screen/entry_checks.h"
#include "screen/prompts.h"
#include "screen/screen_actions.h"
#include "screen/typed_line.h"

namespace {

// Item 2: the action's single file. An excluded name falls back to the default.
void EditSingleFile(Console& console, const ScreenAction& action, const std::string& data,
                    Settings& settings) {
  FileName& field = settings.*action.single;
  std::string name = data.empty() ? std::string(View(field)) : data;
  if (action.listHoldsSources)
    CheckDestinationEntry(console, "Destination file", name);
  else
    CheckSourceEntry(console, "Source file", name);
  if (name == kExcludedName) name = kDefaultFileName;
  Assign(field, name);
}

// A list item: entry `k` (from 0) of the action's list. An excluded name deletes it.
void EditListEntry(Console& console, const ScreenAction& action, int k, const std::string& data,
                   Settings& settings, bool& deleteHintPending) {
  FileName& entry = (settings.*action.list)[k];
  // Written before the name is edited, while the user can still answer with the asterisk.
  ShowDeleteHint(console, deleteHintPending);
  std::string name = data.empty() ? std::string(View(entry)) : data;
  if (action.listHoldsSources)
    CheckSourceEntry(console, "Source file", name);
  else
    CheckDestinationEntry(console, "Destination", name);
  // An emptied entry is one the screen does not list and Combine's run request leaves out.
  if (name == kExcludedName) name.clear();
  Assign(entry, name);
  if (!action.listHoldsSources) TerminateDestinationList(settings);
}

}  // namespace

std::string TypedItemLine(std::string_view typed) {
  std::string line(typed);
  size_t end = line.find_last_not_of(" \t");
  size_t start = end == std::string::npos ? 0 : line.find_last_of(" \t", end);
  // In `5 "a.pgn"` the last blank is at 1 and the first non-blank at 0, so the word from 2 on is
  // looked at. A quoted word alone on the line has nothing before it and stays as typed. A line of
  // blanks gives start 0 and stops here too, before `end` is used.
  if (start != std::string::npos && start > 0 && line.find_first_not_of(" \t") < start) {
    std::string_view word = std::string_view(line).substr(start + 1, end - start);
    std::string_view name = WithoutNameQuotes(word);
    // The new line is built whole before it replaces the old one, which `word` points into.
    if (name.size() != word.size())
      line = line.substr(0, start + 1) + std::string(name) + line.substr(end + 1);
  }
  CutToWholeCharacters(line, kTypedLineChars);
  return line;
}

void ShowDeleteHint(Console& console, bool& deleteHintPending) {
  if (!deleteHintPending) return;
  deleteHintPending = false;
  WriteMessageLine(console, "     ( to delete an entry, enter a single asterisk <*> )");
}

void EditItem(Console& console, std::string_view itemLine, Settings& settings,
              bool& deleteHintPending) {
  int words = WordCount(itemLine);
  if (words < 1 || words > 2) return WriteMessageLine(console, " invalid entry");
  std::string itemText = WordAt(itemLine, 1);
  std::string data = words == 2 ? WordAt(itemLine, 2) : std::string();
  if (!IsAllDigits(itemText)) return WriteMessageLine(console, " invalid entry");
  // Digits too many for 32 bits read as 0 and are refused with the rest.
  int32_t item = TextToInt(itemText);
  const ScreenAction* action = FindScreenAction(settings.action);
  // Without a row for the action only item 1 passes, so `action` is not null in any later branch
  // that reads it.
  if (item < 1 || (item > 1 && !action) || (action && item > LastItem(*action)))
    return WriteMessageLine(console, " invalid entry");

  if (item == 1) {
    settings.action = ChooseAction(console, data);
  } else if (item == 2) {
    EditSingleFile(console, *action, data, settings);
  } else if (item == 3) {
    settings.outputOption =
        ChooseOutputOption(console, static_cast<OutputOption>(settings.outputOption), data);
  } else if (item == 4 && action->fourth == FourthItem::kGamesPerFile) {
    settings.gamesPerFile = AskGamesPerFile(console, settings.gamesPerFile, data);
  } else if (item == 4 && action->fourth == FourthItem::kSignalString) {
    Assign(settings.signalString, AskSignalString(console, data));
  } else {
    // Combine has no fourth item of its own, so its item 4 comes here as entry 0; for the splits,
    // item 5 does.
    EditListEntry(console, *action, item - action->firstListItem, data, settings,
                  deleteHintPending);
  }
}
