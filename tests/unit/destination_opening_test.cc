// Opening destinations by the output option, the refusals that protect the
// run's own files, and the checked close.
#include "actions/destination_opening.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "settings/settings.h"
#include "support/faulty_files.h"
#include "support/harness.h"
#include "support/stepping_clock.h"

namespace {

// Opens, writes "new" as one line and closes; gives the console output.
struct Opened {
  bool open = false;
  // Split is given "writing" or "appending", Combine "written" or "appended".
  std::string openWord;
  std::string console;
};

// `typed` is all the input the console has. The caller owns `protectedFiles`, so passing the same
// object twice makes the second open see what the first one wrote.
Opened OpenAndWrite(bool split, const std::string& path, uint8_t option, const std::string& typed,
                    ProtectedFiles& protectedFiles) {
  Console console = ScriptedConsole(typed);
  TextWriter writer;
  Opened result;
  if (split) {
    result.open =
        OpenSplitDestination(console, path, option, protectedFiles, writer, result.openWord);
  } else {
    result.open =
        OpenCombineDestination(console, path, option, protectedFiles, writer, result.openWord);
  }
  if (result.open) {
    WriteText(writer, "new");
    WriteLineEnd(writer);
    // The close is checked here because write failures are reported there; the callers need to
    // look only at the open.
    EXPECT_TRUE(CloseDestination(console, writer, path));
  }
  result.console = console.output;
  return result;
}

// Under both warning options a missing file is created without a question, and the word is that of
// writing even when appending was asked for. An option outside the known values behaves like the
// overwrite with a warning.
TEST(OpenDestination, FollowsTheOutputOption) {
  struct Case {
    uint8_t option;
    bool exists;
    bool split;
    const char* openWord;
    const char* question;  // after the name; "" when none is asked
    const char* content;
  };
  const char* kOverwriteQ = " Press Enter to overwrite (or type c to cancel) > ";
  const char* kAppendQ = " Press Enter to append (or type c to cancel) > ";
  const Case cases[] = {
      {kOverwriteNoWarning, true, true, "writing", "", "new\r\n"},
      {kOverwriteWarn, true, true, "writing", kOverwriteQ, "new\r\n"},
      {kAppendNoWarning, true, true, "appending", "", "old\r\nnew\r\n"},
      {kAppendWarn, true, true, "appending", kAppendQ, "old\r\nnew\r\n"},
      {kAppendWarn, false, true, "writing", "", "new\r\n"},
      {kOverwriteWarn, false, true, "writing", "", "new\r\n"},
      {kOverwriteNoWarning, true, false, "written", "", "new\r\n"},
      {kOverwriteWarn, true, false, "written", kOverwriteQ, "new\r\n"},
      {kAppendWarn, true, false, "appended", kAppendQ, "old\r\nnew\r\n"},
      {kAppendWarn, false, false, "written", "", "new\r\n"},
      {7, true, false, "written", kOverwriteQ, "new\r\n"},  // a value no screen gives
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string path = dir.Path("Trial01.txt");
    // The end-of-text mark after the old text goes before anything is appended.
    if (c.exists) dir.Write("Trial01.txt", "old\r\n\x1a");
    ProtectedFiles protectedFiles;
    // The empty line answers the question where one is asked; in the other cases it stays unread.
    Opened opened = OpenAndWrite(c.split, path, c.option, "\n", protectedFiles);
    // Stays empty when no question is due, so the console must then be silent. The line with the
    // name ends in a full stop for Split only.
    std::string expected;
    if (*c.question)
      expected = "\n " + path + (c.split ? " exists." : " exists") + "\n" + c.question;
    SCOPED_TRACE(testing::Message() << int(c.option) << c.exists << c.split);
    EXPECT_TRUE(opened.open);
    EXPECT_EQ(opened.openWord, c.openWord);
    EXPECT_EQ(opened.console, expected);
    EXPECT_EQ(dir.Read("Trial01.txt"), c.content);
    // Appending records the destination just as overwriting does.
    EXPECT_EQ(protectedFiles.written.count, 1u);
    // The identity is looked up by name after the close and must equal the one recorded when the
    // file was opened.
    EXPECT_TRUE(HoldsIdentity(protectedFiles.written, IdentityOf(path)));
  }
}

// The two names differ, so comparing names would miss the source; only the identity shows that
// writing to Trial01.txt would destroy games.pgn.
TEST(OpenDestination, RefusesASourceByIdentityWhateverTheOption) {
  for (bool symbolic : {false, true}) {
    for (uint8_t option = 0; option < 4; ++option) {
      TempDir dir;
      dir.Write("games.pgn", "source\r\n");
      // Another name for the source: a hard link, or a symbolic one where links can be made.
      if (symbolic ? !MakeSymbolicLink("games.pgn", dir.Path("Trial01.txt"))
                   : !MakeHardLink(dir.Path("games.pgn"), dir.Path("Trial01.txt")))
        continue;
      ProtectedFiles protectedFiles;
      protectedFiles.sources.push_back(IdentityOf(dir.Path("games.pgn")));
      std::string path = dir.Path("Trial01.txt");
      // Nothing is typed, so the refusal must come before any question about overwriting or
      // appending.
      Opened opened = OpenAndWrite(false, path, option, "", protectedFiles);
      SCOPED_TRACE(testing::Message() << (symbolic ? "symbolic " : "hard ") << int(option));
      EXPECT_FALSE(opened.open);
      EXPECT_EQ(opened.console, "\n " + path + " is not opened: it is a source of this run\n");
      EXPECT_EQ(dir.Read("games.pgn"), "source\r\n");
      // A refused destination must not be recorded as written.
      EXPECT_EQ(protectedFiles.written.count, 0u);
    }
  }
}

TEST(OpenDestination, RefusesToOverwriteAFileWrittenInThisRun) {
  TempDir dir;
  std::string path = dir.Path("Trial01.txt");
  ProtectedFiles protectedFiles;
  ASSERT_TRUE(OpenAndWrite(false, path, kOverwriteNoWarning, "", protectedFiles).open);
  // The same ProtectedFiles is passed again: the identity recorded by the first open is what
  // causes this refusal.
  Opened again = OpenAndWrite(false, path, kOverwriteNoWarning, "", protectedFiles);
  EXPECT_FALSE(again.open);
  EXPECT_EQ(again.console, "\n " + path + " is not opened: it was written earlier in this run\n");
  EXPECT_EQ(dir.Read("Trial01.txt"), "new\r\n");

  // Appending to it again adds to it and destroys nothing.
  ProtectedFiles appending;
  // A fresh record leaves the overwrites above out of account. The second append then meets its
  // own file in the record and must still be let through.
  ASSERT_TRUE(OpenAndWrite(false, path, kAppendNoWarning, "", appending).open);
  ASSERT_TRUE(OpenAndWrite(false, path, kAppendNoWarning, "", appending).open);
  // One line is left from the overwrite and two come from the appends.
  EXPECT_EQ(dir.Read("Trial01.txt"), "new\r\nnew\r\nnew\r\n");
}

// The identities of an open file and of a console stream come through the
// raw calls, as every other file call does: a failed one is no identity. An
// open that learnt the file's identity gives it; one that did not leaves it
// to identityOfOpen, whose failure leaves the destination unprotected.
RawFileCalls OpenLearningNothing(bool identityFails) {
  RawFileCalls calls = SystemRawFileCalls();
  calls.open = [](const std::string& path, RawOpenMode mode, RawFile& file) {
    int result = SystemRawFileCalls().open(path, mode, file);
    // The file is really open and the result is passed on; only the identity learnt on the way is
    // wiped, which forces the later query.
    file.atOpen = {};
    return result;
  };
  if (identityFails) calls.identityOfOpen = [](const RawFile&) { return RawIdentity{}; };
  return calls;
}

// Whether the system's own open of `path` learns its identity.
bool OpenLearnsIdentity(const std::string& path) {
  RawFile file;
  if (SystemRawFileCalls().open(path, RawOpenMode::kRead, file) != 0) return false;
  // Read before the close, so that the answer does not depend on what closing leaves in `file`.
  bool learns = file.atOpen.exists;
  (void)SystemRawFileCalls().close(file);
  return learns;
}

// A missing identity never stops the open itself; it only decides whether the file is recorded.
// With {false, false} the later query supplies the identity, with {false, true} nothing does and
// the record lacks the file.
TEST(OpenDestination, TakesTheIdentitiesOfOpenFilesAndStreamsFromTheRawCalls) {
  TempDir dir;
  const std::string path = dir.Path("Trial01.txt");
  const auto any = [](const std::string&) { return true; };
  struct Case {
    bool openLearns, identityFails;
  } cases[] = {{true, true}, {false, false}, {false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.openLearns << c.identityFails);
    RawFileCalls calls = OpenLearningNothing(c.identityFails);
    if (c.openLearns) {
      // The system's open is put back while the later query is made to fail: the file can be
      // recorded only if the identity from the open is used.
      calls.open = SystemRawFileCalls().open;
      calls.identityOfOpen = [](const RawFile&) { return RawIdentity{}; };  // never asked
    }
    UseRawFileCalls(&calls);
    ProtectedFiles protectedFiles;
    bool open = OpenAndWrite(false, path, kOverwriteNoWarning, "", protectedFiles).open;
    // The system's calls are restored before the assertion, which leaves the test on failure and
    // would otherwise keep a pointer to the local `calls` installed.
    UseRawFileCalls(nullptr);
    ASSERT_TRUE(open);
    // Where the system's open learns nothing (Windows), the identity is always asked.
    bool learns = c.openLearns && OpenLearnsIdentity(path);
    bool fails = !learns && c.identityFails;
    EXPECT_EQ(HoldsIdentity(protectedFiles.written, IdentityOf(path)), !fails);
  }
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failing" : "the system's");
    FaultyFiles faults;
    RawFile file;
    ASSERT_EQ(RawOpen(path, RawOpenMode::kRead, file), 0);
    Console console = ScriptedConsole("");
    // The console now reads from the very file asked about, so the two identities match as long as
    // that of the stream can be had.
    console.in = file.handle;
    // With 1 the first query of a stream's identity fails; with 0 none does. A failed query must
    // give no match, hence the empty answer below.
    faults.FailNthCall(any, RawCall::kIdentityOfStream, fails ? 1 : 0, 0);
    EXPECT_EQ(ConsoleFileOf(console, IdentityOf(path)), fails ? "" : "the console's input file");
    EXPECT_EQ(RawClose(file), 0);
  }
}

