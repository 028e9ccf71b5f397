// The settings file "Parvex.INI": the settings record stored as one line of
// text through a zero-run codec.
#pragma once

#include <string>

#include "platform/console.h"
#include "settings/settings.h"

// Fills `settings` from the file; false (record untouched) when the file is
// missing, of another version or damaged. Writes its own messages.
bool LoadSettings(Console& console, const std::string& settingsFilePath, Settings& settings);
// Stores the record in the file; failures are silent.
void SaveSettings(Console& console, const std::string& settingsFilePath, const Settings& settings);
