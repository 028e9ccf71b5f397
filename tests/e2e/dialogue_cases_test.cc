// The kept cases of the dialogue fuzzer (tests/dialogue_fuzz/cases), replayed
// through the real program with the fuzzer's own checks: every case passes.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "dialogue_fuzz/case.h"
#include "dialogue_fuzz/check.h"
#include "support/harness.h"

namespace {

const std::string kCaseFolder = std::string(PARVEX_SOURCE_DIR) + "/tests/dialogue_fuzz/cases";

// readdir gives no fixed order, so the names are sorted to keep the order of the tests stable.
std::vector<std::string> CaseFiles() {
  std::vector<std::string> names;
  if (DIR* d = opendir(kCaseFolder.c_str())) {
    while (dirent* entry = readdir(d)) {
      std::string name = entry->d_name;
      // A bare ".case" is left out, as TestName would turn it into an empty name.
      if (name.size() > 5 && name.substr(name.size() - 5) == ".case") names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// GoogleTest accepts only letters, digits and underscores here, so "a-b.case" becomes "a_b". Names
// must stay unique: "a_b.case" beside it would clash.
std::string TestName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(0, info.param.size() - 5);
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class KeptDialogue : public testing::TestWithParam<std::string> {};

TEST_P(KeptDialogue, KeepsEveryPromise) {
  // Binary mode hands the parser the bytes of the case unchanged.
  std::ifstream in(kCaseFolder + "/" + GetParam(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  DialogueCase c;
  std::string error;
  ASSERT_TRUE(ParseCase(text.str(), c, error)) << GetParam() << ": " << error;
  TempDir base;
  // The scratch directories are made below this one, so other users need to pass through it as
  // well.
  ASSERT_EQ(chmod(base.path.c_str(), 0755), 0);
  CheckSetup setup;
  setup.binary = PARVEX_BINARY;
  setup.base = base.path;
  setup.timeLimit = 20;
#ifndef PARVEX_SANITIZED
  setup.addressSpaceMiB = 4096;  // a run that eats memory fails instead of the machine
#endif
  CaseOutcome outcome = RunCase(c, setup);
  EXPECT_TRUE(outcome.verdict.ok()) << c.note << "\n"
                                    << outcome.verdict.detail << "\nthe program wrote:\n"
                                    << outcome.run.output;
}

// The folder is read when the test program runs, so a new case file becomes a test of its own
// without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, KeptDialogue, testing::ValuesIn(CaseFiles()), TestName);

}  // namespace
