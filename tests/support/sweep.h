// What the fault sweep and the allocation sweep share: the files an action is
// run on and what a whole run gives each destination, the report lines a run
// shows, and what a run that stopped must leave of each file.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "support/harness.h"

struct SweepScenario {
  Settings settings;
  std::map<std::string, std::string> sources;  // name in the directory -> bytes
  std::vector<std::string> destinations;       // names in the directory, in order
  std::map<std::string, std::string> before;   // destinations that exist before the run
  // Per destination: what stays of its old text (an appended file's, cut at
  // its end mark), and the units (games or lines, each with its line ends) a
  // whole run writes after that and `leading`.
  std::map<std::string, std::string> head;
  std::map<std::string, std::vector<std::string>> units;
  std::string leading;  // what the run writes first to each destination (Split: an empty line)
  std::string answers;  // typed in reply to the run's questions
};

// Sets the files out as they are before each run: the sources, and the
// destinations that exist before it with their old text.
void PrepareScenario(const TempDir& dir, const SweepScenario& s);

// The first `count` units, one after the other.
std::string Joined(const std::vector<std::string>& units, size_t count);
// What destination `name` holds after a whole run: its head, `leading` and
// the first `count` of its units (all of them by default).
std::string WrittenText(const SweepScenario& s, const std::string& name, size_t count = SIZE_MAX);

// Whether two texts of up to megabytes are the same; tells where they part.
testing::AssertionResult SameBytes(const std::string& got, const std::string& expected);

// A report line: " Completed writing 12 games to NAME" (or "appending"), or
// " 12 lines written to NAME" (or "appended"), perhaps on the line of the
// question before it; gives the name and the count.
bool ReportLine(std::string line, std::string& name, size_t& count);

// What a run that stopped leaves: every source as it was, and each
// destination, by its path, when `named` holds it (a line said it is
// incomplete) its old text or that and a beginning of the run's; when report
// lines gave it `reported` units, exactly those; otherwise its old text,
// or, with `cutMayStand`, the head that text was cut to.
void ExpectFilesKept(const TempDir& dir, const SweepScenario& s, const std::set<std::string>& named,
                     const std::map<std::string, size_t>& reported, bool cutMayStand);
