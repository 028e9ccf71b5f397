// The settings screen: the current settings as numbered items.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"
#include "settings/settings.h"

// Compacts the record, then writes the action, the action's single items and its file list.
void ShowSettings(Console& console, Settings& settings);
// Writes the action's file list, numbered from `firstNumber`, with `label` in front.
void ShowEntryList(Console& console, int firstNumber, std::string_view label,
                   const Settings& settings);
std::string ActionName(uint8_t action);
std::string OutputOptionLine(uint8_t option);
// The item number of the first list entry: 4 for Combine, 5 otherwise.
int FirstListItem(uint8_t action);
