#include "actions/custom_split/custom_split.h"

// Placeholder until the action lands: it does nothing.
bool RunCustomSplit(Console&, const Settings&) {
  return true;
}
