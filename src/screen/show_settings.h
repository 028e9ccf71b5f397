// The settings screen: the current settings as numbered items.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"
#include "settings/settings.h"

// Compacts the record, then writes the action, the action's single items and its file list.
void ShowSettings(Console& console, Settings& settings);
std::string ActionName(uint8_t action);
std::string OutputOptionLine(uint8_t option);
