// The destinations that hold a source's text, kept for as long as that text
// may yet turn out damaged: a compressed source hands on the text of a long
// member or frame before its check (see DamagedTextFrom), and when the check
// fails each destination that holds text of it is named.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "text/text_reader.h"

// A destination done with, and the text offsets of the source it holds.
struct TextHolder {
  std::string name;
  uint64_t textStart = 0;
  uint64_t textEnd = 0;
};

// Notes that `name` holds the source's text from `textStart` to `textEnd`,
// dropping the holders (it too, then copying nothing) whose text can no
// longer turn out damaged: all of it lies before UncheckedTextFrom(source).
void NoteTextHolder(std::deque<TextHolder>& holders, const std::string& name, uint64_t textStart,
                    uint64_t textEnd, const TextReader& source);

// After a failed read of `source`: writes " NAME holds damaged text from
// SOURCE" on a line of its own for each of `holders`, then `current`, that
// holds text from DamagedTextFrom(source) on, the first set apart by an
// empty line. Nothing when none was damaged.
void ReportDamagedHolders(Console& console, const std::deque<TextHolder>& holders,
                          const TextHolder& current, const TextReader& source,
                          std::string_view sourceName);
