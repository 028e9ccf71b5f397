// The settings file's text: the settings record stored as one line. A
// zero-run codec keeps the line free of zero bytes: zero bytes become a marker
// value and runs of them run markers, chosen afresh at every save from the
// values the record does not use. Reads and writes nothing.
#pragma once

#include <string_view>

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
// it holds good settings, fills the record; a games count outside
// kFewestGamesPerFile to kMostGamesPerFile is replaced by the default. Writes nothing.
SettingsFileVerdict ParseSettingsFile(std::string_view head, long long fileSize,
                                      Settings& settings);
