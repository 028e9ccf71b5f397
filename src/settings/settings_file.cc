#include "settings/settings_file.h"

// Placeholder until the settings file codec lands: nothing is stored yet.
bool LoadSettings(Console&, const std::string&, Settings&) {
  return false;
}

void SaveSettings(Console&, const std::string&, const Settings&) {}
