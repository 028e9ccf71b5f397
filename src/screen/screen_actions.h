// The actions as the settings screen knows them: one row each, holding all
// in which the screen, the item command and the check before a run differ
// between them. Adding an action is adding a row here (and its run to the
// driver's).
#pragma once

#include <cstdint>
#include <string_view>

#include "settings/settings.h"

// Item 4 of an action that has one before its list.
enum class FourthItem : uint8_t { kNone, kGamesPerFile, kSignalString };

struct ScreenAction {
  ActionKind kind;
  std::string_view name;      // on the screen: "Action         1 : Custom split"
  std::string_view menuName;  // in the action menu: "   3 Custom Split"
  // Item 2, the action's single file, and the list from `firstListItem` on.
  FileName Settings::*single;
  FileName (Settings::*list)[kListEntries];
  // The list holds the sources (and the single file is the destination), or
  // the other way round.
  bool listHoldsSources;
  FourthItem fourth;
  int firstListItem;
};

// Row k is the action of kind k; the action menu offers them in this order.
inline constexpr ScreenAction kScreenActions[] = {
    {kCombine, "Combine", "Combine", &Settings::combineDestination, &Settings::combineSources, true,
     FourthItem::kNone, 4},
    {kSplit, "Split", "Split", &Settings::splitSource, &Settings::splitDestinations, false,
     FourthItem::kGamesPerFile, 5},
    {kCustomSplit, "Custom split", "Custom Split", &Settings::splitSource,
     &Settings::splitDestinations, false, FourthItem::kSignalString, 5},
};
inline constexpr int kActionCount = sizeof(kScreenActions) / sizeof(kScreenActions[0]);

// The row of `action`, or null for a byte no action has (a damaged file may bring any).
inline const ScreenAction* FindScreenAction(uint8_t action) {
  return action < kActionCount ? &kScreenActions[action] : nullptr;
}

// The number of the action's last item: that of its last list entry.
inline int LastItem(const ScreenAction& action) {
  return action.firstListItem + kListEntries - 1;
}

static_assert([] {
  for (int k = 0; k < kActionCount; ++k)
    if (kScreenActions[k].kind != k) return false;
  return true;
}());
