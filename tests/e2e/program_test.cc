// The program's start, its settings loop and its ends, driven through the real binary.
#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace {

const std::string kB(16, ' ');

// The settings screen of the default record with the action Combine.
std::string DefaultCombineScreen() {
  return "\n" + kB + "Action         1 : Combine\n" + kB + "Destination    2 : Trial.txt\n" + kB +
         "Output option  3 : Overwrite (warn)\n\n" + kB + "Source file    4 : Trial01.txt\n" + kB +
         "Source file    5 : Trial02.txt\n" + kB + "Source file    6 : \n";
}

TEST(Program, QuitsOnZeroAndShowsBannerOnce) {
  TempDir dir;
  RunResult run = RunParvex(dir, {}, "0\n");
  EXPECT_EQ(run.output, BannerText() + DefaultCombineScreen() + kItemPrompt);
  EXPECT_EQ(run.status, 0);
}

}  // namespace
