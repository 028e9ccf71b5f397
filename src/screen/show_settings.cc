/*
 * Writes the settings as numbered lines, using the numbers that the item command takes.
 * ShowSettings compacts the record first, so it can change what it shows, then lets the action's
 * row decide the labels, the fourth item and the list that ShowEntryList numbers.
 */
#include "screen/show_settings.h"

#include "console/text.h"
#include "screen/screen_actions.h"

namespace {

constexpr std::string_view kIndent = "                ";  // 16 blanks

void ItemLine(Console& console, std::string_view label, std::string_view value) {
  ConsoleWrite(console, kIndent);
  ConsoleWrite(console, label);
  ConsoleWrite(console, value);
  ConsoleEndLine(console);
}

// Writes the action's file list, numbered from its first list item.
void ShowEntryList(Console& console, const ScreenAction& action, const Settings& settings) {
  const FileName* list = settings.*action.list;
  std::string_view label = action.listHoldsSources ? "Source file" : "Destination";
  ConsoleEndLine(console);
  std::string filled(label.substr(0, 31));
  PadRight(filled, 14);
  int number = action.firstListItem;
  // Each call uses up a number, so it is made once per line written. A number below 10 gets a
  // blank in front, which keeps the colons in one column: 9 and 10 both take two places.
  auto numbered = [&]() {
    std::string text = std::to_string(number++);
    return filled + (text.size() < 2 ? " " : "") + text + " : ";
  };
  int used = 0;
  for (int i = 0; i < kListEntries; ++i) {
    std::string_view entry = View(list[i]);
    // Numbers count the lines written, while EditItem takes them as positions in the list; the two
    // agree only when no empty entry stands before a used one.
    if (entry.empty()) continue;
    ++used;
    ItemLine(console, numbered(), entry == kAsRequired ? "(as required)" : entry);
  }
  // A list of sources offers an empty entry to add one.
  if (action.listHoldsSources && used < kListEntries) ItemLine(console, numbered(), "");
}

}  // namespace

std::string ActionName(uint8_t action) {
  const ScreenAction* row = FindScreenAction(action);
  return std::string(row ? row->name : "(unknown)");
}

std::string OutputOptionLine(uint8_t option) {
  static const char* const kNames[] = {"Overwrite (no warning)", "Overwrite (warn)",
                                       "Append (no warning)", "Append (warn)"};
  // The option is a stored byte, so it is checked before it indexes the four names.
  return std::string("Output option  3 : ") + (option < 4 ? kNames[option] : "(unknown)");
}

void ShowSettings(Console& console, Settings& settings) {
  CompactSettings(settings);
  ConsoleEndLine(console);
  ItemLine(console, "Action         1 : ", ActionName(settings.action));
  const ScreenAction* action = FindScreenAction(settings.action);
  // An unknown action has no row to read; item 1 alone is shown, the only one EditItem then
  // accepts.
  if (!action) return;
  ItemLine(console, action->listHoldsSources ? "Destination    2 : " : "Source file    2 : ",
           View(settings.*action->single));
  ItemLine(console, "", OutputOptionLine(settings.outputOption));
  if (action->fourth == FourthItem::kGamesPerFile)
    ItemLine(console, "Games per file 4 : ", std::to_string(settings.gamesPerFile));
  else if (action->fourth == FourthItem::kSignalString)
    ItemLine(console, "Signal string  4 : ", View(settings.signalString));
  ShowEntryList(console, *action, settings);
}
