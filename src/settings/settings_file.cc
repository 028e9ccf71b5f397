/*
 * Carries the settings record between memory and disk: a load reads at most one record's length
 * and lets the codec judge it, a save encodes a copy and replaces the file.
 */
#include "settings/settings_file.h"

#include <algorithm>

#include "console/fatal_error.h"
#include "console/message_line.h"
#include "console/replies.h"
#include "platform/byte_file.h"
#include "settings/settings_codec.h"

namespace {

constexpr size_t kRecordSize = sizeof(Settings);  // the load buffer's size

void RefuseFile(Console& console, std::string_view message) {
  WriteMessageLine(console, message, Bell::kSound);
  PressEnterToContinue(console);
}

}  // namespace

bool LoadSettings(Console& console, const std::string& settingsFilePath, Settings& settings) {
  ByteFile file;
  if (OpenByteFile(file, settingsFilePath) != 0) return false;
  long long size = ByteFileSize(file);
  if (size < 0) {
    CloseByteFile(file);
    return false;
  }
  char buffer[kRecordSize];
  // The parser still gets the true size, so a 2000-byte file, of which 1437 bytes are read, counts
  // as not whole and is refused.
  size_t wanted = std::min<unsigned long long>(size, kRecordSize);
  size_t got = ReadBytes(file, buffer, wanted);
  CloseByteFile(file);
  if (got < wanted) FatalError(console, "INI logic #7489");  // the program's own text
  switch (ParseSettingsFile({buffer, got}, size, settings)) {
    case SettingsFileVerdict::kLoaded:
      return true;
    case SettingsFileVerdict::kNewVersion:
      RefuseFile(console, " defaults will be set (new version)");
      return false;
    case SettingsFileVerdict::kBadIni:
      break;
  }
  RefuseFile(console, " defaults will be set (bad .INI)");
  return false;
}

void SaveSettings(const std::string& settingsFilePath, const Settings& settings) {
  // Encoding overwrites the record in place, so the caller's settings are kept out of it.
  Settings work = settings;
  std::string_view text = EncodeSettings(work);
  if (text.empty()) return;
  std::string line(text);
  // ParseSettingsFile cuts the last two bytes before decoding, so the line end must stay two bytes
  // long.
  line += "\r\n";
  ReplaceFileContent(settingsFilePath, line);
}
