#include "actions/combine/combine.h"

// Placeholder until the action lands: it does nothing.
bool RunCombine(Console&, const Settings&) {
  return true;
}
