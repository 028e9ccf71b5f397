// Damage in a compressed source is that source's read error: each action
// keeps what a run whose read of the decompressed file failed where the
// damaged member begins keeps, and says its read-error line in words. A
// member is handed on only once its check passed, so nothing of the
// damaged one reaches a destination.
#include <gtest/gtest.h>

#include "driver/program.h"
#include "settings/settings.h"
#include "support/faulty_files.h"
#include "support/harness.h"
#include "support/packing.h"

namespace {

struct Outcome {
  std::string output;
  bool done = false;
  std::string files[6];  // Out1.txt .. Out6.txt
};

// The action from `source` into Out1.txt and the names after it (Combine:
// into Out1.txt, then from "after"), `fault` given to the source's reads.
Outcome RunAction(uint8_t action, const std::string& source, const FileFault& fault) {
  TempDir dir;
  dir.Write("source", source);
  dir.Write("after", "after\r\n");
  Settings settings = action == kCombine
                          ? ActionSettings(dir, action, {"source", "after"}, {"Out1.txt"})
                          : ActionSettings(dir, action, {"source"}, {"Out1.txt", "+"});
  if (action == kSplit) settings.gamesPerFile = 2;
  FaultyFiles faults;
  faults.Fail(dir.Path("source"), fault);
  Console console = ScriptedConsole("");
  Outcome outcome;
  outcome.done = RunChosenAction(console, settings);
  outcome.output = console.output;
  const std::string from = dir.Path("source");
  // The same line, with the system's code where the damage is said.
  const std::string words = " A read error occurred while reading " + from + ": ";
  size_t at = outcome.output.find(words);
  if (at != std::string::npos) {
    size_t end = outcome.output.find("; ", at);
    outcome.output.replace(
        at, end - at,
        " A read error (" + std::to_string(kReadFaultError) + ") occurred while reading " + from);
  }
  // The directory's name, which differs from run to run, as "DIR".
  for (size_t at; (at = outcome.output.find(dir.path)) != std::string::npos;)
    outcome.output.replace(at, dir.path.size(), "DIR");
  for (int k = 0; k < 6; ++k) outcome.files[k] = dir.Read("Out" + std::to_string(k + 1) + ".txt");
  return outcome;
}

std::string Games(int first, int count) {
  std::string text;
  for (int i = first; i < first + count; ++i) {
    text += "[Event \"g" + std::to_string(i) + "\"]\r\n\r\n1. e4 e5 1-0\r\n";
    if (i % 2 == 0) text += "<<\r\n";
    text += "\r\n";
  }
  return text;
}

TEST(CompressedDamage, EachActionKeepsWhatAFailedReadWhereTheDamagedMemberBeginsKeeps) {
  const std::string a = Games(1, 3), b = Games(4, 3);
  for (Packing packing : AllPackings()) {
    if (!ReadsInTurn(packing)) continue;  // one zip file: its damage keeps none (DamageSweep)
    const std::string first = Pack(packing, a), second = Pack(packing, b);
    std::string changed = second;
    changed[changed.size() / 2] ^= 0x40;
    const std::string cases[] = {first + second + "junk",
                                 first + second.substr(0, second.size() - 1), first + changed};
    for (size_t i = 0; i < std::size(cases); ++i)
      for (uint8_t action : {kSplit, kCustomSplit, kCombine}) {
        SCOPED_TRACE(testing::Message()
                     << PackingName(packing) << ", case " << i << ", action " << int(action));
        // The text before the damage: with bytes after the last member, all of it.
        const std::string text = i == 0 ? a + b : a;
        Outcome plain = RunAction(action, text, {.readAfter = static_cast<long long>(text.size())});
        Outcome packed = RunAction(action, cases[i], {});
        EXPECT_FALSE(packed.done);
        EXPECT_EQ(packed.output, plain.output);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(packed.files[k], plain.files[k]) << k;
        if (action == kSplit) {  // whole games before the damage are kept
          EXPECT_NE(packed.files[0], "");
        }
      }
  }
}

}  // namespace
