#include "actions/split/split.h"

// Placeholder until the action lands: it does nothing.
bool RunSplit(Console&, const Settings&) {
  return true;
}
