// The settings file "Parvex.INI": the settings record stored as one line of
// text. A zero-run codec keeps the line free of zero bytes: zero bytes become
// a marker value and runs of them run markers, chosen afresh at every save
// from the values the record does not use.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"
#include "settings/settings.h"

// Encodes the work copy in place: header bytes 0 to 5 get the zero marker and
// the markers for runs of 256, 33, 8, 4 and 2 zero bytes (255 where no value
// was free), the body the record bytes 6 to 1435. Gives the text, the work copy
// up to its terminating zero; empty when not one marker value is free.
std::string_view EncodeSettings(Settings& work);

// Expands the text (up to its first zero byte) and fills the record; false,
// with the record untouched, when it does not expand to exactly 1436 bytes.
bool DecodeSettings(std::string_view text, Settings& settings);

enum class SettingsFileVerdict { kLoaded, kNewVersion, kBadIni };

// Judges a settings file of `fileSize` bytes from its first bytes (all of
// them when it fits the 1437-byte buffer, the first 1437 otherwise) and, when
// it holds good settings, fills the record; a games count outside 1 to 16000
// is replaced by the default 200. Writes nothing.
SettingsFileVerdict ParseSettingsFile(std::string_view head, long long fileSize,
                                      Settings& settings);

// Fills `settings` from the file; false (record untouched) when the file is
// missing, not a regular file, of another version or damaged. A games count
// outside 1 to 16000 is replaced by the default 200. Writes its own messages;
// a short read ends the program.
bool LoadSettings(Console& console, const std::string& settingsFilePath, Settings& settings);
// Stores the record in the file; failures are silent, and a failed save
// leaves the previous file whole.
void SaveSettings(const std::string& settingsFilePath, const Settings& settings);
