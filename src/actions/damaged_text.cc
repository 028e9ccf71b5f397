/*
 * Tracks which destinations hold source text that may still prove damaged, and names them after a
 * failed read. The caller keeps the queue between calls: noting prunes and extends it, while
 * reporting only filters it.
 */
#include "actions/damaged_text.h"

namespace {

// The end is exclusive: a range 0 to 100 holds text from 99 but not from 100.
bool HoldsTextFrom(const TextHolder& holder, uint64_t offset) {
  return holder.textEnd > holder.textStart && holder.textEnd > offset;
}

}  // namespace

void NoteTextHolder(std::deque<TextHolder>& holders, const std::string& name, uint64_t textStart,
                    uint64_t textEnd, const TextReader& source) {
  // Pruning stops at the first holder still in doubt, so it relies on holders being noted in
  // source order.
  const uint64_t unchecked = UncheckedTextFrom(source);
  while (!holders.empty() && !HoldsTextFrom(holders.front(), unchecked)) holders.pop_front();
  if (HoldsTextFrom({{}, textStart, textEnd}, unchecked))
    holders.push_back({name, textStart, textEnd});
}

void ReportDamagedHolders(Console& console, const std::deque<TextHolder>& holders,
                          const TextHolder& current, const TextReader& source,
                          std::string_view sourceName) {
  const uint64_t damaged = DamagedTextFrom(source);
  if (damaged == kNoDamagedText) return;
  bool first = true;
  auto report = [&](const TextHolder& holder) {
    if (!HoldsTextFrom(holder, damaged)) return;
    // Whole or not at all: the line is made before any of it is written.
    std::string line = " " + holder.name + " holds damaged text from " + std::string(sourceName);
    if (first) ConsoleEndLine(console);  // the first is set apart, the others follow it
    first = false;
    ConsoleWrite(console, line);
    ConsoleEndLine(console);
  };
  for (const TextHolder& holder : holders) report(holder);
  report(current);
}
