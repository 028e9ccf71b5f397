// Replays the kept fuzzer inputs, so the ordinary test run covers them.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fuzz/settings_file_check.h"
#include "support/harness.h"

TEST(SettingsFileRegressions, KeptInputsHoldEveryPromise) {
  const std::string folder = std::string(PARVEX_SOURCE_DIR) + "/tests/fuzz/regressions";
  DIR* d = opendir(folder.c_str());
  ASSERT_NE(d, nullptr) << folder;
  TempDir scratch;
  int replayed = 0;
  while (dirent* entry = readdir(d)) {
    std::string name = entry->d_name;
    if (name[0] == '.') continue;
    // Binary mode keeps line ends and the character 26 as they were stored; a text-mode read could
    // change them on some platforms.
    std::ifstream in(folder + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string input = bytes.str();
    // An empty result means the input passed; otherwise the text returned is shown with the file's
    // name.
    EXPECT_EQ(settings_check::Check(reinterpret_cast<const uint8_t*>(input.data()), input.size(),
                                    scratch.Path("Parvex.INI")),
              "")
        << name;
    ++replayed;
  }
  closedir(d);
  // An empty folder would skip the loop and pass without testing anything, so at least one input
  // must have run.
  EXPECT_GT(replayed, 0);
}
