#include "settings/settings_codec.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console/text.h"

namespace {

constexpr size_t kRecordSize = sizeof(Settings);
constexpr size_t kTextSize = kRecordSize - 1;  // the record without its end byte
constexpr size_t kHeaderSize = 6;
constexpr size_t kWorkAreaSize = 2 * kRecordSize;
// Zero bytes stood for by each header byte's marker.
constexpr size_t kRunLength[kHeaderSize] = {1, 256, 33, 8, 4, 2};

}  // namespace

std::string_view EncodeSettings(Settings& work) {
  auto* bytes = reinterpret_cast<unsigned char*>(&work);
  bool used[256] = {};
  for (size_t i = kHeaderSize; i < kTextSize; ++i) used[bytes[i]] = true;
  std::memset(bytes, 255, kHeaderSize);
  size_t markers = 0;
  for (int value = 1; value <= 254 && markers < kHeaderSize; ++value) {
    if (!used[value] && value != 10 && value != 13) bytes[markers++] = value;
  }
  if (markers == 0) return {};

  const char zeroMarker = static_cast<char>(bytes[0]);
  for (size_t i = kHeaderSize; i < kTextSize; ++i) {
    if (bytes[i] == 0) bytes[i] = bytes[0];
  }
  bytes[kTextSize] = 0;
  char* text = reinterpret_cast<char*>(bytes);
  // Longest runs first, each leftmost first; the text only shrinks.
  for (size_t h = 1; h < markers; ++h) {
    const std::string run(kRunLength[h], zeroMarker);
    const char marker[2] = {text[h], 0};
    while (ReplaceFirstZ(marker, run.c_str(), text, nullptr)) {
    }
  }
  return {text, std::strlen(text)};
}

bool DecodeSettings(std::string_view text, Settings& settings) {
  text = text.substr(0, text.find('\0'));
  // Expansion only lengthens a text, so one longer than the record's text can
  // never give it; one shorter than the header has no markers to expand.
  if (text.size() < kHeaderSize || text.size() > kTextSize) return false;
  char area[kWorkAreaSize], scratch[kWorkAreaSize];
  std::memcpy(area, text.data(), text.size());
  area[text.size()] = 0;
  size_t length = text.size();
  const char zeroMarker = area[0];
  for (size_t h = kHeaderSize - 1; h >= 1; --h) {
    const std::string run(kRunLength[h], zeroMarker);
    const char marker[2] = {area[h], 0};
    while (ReplaceFirstZ(run.c_str(), marker, area + kHeaderSize, scratch)) {
      // Past the record's size the text has failed already; stopping here
      // keeps it (at most 255 bytes more) well inside both areas.
      length += run.size() - 1;
      if (length > kTextSize) return false;
    }
  }
  if (std::strlen(area) != kTextSize) return false;

  auto* bytes = reinterpret_cast<unsigned char*>(&settings);
  std::memcpy(bytes, area, kRecordSize);
  std::memset(bytes, 0, kHeaderSize);
  for (size_t i = kHeaderSize; i < kTextSize; ++i) {
    if (bytes[i] == static_cast<unsigned char>(zeroMarker)) bytes[i] = 0;
  }
  bytes[kTextSize] = 0;
  return true;
}

SettingsFileVerdict ParseSettingsFile(std::string_view head, long long fileSize,
                                      Settings& settings) {
  char buffer[kRecordSize];
  size_t count = std::min(head.size(), kRecordSize);
  std::memcpy(buffer, head.data(), count);
  // The last two bytes of the file are its line end. A file that does not fit
  // the buffer, or is too short for a line end, is no file this program
  // writes; its text is cut inside the buffer only to look for the version.
  bool whole = fileSize >= 2 && static_cast<size_t>(fileSize) == count;
  buffer[whole ? count - 2 : std::min(count, kTextSize)] = 0;
  std::string_view text(buffer, std::strlen(buffer));
  if (text.find("@3.5") == std::string_view::npos) return SettingsFileVerdict::kNewVersion;
  if (!whole || !DecodeSettings(text, settings)) return SettingsFileVerdict::kBadIni;
  // A value the screen could never give would be shown as itself (or as
  // "(unknown)") but run as another, or as no action at all: the default
  // takes its place, and shows.
  Settings defaults;
  SetDefaultSettings(defaults);
  if (settings.action > kCustomSplit) settings.action = defaults.action;
  if (settings.outputOption > kAppendWarn) settings.outputOption = defaults.outputOption;
  if (settings.gamesPerFile < kFewestGamesPerFile || settings.gamesPerFile > kMostGamesPerFile)
    settings.gamesPerFile = defaults.gamesPerFile;
  return SettingsFileVerdict::kLoaded;
}