// Death tests see the console on standard error.
Console DyingConsole(const std::string& typed) {
  Console console = ScriptedConsole(typed);
  console.out = StandardErrorHandle();
  return console;
}

// A single space already counts as a non-empty reply and cancels with status 0, whereas the end of
// input ends the program with status 1. In neither case may it be taken for consent.
TEST(OpenDestinationDeathTest, OnlyAnEmptyReplyGoesOnAndTheFileIsKeptOtherwise) {
  struct Case {
    const char* typed;
    uint8_t option;
    int status;
    std::string output;  // a pattern for everything written after the name
  };
  const Case cases[] = {
      // A non-empty reply cancels the run.
      {" \n", kAppendWarn, 0,
       " exists.\n Press Enter to append \\(or type c to cancel\\) > \n Run "
       "cancelled\n$"},
      // The end of input never answers the question.
      {"", kOverwriteWarn, 1, " exists.\n Press Enter to overwrite \\(or type c to cancel\\) > $"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("Trial01.txt", "old\r\n");
    // The block runs in a child process, so the exit ends only that process and the test can go on
    // to look at the file.
    EXPECT_EXIT(
        {
          SteppingClock clock({12, 0, 0, 0});
          Console console = DyingConsole(c.typed);
          ProtectedFiles protectedFiles;
          TextWriter writer;
          std::string openWord;
          OpenSplitDestination(console, dir.Path("Trial01.txt"), c.option, protectedFiles, writer,
                               openWord);
        },
        testing::ExitedWithCode(c.status),
        "^\n " + LiteralPattern(dir.Path("Trial01.txt")) + c.output);
    // The old text survives only if the file is not truncated before the question is answered.
    EXPECT_EQ(dir.Read("Trial01.txt"), "old\r\n");
  }
}

TEST(OpenDestinationDeathTest, ACancelPausesOneAndAHalfSecondsBeforeTheProgramEnds) {
  // The exit handler prints the hundredths of a second that passed on the stepping clock, 150 for
  // the pause. If AskCancel returned, _Exit would give status 2 and skip the handler, so both the
  // status and the output would fail to match.
  EXPECT_EXIT(
      {
        SteppingClock clock({12, 0, 0, 0});
        std::atexit([] { std::fprintf(stderr, "%ld\n", SteppingClock::HundredthsRead()); });
        Console console = DyingConsole("c\n");
        AskCancel(console);
        std::_Exit(2);
      },
      testing::ExitedWithCode(0), "^\n Run cancelled\n150\n$");
}

TEST(OpenDestination, ADestinationThatCannotBeOpenedIsReportedBySplitOnly) {
  TempDir dir;
  std::string path = dir.Path("missing/Trial01.txt");
  {
    Console console = ScriptedConsole("");
    ProtectedFiles protectedFiles;
    TextWriter writer;
    std::string openWord;
    // The file does not exist, so despite the warning option no question is asked and the error is
    // the only output.
    EXPECT_FALSE(
        OpenSplitDestination(console, path, kOverwriteWarn, protectedFiles, writer, openWord));
    EXPECT_EQ(console.output, "\n A write error (" + std::to_string(kMissingDirectoryError) +
                                  ") ocurred while opening " + path + "\n");
  }
  // Combine and Custom Split leave the report to their caller.
  Console console = ScriptedConsole("");
  ProtectedFiles protectedFiles;
  TextWriter writer;
  std::string openWord;
  // The same path fails in the same way, but silently: the false result is all the caller gets to
  // build its report on.
  EXPECT_FALSE(
      OpenPieceDestination(console, path, kOverwriteWarn, protectedFiles, writer, openWord));
  EXPECT_EQ(console.output, "");
}

TEST(CloseDestination, ReportsAFileThatDidNotTakeItsData) {
  TempDir dir;
  std::string path = dir.Path("full.txt");
  FaultyFiles faults;
  // The file takes two bytes and then reports a full disk, so the open succeeds and only "ga" of
  // "game" gets through.
  faults.Fail(path, {.writeAfter = 2});
  Console console = ScriptedConsole("");
  ProtectedFiles protectedFiles;
  TextWriter writer;
  std::string openWord;
  ASSERT_TRUE(
      OpenCombineDestination(console, path, kOverwriteWarn, protectedFiles, writer, openWord));
  WriteText(writer, "game");
  // WriteText returned nothing to check here; the failure shows in the result of the close, which
  // callers must therefore not ignore.
  EXPECT_FALSE(CloseDestination(console, writer, path));
  EXPECT_EQ(console.output, "\n A write error (" + std::to_string(kDiskFullError) +
                                ") occurred while writing " + path + "; the file is incomplete\n");
  // The incomplete file is left in place, not erased.
  EXPECT_EQ(dir.Read("full.txt"), "ga");
}

}  // namespace
