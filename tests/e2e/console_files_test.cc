// Files of the console: when standard input, output or error is a file, no
// action reads it as a source or writes it as a destination, under any name
// for it, so that console text and file text never meet in one file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings.h"
#include "support/harness.h"
#include "support/preset.h"

namespace {

const char* kDone = "\n Done. Press Enter... ";

// Two games, one to a Split destination.
const std::string kGames =
    "[Event \"A\"]\r\n\r\n1. e4 e5 1-0\r\n\r\n[Event \"B\"]\r\n\r\n1. d4 *\r\n";

// The settings of a run: the action's single file and its list, overwriting
// without a question, one game to a Split destination.
Settings RunSettings(ActionKind action, const std::string& single,
                     const std::vector<std::string>& list) {
  Settings s;
  SetDefaultSettings(s);
  s.action = action;
  s.outputOption = kOverwriteNoWarning;
  s.gamesPerFile = 1;
  FileName* entries = action == kCombine ? s.combineSources : s.splitDestinations;
  Assign(action == kCombine ? s.combineDestination : s.splitSource, single);
  for (int i = 0; i < kListEntries; ++i)
    Assign(entries[i], i < static_cast<int>(list.size()) ? list[i] : "");
  return s;
}

struct Case {
  const char* name;
  ActionKind action;
  std::string single;
  std::vector<std::string> list;
  // The stream that is a file, and that file's name.
  enum Stream { kInput, kOutput, kError } stream;
  std::string file;
  std::string shown;  // what follows " Beginning...", the end of the run's lines included
  int status;
};

// Every case starts in a directory with a.pgn and b.pgn (the games), book.txt
// (three pieces for Custom Split) and link.txt, a link to out.txt.
TEST(ConsoleFiles, AreNeitherSourcesNorDestinations) {
  const std::string outFile = " is not opened: it is the console's output file\n";
  const std::string stopped = "\n The run stopped after ";
  std::vector<Case> cases = {
      {"Combine into standard output",
       kCombine,
       "all.pgn",
       {"a.pgn", "b.pgn"},
       Case::kOutput,
       "all.pgn",
       "\n\n all.pgn" + outFile + "\n Could not create all.pgn\n",
       1},
      {"Combine into ./ standard output",
       kCombine,
       "./all.pgn",
       {"a.pgn"},
       Case::kOutput,
       "all.pgn",
       "\n\n ./all.pgn" + outFile + "\n Could not create ./all.pgn\n",
       1},
      {"Combine into a link to standard output",
       kCombine,
       "link.txt",
       {"a.pgn"},
       Case::kOutput,
       "out.txt",
       "\n\n link.txt" + outFile + "\n Could not create link.txt\n",
       1},
      {"Combine into standard error",
       kCombine,
       "err.txt",
       {"a.pgn"},
       Case::kError,
       "err.txt",
       "\n\n err.txt is not opened: it is the console's error file\n\n Could not create err.txt\n",
       1},
      {"Combine into standard input",
       kCombine,
       "answers.txt",
       {"a.pgn"},
       Case::kInput,
       "answers.txt",
       "\n\n answers.txt is not opened: it is the console's input file\n\n Could not create "
       "answers.txt\n",
       1},
      {"Combine from standard output, after a source",
       kCombine,
       "all.pgn",
       {"a.pgn", "out.txt"},
       Case::kOutput,
       "out.txt",
       "\n 8 lines written to all.pgn\n\n out.txt is not read: it is the console's output "
       "file\n\n Could not open out.txt\n",
       1},
      {"Combine from standard input",
       kCombine,
       "all.pgn",
       {"./answers.txt"},
       Case::kInput,
       "answers.txt",
       "\n\n ./answers.txt is not read: it is the console's input file\n\n Could not open "
       "./answers.txt\n",
       1},
      {"Split into standard output",
       kSplit,
       "a.pgn",
       {"Trial01.txt", "+"},
       Case::kOutput,
       "Trial01.txt",
       "\n Trial01.txt" + outFile + stopped + "0 games; the rest of a.pgn was not written\n",
       1},
      {"Split into a derived name that is standard output",
       kSplit,
       "a.pgn",
       {"T01.txt", "+"},
       Case::kOutput,
       "T02.txt",
       " Completed writing 1 games to T01.txt\n\n T02.txt" + outFile + stopped +
           "1 games; the rest of a.pgn was not written\n",
       1},
      {"Split into a link to standard output",
       kSplit,
       "a.pgn",
       {"link.txt"},
       Case::kOutput,
       "out.txt",
       "\n link.txt" + outFile + stopped + "0 games; the rest of a.pgn was not written\n",
       1},
      {"Split from standard output",
       kSplit,
       "out.txt",
       {"Trial01.txt", "+"},
       Case::kOutput,
       "out.txt",
       "\nTerminating Error: out.txt is not read: it is the console's output file\nPress Enter "
       "to Halt...",
       1},
      {"Split from standard input",
       kSplit,
       "./answers.txt",
       {"Trial01.txt", "+"},
       Case::kInput,
       "answers.txt",
       "\nTerminating Error: ./answers.txt is not read: it is the console's input file\nPress "
       "Enter to Halt...",
       1},
      {"Custom Split into standard output",
       kCustomSplit,
       "book.txt",
       {"Part01.txt", "+"},
       Case::kOutput,
       "Part01.txt",
       "\n\n Part01.txt" + outFile + "\n Could not open file Part01.txt\n" + stopped +
           "0 lines; the rest of book.txt was not written\n",
       1},
      {"Custom Split into a later piece that is standard output",
       kCustomSplit,
       "book.txt",
       {"Part01.txt", "+"},
       Case::kOutput,
       "Part03.txt",
       "\n 2 lines written to Part01.txt\n 2 lines written to Part02.txt\n\n Part03.txt" + outFile +
           "\n Could not open file Part03.txt\n" + stopped +
           "4 lines; the rest of book.txt was not written\n",
       1},
      {"Custom Split from standard error",
       kCustomSplit,
       "book.txt",
       {"Part01.txt", "+"},
       Case::kError,
       "book.txt",
       "\n\n book.txt is not read: it is the console's error file\n",
       1},
      {"Custom Split from standard input",
       kCustomSplit,
       "answers.txt",
       {"Part01.txt", "+"},
       Case::kInput,
       "answers.txt",
       "\n\n answers.txt is not read: it is the console's input file\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("a.pgn", kGames);
    dir.Write("b.pgn", kGames);
    dir.Write("book.txt", "a\r\n<<\r\nb\r\n<<\r\nc\r\n");
    const bool links = MakeSymbolicLink("out.txt", dir.Path("link.txt"));
    if (!links && (c.single == "link.txt" || c.list[0] == "link.txt")) continue;
    Preset preset = SaveInDirectory(dir, RunSettings(c.action, c.single, c.list));
    const std::string typed = "\n\n";
    RunOptions options;
    if (c.stream == Case::kInput) {
      dir.Write(c.file, typed);
      options.inputFile = c.file;
    } else if (c.stream == Case::kOutput) {
      options.outputFile = c.file;
    } else {
      options.errorFile = c.file;
      options.separateErrors = true;
    }
    RunResult run = RunParvex(dir, {}, typed, options);
    EXPECT_EQ(run.status, c.status);
    // A refused Split ends at once, without the last prompt.
    const std::string end = c.action == kSplit ? "" : kDone;
    // Console text alone in the console's file: nothing of the run reached it.
    std::string shown =
        c.stream == Case::kOutput ? WithoutCarriageReturns(dir.Read(c.file)) : run.output;
    EXPECT_EQ(shown, preset.start + c.shown + end);
    if (c.stream == Case::kInput) {
      EXPECT_EQ(dir.Read(c.file), typed);
    } else if (c.stream == Case::kError) {
      EXPECT_EQ(dir.Read(c.file), "");
    }
  }
}

// A closed standard stream is given the null device, which is no file: the
// null device as a destination then meets what it meets with every stream
// open, and no console file is named.
TEST(ConsoleFiles, TheNullDeviceOfAClosedStreamIsNoFileOfTheConsole) {
  if (kWindows) GTEST_SKIP() << "the null device is another name on Windows";
  TempDir dir;
  dir.Write("a.pgn", kGames);
  Preset preset = SaveInDirectory(dir, RunSettings(kCombine, "/dev/null", {"a.pgn"}));
  RunResult open = RunParvex(dir, {}, "\n\n");
  RunOptions closed;
  closed.closedStreams = {2};
  RunResult closedError = RunParvex(dir, {}, "\n\n", closed);
  EXPECT_EQ(closedError.output, open.output);
  EXPECT_EQ(closedError.status, open.status);
  EXPECT_EQ(open.output.find("console's"), std::string::npos) << open.output;
  EXPECT_EQ(open.output.substr(0, preset.start.size()), preset.start);
}

}  // namespace
