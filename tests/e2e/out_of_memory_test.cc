// The real program out of memory: each allocation of a whole program run
// (start, settings screen, save, action) fails in its turn, by a library of
// the tests loaded into the program in place of the allocation functions.
// The program then copes, or ends with status 1 and " Not enough memory: the
// program ends here" as its last line; every destination it touched is then
// reported whole or named as incomplete, and no work file is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runner/process.h"
#include "support/harness.h"

#if defined(PARVEX_FAILING_ALLOCATION)

namespace {

struct Case {
  const char* what;
  std::vector<std::string> args;
  std::string typed;
  std::map<std::string, std::string> files;  // sources, and destinations that exist
  std::vector<std::string> destinations;
};

struct Outcome {
  std::string output;
  int status = -1;
  long long allocations = -1;  // as the library counted them
};

// Every name under the directory, those in d/ with "d/" in front.
std::vector<std::string> AllNames(const TempDir& dir) {
  std::vector<std::string> names = dir.List();
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path("d")))
    names.push_back("d/" + entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the program with the `nth` allocation failing (0: none).
Outcome RunFailing(const TempDir& dir, const Case& c, long long nth) {
  for (const std::string& name : AllNames(dir))
    if (name != "d") std::filesystem::remove(dir.Path(name));
  for (const auto& [name, bytes] : c.files) dir.Write(name, bytes);
  ProgramRequest request;
  request.binary = ParvexBinary();
  request.directory = dir.path;
  request.args = c.args;
  request.input = c.typed;
  request.environment = std::vector<std::string>{
      "PATH=/usr/bin:/bin", std::string("LD_PRELOAD=") + PARVEX_FAILING_ALLOCATION,
      "PARVEX_TEST_FAILING_ALLOCATION=" + std::to_string(nth)};
  ProgramRun program = RunProgram(request);
  Outcome run;
  run.output = program.output;
  run.status = program.status;
  const std::string counted = "allocations: ";
  if (size_t at = program.errors.rfind(counted); at != std::string::npos)
    run.allocations = std::stoll(program.errors.substr(at + counted.size()));
  return run;
}

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(OutOfMemory, EachAllocationOfAProgramRunFailsInItsTurn) {
  std::string games;
  for (int i = 1; i <= 5; ++i)
    games += "[Event \"g" + std::to_string(i) + "\"]\r\n\r\n1.e4 e5 1-0\r\n\r\n";
  const Case cases[] = {
      {"Combine",
       {},
       "\n\n\n\n",
       {{"Trial01.txt", "one\r\n\r\n\r\ntwo\r\n"},
        {"Trial02.txt", "three\nfour"},
        {"Trial.txt", "old\r\n"}},
       {"Trial.txt"}},
      {"Split",
       {"d/games.pgn"},
       "4 2\n\n\n\n\n\n",
       {{"d/games.pgn", games}, {"d/Trial01.txt", "old 1\r\n"}, {"d/Trial03.txt", "old 3\r\n"}},
       {"d/Trial01.txt", "d/Trial02.txt", "d/Trial03.txt"}},
      {"Custom Split",
       {"d/book.txt"},
       "1 3\n\n\n\n\n\n",
       {{"d/book.txt", "one\r\n<<\r\ntwo\r\n\r\n\r\nthree\r\n<<\r\nfour"},
        {"d/Trial02.txt", "old 2\r\n"}},
       {"d/Trial01.txt", "d/Trial02.txt", "d/Trial03.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_TRUE(MakeDirectory(dir.Path("d")));
    const Outcome whole = RunFailing(dir, c, 0);
    ASSERT_EQ(whole.status, 0) << whole.output;
    ASSERT_GT(whole.allocations, 0);
    std::map<std::string, std::string> wholeBytes;
    for (const std::string& name : c.destinations) {
      EXPECT_TRUE(Holds(whole.output, " to " + name + "\n")) << name << "\n" << whole.output;
      wholeBytes[name] = dir.Read(name);
    }
    const std::vector<std::string> wholeList = AllNames(dir);
    int ended = 0, stoppedInRun = 0;
    for (long long nth = 1; nth <= whole.allocations; ++nth) {
      SCOPED_TRACE(testing::Message() << "allocation " << nth << " fails");
      const Outcome run = RunFailing(dir, c, nth);
      EXPECT_GE(run.allocations, nth) << "the run took another way before the failure";
      const std::string last = "\n Not enough memory: the program ends here\n";
      if (!Holds(run.output, last)) {  // coped: as whole
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, whole.output);
        for (const std::string& name : c.destinations) EXPECT_EQ(dir.Read(name), wholeBytes[name]);
        continue;
      }
      ++ended;
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(run.output.ends_with(last)) << run.output;
      for (const auto& [name, bytes] : c.files) {
        if (std::count(c.destinations.begin(), c.destinations.end(), name) == 0) {
          EXPECT_EQ(dir.Read(name), bytes) << name;  // a source
        }
      }
      bool anyNamed = false;
      for (const std::string& name : c.destinations) {
        const bool existed = c.files.count(name) > 0;
        const std::string old = existed ? c.files.at(name) : "";
        const std::string content = dir.Read(name);
        const bool untouched = dir.Exists(name) == existed && content == old;
        if (Holds(run.output, "\n Not enough memory: " + name + " is incomplete\n")) {
          anyNamed = true;
          EXPECT_TRUE(untouched || wholeBytes[name].starts_with(content))
              << name << " holds \"" << content << "\"";
        } else if (Holds(run.output, " to " + name + "\n")) {
          EXPECT_EQ(content, wholeBytes[name]) << name;
        } else {
          EXPECT_TRUE(untouched) << name << " holds \"" << content << "\", and no line names it\n"
                                 << run.output;
        }
      }
      if (anyNamed) ++stoppedInRun;
      // No work file of the settings save, nor any other file, is left.
      for (const std::string& name : AllNames(dir))
        EXPECT_TRUE(std::count(wholeList.begin(), wholeList.end(), name) > 0) << name;
      if (testing::Test::HasFailure()) break;
    }
    EXPECT_GT(ended, 0);
    EXPECT_GT(stoppedInRun, 0) << "no run stopped in the middle of its action";
  }
}

}  // namespace

#endif
