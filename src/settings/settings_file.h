// The settings file "Parvex.INI": loading it, with the messages that refuse
// a damaged or foreign file, and saving it. Its text is the codec's
// (settings_codec.h).
#pragma once

#include <string>

#include "platform/console.h"
#include "settings/settings.h"

// Fills `settings` from the file; false (record untouched) when the file is
// missing, not a regular file, of another version or damaged. A games count
// out of range is replaced by the default, as ParseSettingsFile does. Writes its own messages;
// a short read ends the program.
bool LoadSettings(Console& console, const std::string& settingsFilePath, Settings& settings);
// Stores the record in the file; failures are silent, and a failed save
// leaves the previous file whole.
void SaveSettings(const std::string& settingsFilePath, const Settings& settings);
