// What Combine (no signal) or Custom Split (a signal) gives for a source,
// worked out the slow way, line by line: a model for the collectors, which
// take runs of lines at once.
#pragma once

#include <string>
#include <vector>

#include "console/text.h"
#include "support/reference_lines.h"

struct LineModel {
  std::vector<std::string> destinations;  // one per stretch
  std::vector<std::vector<int>> flushes;  // the lines of each flush, per destination
};

inline LineModel ModelLineCollection(const std::string& source, const std::string& signal) {
  // An empty source's one empty line adds nothing, as no line would.
  const std::vector<std::string> lines = ReferenceLines(source);
  LineModel model;
  std::vector<std::string> table;  // the lines of the table; "" is an empty line
  std::string destination;
  std::vector<int> flushes;
  auto flush = [&] {
    for (const std::string& line : table) destination += line + "\r\n";
    flushes.push_back(static_cast<int>(table.size()));
    table.clear();
  };
  size_t next = 0;
  do {
    table.push_back("");
    while (next < lines.size()) {
      std::string l = lines[next++];
      if (!signal.empty() && !l.empty() && l[0] == signal[0]) {
        NormalizeBlanks(l);
        if (l == signal) break;
      }
      if (!l.empty()) {
        table.push_back(l);
        if (table.size() == 16000) flush();
      } else if (table.empty() || !table.back().empty()) {
        if (table.size() + 1 >= 16000) flush();
        table.push_back("");
      }
    }
    if (!table.empty() && table.back().empty()) table.pop_back();
    flush();
    model.destinations.push_back(destination);
    model.flushes.push_back(flushes);
    destination.clear();
    flushes.clear();
  } while (!signal.empty() && next < lines.size());
  return model;
}
