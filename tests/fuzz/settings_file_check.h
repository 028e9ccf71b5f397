// One input through the settings file codec and loader, with the promises
// they make checked: taken as a settings text, as the head of a settings file
// and as a whole file on disk. Shared by the fuzzer and the regression replay.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "settings/settings_codec.h"
#include "settings/settings_file.h"

namespace settings_check {

inline Settings Marked() {
  Settings s;
  std::memset(&s, 0xEE, sizeof s);
  return s;
}

inline bool Same(const Settings& a, const Settings& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A copy in a block of exactly its size, so that any read past it is caught.
inline std::unique_ptr<char[]> ExactCopy(const uint8_t* data, size_t size) {
  std::unique_ptr<char[]> copy(new char[size == 0 ? 1 : size]);
  if (size != 0) std::memcpy(copy.get(), data, size);
  return copy;
}

// Gives "" when every promise held, otherwise what failed. `scratchPath` is a
// file the check may overwrite.
inline std::string Check(const uint8_t* data, size_t size, const std::string& scratchPath) {
  // The bytes as a text: refused with the record untouched, or a record
  // that encodes and decodes back to itself.
  auto text = ExactCopy(data, size);
  Settings decoded = Marked();
  if (!DecodeSettings({text.get(), size}, decoded)) {
    if (!Same(decoded, Marked())) return "refused text changed the record";
  } else {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&decoded);
    for (size_t i : {0, 1, 2, 3, 4, 5, 1436})
      if (bytes[i] != 0) return "decoded record has a non-zero header or end byte";
    Settings work = decoded;
    std::string encoded(EncodeSettings(work));
    if (!encoded.empty()) {
      if (encoded.size() > 1436 || encoded.find('\0') != std::string::npos)
        return "encoded text too long or holds a zero byte";
      bool header255 = false, data255 = false;
      for (size_t h = 0; h < 6; ++h) {
        unsigned char m = encoded[h];
        if (m == 255) {
          header255 = true;
          continue;
        }
        if (m == 10 || m == 13) return "a line end byte became a marker";
        for (size_t i = 6; i < 1436; ++i)
          if (bytes[i] == m) return "a marker value occurs in the data";
      }
      for (size_t i = 6; i < 1436; ++i) data255 = data255 || bytes[i] == 255;
      Settings again = Marked();
      bool back = DecodeSettings(encoded, again);
      if (!(header255 && data255) && !(back && Same(again, decoded)))
        return "a decoded record does not survive encoding";
    }
  }

  // The bytes as a file: its head in the loader's buffer.
  size_t headSize = size < sizeof(Settings) ? size : sizeof(Settings);
  auto head = ExactCopy(data, headSize);
  Settings parsed = Marked();
  SettingsFileVerdict verdict =
      ParseSettingsFile({head.get(), headSize}, static_cast<long long>(size), parsed);
  if (verdict == SettingsFileVerdict::kLoaded) {
    if (size < 2 || size > sizeof(Settings)) return "a file of the wrong size was loaded";
    if (parsed.gamesPerFile < 1 || parsed.gamesPerFile > 16000)
      return "a games count no screen gives was loaded";
    if (parsed.action > kCustomSplit) return "an action no screen gives was loaded";
    if (parsed.outputOption > kAppendWarn) return "an output option no screen gives was loaded";
  } else if (!Same(parsed, Marked())) {
    return "a refused file changed the record";
  }

  // The same file on disk through the loader, with its messages.
  FILE* file = std::fopen(scratchPath.c_str(), "wb");
  if (file == nullptr) return "cannot write " + scratchPath;
  bool written = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) return "cannot write " + scratchPath;
  Console loaderConsole = ScriptedConsole("\n");
  Settings loaded = Marked();
  bool ok = LoadSettings(loaderConsole, scratchPath, loaded);
  if (ok != (verdict == SettingsFileVerdict::kLoaded) || !Same(loaded, parsed))
    return "the loader and the parser disagree";
  const char* message = verdict == SettingsFileVerdict::kNewVersion ? " (new version)"
                        : verdict == SettingsFileVerdict::kBadIni   ? " (bad .INI)"
                                                                    : nullptr;
  std::string expected = message == nullptr ? ""
                                            : std::string("\a\n defaults will be set") + message +
                                                  "\n\n Press Enter to continue... ";
  if (loaderConsole.output != expected) return "unexpected loader output";
  return "";
}

}  // namespace settings_check
