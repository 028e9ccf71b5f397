// Compressed sources through the program: each kind the build decodes is
// read by every action as the text it holds, byte for byte what the same run
// writes from the decompressed file; several members or frames, skippable
// frames and the padding a format allows are read through; damage (bytes the
// format does not allow, a cut stream, a changed byte) is said in the
// source's read-error line.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "support/harness.h"
#include "support/packing.h"
#include "support/preset.h"

namespace {

// What a run leaves: its console, its status and every file it wrote.
struct Outcome {
  std::string output;
  int status = -1;
  std::map<std::string, std::string> files;
};

// `action` from `source` (Split and Custom Split: games.pgn into Part01.txt
// and on; Combine: Trial01.txt, then Trial02.txt holding "last", into
// Trial.txt).
Outcome RunOn(ActionKind action, const std::string& source) {
  TempDir dir;
  SaveInDirectory(dir, PartSettings(action, "games.pgn"));
  const std::string name = action == kCombine ? "Trial01.txt" : "games.pgn";
  dir.Write(name, source);
  if (action == kCombine) dir.Write("Trial02.txt", "last\n");
  RunResult run = RunParvex(dir, {}, "\n\n");
  Outcome outcome{run.output, run.status, {}};
  for (const std::string& file : dir.List())
    if (file != name && file != "Parvex.INI" && file != "Trial02.txt")
      outcome.files[file] = dir.Read(file);
  return outcome;
}

// Games with each kind of line end, blanks, a signal line, a long line and
// a last line without a line end.
std::string Text(int first, int count) {
  std::string text;
  for (int i = first; i < first + count; ++i) {
    text += "[Event \"g" + std::to_string(i) + "\"]\r\n[Site \"\xD0\x9C\"]\n\r\n";
    text += "1. e4 {" + std::string(i * 37 % 300, 'x') + "} e5\t 2. Nf3 1-0\r\n";
    if (i % 3 == 0) text += "<<\n";
    text += "\n";
  }
  return text;
}

const ActionKind kActions[] = {kSplit, kCustomSplit, kCombine};

std::string Describe(ActionKind action, Packing packing, const std::string& what) {
  return std::to_string(action) + " " + PackingName(packing) + ": " + what;
}

TEST(Compressed, EachKindIsReadByEveryActionAsTheTextItHolds) {
  const std::string a = Text(1, 7), b = Text(8, 5) + "1. d4 d5", empty;
  for (Packing packing : AllPackings()) {
    struct Case {
      std::string what, source, text;
    };
    std::vector<Case> cases = {
        {"one member", Pack(packing, a), a},
        {"no text", Pack(packing, empty), empty},
    };
    if (ReadsInTurn(packing)) {
      cases.push_back({"two members", Pack(packing, a) + Pack(packing, b), a + b});
      cases.push_back({"an empty member between",
                       Pack(packing, a) + Pack(packing, empty) + Pack(packing, b), a + b});
    }
    if (packing == Packing::kGzip)
      cases.push_back(
          {"zero bytes after the last member", Pack(packing, a) + std::string(300, '\0'), a});
    if (packing == Packing::kXz)
      cases.push_back(
          {"stream padding",
           Pack(packing, a) + std::string(8, '\0') + Pack(packing, b) + std::string(4, '\0'),
           a + b});
    if (packing == Packing::kZstd)  // as a parallel compressor writes them
      cases.push_back({"skippable frames",
                       SkippableFrame("\x10\x00\x00\x00") + Pack(packing, a) + SkippableFrame("") +
                           Pack(packing, b) + SkippableFrame("skip"),
                       a + b});
    for (const Case& c : cases)
      for (ActionKind action : kActions) {
        SCOPED_TRACE(Describe(action, packing, c.what));
        Outcome plain = RunOn(action, c.text), packed = RunOn(action, c.source);
        EXPECT_EQ(packed.status, plain.status);
        EXPECT_EQ(packed.output, plain.output);
        EXPECT_EQ(packed.files, plain.files);
        EXPECT_EQ(packed.status, 0);
      }
  }
}

// Damage through the program: the read-error line says so, status 1. (What
// each action keeps of the text before it: compressed_damage_test.cc.)
TEST(Compressed, DamageIsSaidInTheReadErrorLine) {
  const std::string a = Text(1, 6), b = Text(7, 6);
  for (Packing packing : AllPackings()) {
    const std::string first = Pack(packing, a), second = Pack(packing, b);
    std::string changed = second;
    changed[changed.size() / 2] ^= 0x01;
    struct Case {
      std::string what, source, meaning;
    };
    std::vector<Case> cases = {
        {"one byte changed", ReadsInTurn(packing) ? first + changed : changed,
         "its compressed data is damaged"},
    };
    if (ReadsInTurn(packing)) {  // a zip archive holds one file
      cases.push_back(
          {"bytes after the last member", first + "garbage\n", "its compressed data is damaged"});
      cases.push_back({"a cut member", first + second.substr(0, second.size() - 3),
                       "its compressed data is damaged: it ends too soon"});
    }
    for (const Case& c : cases)
      for (ActionKind action : kActions) {
        SCOPED_TRACE(Describe(action, packing, c.what));
        Outcome packed = RunOn(action, c.source);
        const std::string name = action == kCombine ? "Trial01.txt" : "games.pgn";
        const std::string line =
            "\n A read error occurred while reading " + name + ": " + c.meaning + "; ";
        EXPECT_NE(packed.output.find(line), std::string::npos) << packed.output;
        EXPECT_EQ(packed.status, 1);
      }
  }
}

// A zstd frame whose window is over 128 MiB is refused, saying what it
// needs, through each action's own path; one of 128 MiB is read.
TEST(Compressed, AZstdWindowOver128MiBIsRefusedSayingWhatItNeeds) {
  if (AllPackings().empty()) GTEST_SKIP() << "built without decompression";
  const std::string text = Text(1, 3);
  EXPECT_EQ(RunOn(kSplit, PackZstdWindow(text, 27)).files, RunOn(kSplit, text).files);
  const std::string what =
      "games.pgn is zstd-compressed with a window of 256 MiB, more than the 128 MiB Parvex "
      "decodes: decompress it first";
  Outcome split = RunOn(kSplit, PackZstdWindow(text, 28));
  EXPECT_NE(split.output.find("\nTerminating Error: " + what + "\n"), std::string::npos)
      << split.output;
  EXPECT_EQ(split.status, 1);
  EXPECT_TRUE(split.files.empty());
  Outcome custom = RunOn(kCustomSplit, PackZstdWindow(text, 28));
  EXPECT_NE(custom.output.find("\n\n " + what + "\n"), std::string::npos) << custom.output;
  EXPECT_TRUE(custom.files.empty());
  // After earlier text, the read-error line says it.
  for (ActionKind action : kActions) {
    SCOPED_TRACE(action);
    Outcome later = RunOn(action, Pack(Packing::kZstd, text) + PackZstdWindow(text, 28));
    const std::string name = action == kCombine ? "Trial01.txt" : "games.pgn";
    const std::string line = "\n A read error occurred while reading " + name + ": it" +
                             what.substr(std::string("games.pgn").size()) + "; ";
    EXPECT_NE(later.output.find(line), std::string::npos) << later.output;
    EXPECT_EQ(later.status, 1);
  }
}

}  // namespace
