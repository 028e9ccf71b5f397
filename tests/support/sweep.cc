/*
 * Sets up the files for a run, reads the run's report lines and checks what it left on disk.
 * PrepareScenario comes before the run; ReportLine then turns console lines into names and counts,
 * from which a caller can build the `reported` map for ExpectFilesKept. The expected bytes come
 * from WrittenText, which puts the head, the leading text and the first units together.
 */
#include "support/sweep.h"

#include <cstring>
#include <filesystem>

void PrepareScenario(const TempDir& dir, const SweepScenario& s) {
  // Removal comes first, so that a destination left by an earlier run is gone unless `before`
  // writes it again.
  for (const std::string& name : s.destinations) std::filesystem::remove(dir.Path(name));
  for (const auto& [name, bytes] : s.before) dir.Write(name, bytes);
  for (const auto& [name, bytes] : s.sources)
    if (dir.Read(name) != bytes) dir.Write(name, bytes);
}

std::string Joined(const std::vector<std::string>& units, size_t count) {
  std::string text;
  // The second bound lets a caller pass SIZE_MAX for all units.
  for (size_t i = 0; i < count && i < units.size(); ++i) text += units[i];
  return text;
}

std::string WrittenText(const SweepScenario& s, const std::string& name, size_t count) {
  const std::string head = s.head.count(name) ? s.head.at(name) : "";
  return head + s.leading + Joined(s.units.at(name), count);
}

testing::AssertionResult SameBytes(const std::string& got, const std::string& expected) {
  if (got == expected) return testing::AssertionSuccess();
  size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  return testing::AssertionFailure()
         << got.size() << " bytes where " << expected.size() << " were expected; they part at byte "
         << at << ": \"" << got.substr(at, 40) << "\" for \"" << expected.substr(at, 40) << "\"";
}

bool ReportLine(std::string line, std::string& name, size_t& count) {
  const std::string question = "(or type c to cancel) > ";
  if (size_t at = line.find(question); at != std::string::npos) line.erase(0, at + question.size());
  for (const char* unit : {" games to ", " lines written to ", " lines appended to "}) {
    size_t at = line.find(unit);
    if (at == std::string::npos) continue;
    // Walks back over the digits before the unit: in " Completed writing 12 games to A" it stops
    // at the space before 12, so `digits` is where the 1 stands.
    size_t digits = line.find_last_not_of("0123456789", at - 1) + 1;
    if (digits == at) return false;
    count = std::stoul(line.substr(digits, at - digits));
    name = line.substr(at + std::strlen(unit));
    // A line count must follow the single leading space directly, as in " 12 lines written to A";
    // a game count needs the " Completed " opening.
    return unit[1] == 'l' ? digits == 1 : line.starts_with(" Completed ");
  }
  return false;
}

void ExpectFilesKept(const TempDir& dir, const SweepScenario& s, const std::set<std::string>& named,
                     const std::map<std::string, size_t>& reported, bool cutMayStand) {
  for (const auto& [name, bytes] : s.sources) EXPECT_TRUE(SameBytes(dir.Read(name), bytes)) << name;
  for (const std::string& name : s.destinations) {
    const std::string path = dir.Path(name);
    const std::string head = s.head.count(name) ? s.head.at(name) : "";
    const std::string old = s.before.count(name) ? s.before.at(name) : "";
    const std::string content = dir.Read(name);
    // Existence is compared as well because a missing file reads as "", which would make a newly
    // created empty file look untouched.
    const bool untouched = content == old && dir.Exists(name) == (s.before.count(name) > 0);
    // `named` and `reported` are keyed by full path, the scenario's maps by bare name. A file in
    // both is judged as incomplete, since this test comes first.
    if (named.count(path) != 0) {
      // Incomplete, and said so: still the old text and a beginning of the run's.
      EXPECT_TRUE(untouched ||
                  (content.size() >= head.size() && WrittenText(s, name).starts_with(content)))
          << name << " holds " << content.size() << " bytes";
    } else if (auto it = reported.find(path); it != reported.end()) {
      // Joined stops quietly at the last unit, so a reported count that is too high has to be
      // caught here.
      EXPECT_LE(it->second, s.units.at(name).size()) << name;
      EXPECT_TRUE(SameBytes(content, WrittenText(s, name, it->second))) << name;
    } else {
      // With no line about it, a file may differ from its old state only by having been cut to its
      // head, and only when the caller allows that.
      EXPECT_TRUE(untouched || (cutMayStand && content == head))
          << name << " holds " << content.size() << " bytes, and no line names it";
    }
  }
}
