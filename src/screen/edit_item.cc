#include "screen/edit_item.h"

// Placeholder until item editing lands: every item command is refused.
void EditItem(Console& console, std::string_view, Settings&, bool&) {
  ConsoleEndLine(console);
  ConsoleWrite(console, " invalid entry");
  ConsoleEndLine(console);
}
