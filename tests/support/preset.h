// Settings stored in a test directory's Parvex.INI before the real program
// runs there, and the console it then shows up to " Beginning...".
#pragma once

#include <string>

#include "platform/console.h"
#include "screen/show_settings.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "support/harness.h"

struct Preset {
  Settings settings;
  std::string start;  // the console up to and including " Beginning..."
};

// Stores `settings` in the directory's Parvex.INI.
inline Preset SaveInDirectory(const TempDir& dir, Settings settings) {
  SaveSettings(dir.Path("Parvex.INI"), settings);
  Console screen = ScriptedConsole("");
  ShowSettings(screen, settings);
  return {settings, BannerText() + screen.output + kItemPrompt + "\n Beginning...\n"};
}

// The default settings with `action` from `source` into Part01.txt and
// further names, overwriting without a question.
inline Settings PartSettings(ActionKind action, const std::string& source) {
  Settings s;
  SetDefaultSettings(s);
  s.action = action;
  s.outputOption = kOverwriteNoWarning;
  Assign(s.splitSource, source);
  Assign(s.splitDestinations[0], "Part01.txt");
  Assign(s.splitDestinations[1], "+");
  for (int i = 2; i < 10; ++i) Assign(s.splitDestinations[i], "");
  return s;
}
