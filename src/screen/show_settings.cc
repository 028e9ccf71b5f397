/*
 * Writes the settings as labelled lines whose numbers are the ones EditItem accepts. ShowSettings
 * packs the record first, picks the single items by action and leaves the list to ShowEntryList,
 * which reads the list of the same action. ItemLine gives each line its indent.
 */
#include "screen/show_settings.h"

#include "console/text.h"

namespace {

constexpr std::string_view kIndent = "                ";  // 16 blanks

void ItemLine(Console& console, std::string_view label, std::string_view value) {
  ConsoleWrite(console, kIndent);
  ConsoleWrite(console, label);
  ConsoleWrite(console, value);
  ConsoleEndLine(console);
}

}  // namespace

std::string ActionName(uint8_t action) {
  switch (action) {
    case kCombine:
      return "Combine";
    case kSplit:
      return "Split";
    case kCustomSplit:
      return "Custom split";
    default:
      return "(unknown)";
  }
}

std::string OutputOptionLine(uint8_t option) {
  static const char* const kNames[] = {"Overwrite (no warning)", "Overwrite (warn)",
                                       "Append (no warning)", "Append (warn)"};
  return std::string("Output option  3 : ") + (option < 4 ? kNames[option] : "(unknown)");
}

int FirstListItem(uint8_t action) {
  return action == kCombine ? 4 : 5;
}

void ShowEntryList(Console& console, int firstNumber, std::string_view label,
                   const Settings& settings) {
  const FileName* list =
      settings.action == kCombine ? settings.combineSources : settings.splitDestinations;
  ConsoleEndLine(console);
  std::string filled(label.substr(0, 31));
  // The label takes 14 columns and the number two, so "Destination" with 5 lines up with "Source
  // file    2 : " and item 10 shifts nothing.
  PadRight(filled, 14);
  int number = firstNumber;
  auto numbered = [&]() {
    std::string text = std::to_string(number++);
    return filled + (text.size() < 2 ? " " : "") + text + " : ";
  };
  int used = 0;
  for (int i = 0; i < kListEntries; ++i) {
    std::string_view entry = View(list[i]);
    if (entry.empty()) continue;
    ++used;
    ItemLine(console, numbered(), entry == kAsRequired ? "(as required)" : entry);
  }
  // Combine offers the next free slot: with two sources shown as 4 and 5, an empty item 6 follows.
  // A full list has no such line.
  if (settings.action == kCombine && used < kListEntries) ItemLine(console, numbered(), "");
}

void ShowSettings(Console& console, Settings& settings) {
  // Must come before the list is written, since empty entries take no number: with a gap at index
  // 0, a split would show the entry at index 1 as item 5, while EditItem takes 5 as index 0.
  CompactSettings(settings);
  ConsoleEndLine(console);
  ItemLine(console, "Action         1 : ", ActionName(settings.action));
  switch (settings.action) {
    case kCombine:
      ItemLine(console, "Destination    2 : ", View(settings.combineDestination));
      ItemLine(console, "", OutputOptionLine(settings.outputOption));
      ShowEntryList(console, 4, "Source file", settings);
      break;
    case kSplit:
    case kCustomSplit:
      ItemLine(console, "Source file    2 : ", View(settings.splitSource));
      ItemLine(console, "", OutputOptionLine(settings.outputOption));
      if (settings.action == kSplit)
        ItemLine(console, "Games per file 4 : ", std::to_string(settings.gamesPerFile));
      else
        ItemLine(console, "Signal string  4 : ", View(settings.signalString));
      ShowEntryList(console, 5, "Destination", settings);
      break;
    default:
      break;
  }
}
