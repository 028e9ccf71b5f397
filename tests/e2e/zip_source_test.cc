// A source that is a zip archive of one file, through the program: each
// action writes what it writes from the file the archive holds, byte for
// byte, whatever the source is called; an archive of more files is refused.
#include <gtest/gtest.h>

#include <vector>

#include "support/harness.h"
#include "support/preset.h"
#include "support/zip_archives.h"

// Only a build that decodes zip has them.
#ifdef PARVEX_COMPRESSED

namespace {

// `action` from games.pgn (Combine: games.pgn, then more.pgn, into All.txt).
Settings SourceSettings(ActionKind action) {
  Settings s = PartSettings(action, "games.pgn");
  Assign(s.combineDestination, "All.txt");
  Assign(s.combineSources[0], "games.pgn");
  Assign(s.combineSources[1], "more.pgn");
  for (int i = 2; i < 10; ++i) Assign(s.combineSources[i], "");
  return s;
}

struct SourceRun {
  RunResult result;
  std::vector<std::string> names;
  std::vector<std::string> files;  // the bytes of each of `names`
};

// The program's run with `source` as games.pgn, on one processor (the
// source decoded in place) or not (on the reader's thread).
SourceRun RunWith(ActionKind action, const std::string& source, bool oneProcessor = false) {
  TempDir dir;
  SaveInDirectory(dir, SourceSettings(action));
  dir.Write("games.pgn", source);
  dir.Write("more.pgn", "[Event \"more\"]\r\n");
  RunOptions options;
  options.oneProcessor = oneProcessor;
  SourceRun run{RunParvex(dir, {}, "\n\n", options), dir.List(), {}};
  for (const std::string& name : run.names) run.files.push_back(dir.Read(name));
  return run;
}

TEST(ZipSource, EachActionReadsAOneFileArchiveAsTheFileItHolds) {
  // CR LF, LF alone, a signal line, a long line, a last line with no end.
  const std::string text = "[Event \"A\"]\r\n\r\n1. e4 e5 1-0\r\n\r\n[Event \"B\"]\n<<\r\n1. d4 " +
                           std::string(400, 'x') + " 0-1\r\n\r\n\r\n<<\r\n[Event \"C\"]\r\n1. c4 *";
  const std::vector<std::pair<std::string, std::string>> archives = {
      {"deflated", Archive({{"games.pgn", text}})},
      {"stored", Archive({{"games.pgn", text, kZipStored}})},
      {"in a directory, a data descriptor after it",
       Archive({{"g/", "", kZipStored}, {"g/games.pgn", text, kZipDeflated, 0, true}})},
      {"zip64", Archive({{"games.pgn", text, kZipDeflated, 0, false, true}}, Ending::kZip64)},
  };
  for (ActionKind action : {kSplit, kCombine, kCustomSplit}) {
    SourceRun plain = RunWith(action, text);
    ASSERT_EQ(plain.result.status, 0) << plain.result.output;
    for (const auto& [what, archive] : archives) {
      for (bool one : {false, true}) {
        const std::string where =
            std::to_string(action) + ", " + what + (one ? ", one processor" : "");
        SourceRun zipped = RunWith(action, archive, one);
        EXPECT_EQ(zipped.result.output, plain.result.output) << where;
        EXPECT_EQ(zipped.result.status, 0) << where;
        ASSERT_EQ(zipped.names, plain.names) << where;
        for (size_t i = 0; i < plain.names.size(); ++i) {
          if (plain.names[i] == "games.pgn") continue;
          EXPECT_EQ(zipped.files[i], plain.files[i]) << where << ": " << plain.names[i];
        }
      }
    }
  }
}

TEST(ZipSource, AnArchiveOfTwoFilesIsRefusedWithTheirNumber) {
  const std::string archive = Archive({{"a.pgn", "1. e4 1-0\r\n"}, {"b.pgn", "1. d4 0-1\r\n"}});
  for (ActionKind action : {kSplit, kCombine, kCustomSplit}) {
    SourceRun run = RunWith(action, archive);
    const std::string where = std::to_string(action) + ": " + run.result.output;
    EXPECT_NE(run.result.output.find(
                  "games.pgn is a zip archive of 2 files, not of one: unpack it first\n"),
              std::string::npos)
        << where;
    EXPECT_EQ(run.result.status, 1) << where;
    for (const std::string& name : run.names)
      EXPECT_TRUE(name == "Parvex.INI" || name == "games.pgn" || name == "more.pgn" ||
                  (action == kCombine && name == "All.txt"))
          << where << ": " << name;
  }
}

}  // namespace

#endif  // PARVEX_COMPRESSED
