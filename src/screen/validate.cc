#include "screen/validate.h"

// Placeholder until validation lands: every run is accepted.
bool ValidateSettings(Console&, const Settings&) {
  return true;
}
