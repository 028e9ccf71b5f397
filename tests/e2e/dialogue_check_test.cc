// The dialogue fuzzer's checks, tried on stand-in programs (shell scripts)
// that keep or break one promise each: every kind of failure is caught, and
// a run that keeps its promises is not taken for one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "dialogue_fuzz/case.h"
#include "dialogue_fuzz/check.h"
#include "support/harness.h"

namespace {

// The accepted settings screen of a Split run of `source` with `option` and `games`,
// then " Beginning...", as printf arguments.
std::string Screen(const std::string& option, const std::string& games = "2",
                   const std::string& source = "games.pgn") {
  // The shell gets this text between single quotes, where line breaks pass unchanged, and '%s'
  // makes printf copy it without reading backslashes or percent signs. The last line break ends
  // the command, so a row can append more shell commands directly behind it.
  const std::string b = "                ";
  return "printf '%s' '\n" + b + "Action         1 : Split\n" + b + "Source file    2 : " + source +
         "\n" + b + "Output option  3 : " + option + "\n" + b + "Games per file 4 : " + games +
         "\n\n" + b + "Destination    5 : Trial01.txt\n" + b +
         "Destination    6 : (as required)\n\n         Change item number? > \n Beginning...\n'\n";
}

// Shows games.pgn as the source, Trial01.txt as the first destination and 2 games per file.
// Whatever a row appends to it happens after the run was announced; a row without a screen changes
// files before any run.
const std::string kWarn = Screen("Overwrite (warn)");

struct Row {
  const char* what;
  std::string script;
  std::string kind;  // "" when every promise is kept
};

// The checks' setup for a stand-in program in `base` that runs `script`
// (shell commands) with `timeLimit` seconds a run.
CheckSetup StandIn(const TempDir& base, const std::string& script, double timeLimit) {
  // A check started as root may run the program as another user, who needs to enter this directory
  // to reach the script.
  EXPECT_EQ(chmod(base.path.c_str(), 0755), 0);
  CheckSetup setup;
  setup.binary = base.Path("program");
  // The unnamed stream closes at the end of this statement, so the script is complete on disk
  // before it is made executable and run.
  std::ofstream(setup.binary) << "#!/bin/sh\n" << script;
  EXPECT_EQ(chmod(setup.binary.c_str(), 0755), 0);
  setup.base = base.path;
  setup.timeLimit = timeLimit;
  return setup;
}

TEST(DialogueCheck, CatchesEachBrokenPromiseAndPassesAKeptOne) {
  // Rows often come in pairs that differ in one point, so that a check which is too strict fails
  // as surely as one that is too lax. With 2 games per file, batches of 2 and then 1 pass, because
  // the last may be short; 1 and then 2 fail, and so does a single batch of 3. Statuses 1 and 231
  // are accepted, 3 is not.
  const std::vector<Row> rows = {
      {"a run that writes a new file", kWarn + "printf x > d/new.pgn\n", ""},
      {"a refused run", "printf 'no run'\nexit 1\n", ""},
      {"the message window's status", "exit 231\n", ""},
      {"another status", "exit 3\n", "status"},
      {"no end", "sleep 5\n", "hang"},
      {"an abort", "kill -ABRT $$\n", "abort"},
      {"a closed pipe", "kill -PIPE $$\n", "sigpipe"},
      {"a sanitizer report", "echo '==1==ERROR: AddressSanitizer: heap-buffer-overflow' >&2\n",
       "sanitizer"},
      {"a change before any run", "printf x >> Trial01.txt\n", "changed-without-run"},
      {"a file made before any run", "printf x > d/new.pgn\n", "changed-without-run"},
      {"the settings file saved before any run", "printf x > Parvex.INI\n", "changed-without-run"},
      {"the settings file saved for the run", kWarn + "printf x > Parvex.INI\n", ""},
      {"the settings file saved, and then a source",
       Screen("Overwrite (warn)", "2", "Parvex.INI") + "printf x > Parvex.INI\n", ""},
      {"a changed source", kWarn + "printf x >> games.pgn\n", "source-changed"},
      {"a source changed through a link", kWarn + "printf x >> link.pgn\n", "source-changed"},
      {"an existing file overwritten unasked", kWarn + "printf x > Trial01.txt\n", "unasked"},
      {"an existing file overwritten after the question",
       kWarn +
           "printf '\\n Trial01.txt exists.\\n Press Enter to overwrite (or type c to cancel) > '\n"
           "printf x > Trial01.txt\n",
       ""},
      {"the question names another file",
       kWarn + "printf '\\n Trial02.txt exists.\\n Press Enter to overwrite > '\n"
               "printf x > Trial01.txt\n",
       "unasked"},
      {"overwriting without a warning",
       Screen("Overwrite (no warning)") + "printf x > Trial01.txt\n", ""},
      {"appending that loses the old text",
       Screen("Append (no warning)") + "printf x > Trial01.txt\n", "append-lost"},
      {"appending", Screen("Append (no warning)") + "printf x >> Trial01.txt\n", ""},
      {"an existing file removed", kWarn + "rm Trial01.txt\n", "removed"},
      {"games per file the screen never accepts", Screen("Overwrite (warn)", "0"),
       "games-per-file"},
      {"more games than the screen showed",
       kWarn + "printf ' Completed writing 3 games to Trial01.txt\\n'\n", "games-per-file"},
      {"a short batch before the last",
       kWarn + "printf ' Completed writing 1 games to a\\n Completed writing 2 games to b\\n'\n",
       "games-per-file"},
      {"full batches, then the rest",
       kWarn + "printf ' Completed writing 2 games to a\\n Completed writing 1 games to b\\n'\n",
       ""},
      {"a file outside the working directory", kWarn + "printf x > ../stray\n", "outside"},
      {"a file outside that the dialogue named",
       kWarn + "printf ' to ../stray\\n'\nprintf x > ../stray\n", ""},
  };
  for (const Row& row : rows) {
    // A fresh directory for each row keeps a changed file, or the "stray" written beside the
    // working directory, from reaching the next row.
    TempDir base;
    DialogueCase c;
    // The entries are what the scripts act on: `d` takes new files, games.pgn is the source the
    // screen names, and Trial01.txt is a destination that exists already. Writing to link.pgn
    // changes games.pgn while the link itself stays as it was.
    c.entries = {{CaseEntry::kDirectory, "d", "", 0755},
                 {CaseEntry::kFile, "games.pgn", "1. e4 *\r\n", 0644},
                 {CaseEntry::kFile, "Trial01.txt", "old\r\n", 0644},
                 {CaseEntry::kLink, "link.pgn", "games.pgn", 0}};
    c.settingsPath = "Parvex.INI";
    c.settings = "settings\r\n";
    // Half a second cuts off the row that sleeps for 5, which must come out as "hang"; the other
    // scripts have no wait in them.
    CaseOutcome outcome = RunCase(c, StandIn(base, row.script, 0.5));
    EXPECT_EQ(outcome.verdict.kind, row.kind) << row.what << "\n" << outcome.verdict.detail;
  }
}

// A clone in a directory that other users cannot enter (a 0700 home, or
// mktemp -d): started as root, the check must not run the program as a user
// who cannot reach it or the scratch directories.
TEST(DialogueCheck, RunsWhereOtherUsersCannotReachTheProgramOrTheScratch) {
  // Each round closes off one thing: first the program lies in the 0700 directory and the scratch
  // directories in the open one, then the reverse.
  for (bool privateProgram : {true, false}) {
    TempDir base;
    const std::string place = base.Path("place");
    ASSERT_TRUE(MakeDirectory(place));
    ASSERT_EQ(chmod(place.c_str(), 0700), 0);
    // With the outer directory open and the program itself 0755, `place` is the only barrier in
    // either round.
    ASSERT_EQ(chmod(base.path.c_str(), 0755), 0);
    const std::string program = privateProgram ? place + "/program" : base.Path("program");
    std::ofstream(program) << "#!/bin/sh\nprintf 'no run'\nexit 1\n";
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    DialogueCase c;
    c.entries = {{CaseEntry::kFile, "games.pgn", "1. e4 *\r\n", 0644}};
    // StandIn would not do here, as it puts the program and the scratch directories in one
    // directory and opens that to everyone.
    CheckSetup setup;
    setup.binary = program;
    setup.base = privateProgram ? base.path : place;
    CaseOutcome outcome = RunCase(c, setup);
    EXPECT_EQ(outcome.verdict.kind, "") << privateProgram << "\n" << outcome.verdict.detail;
    // An empty verdict alone does not prove that the script ran; its own text in the output does.
    EXPECT_EQ(outcome.run.output, "no run");
  }
}

TEST(DialogueCheck, ASourceOfCombineIsProtectedWhereverItStandsInTheList) {
  const std::string b = "                ";
  TempDir base;
  // One program serves all three cases, because it appends to whichever file its first argument
  // names. The screen lists sources under a one-digit and a two-digit item number, one of them in
  // a subdirectory, followed by an item without a name.
  const CheckSetup setup = StandIn(
      base,
      "printf '%s' '\n" + b + "Action         1 : Combine\n" + b +
          "Destination    2 : Trial.txt\n" + b + "Output option  3 : Overwrite (no warning)\n\n" +
          b + "Source file    4 : a.txt\n" + b + "Source file   10 : d/b.txt\n" + b +
          "Source file   11 : \n\n Beginning...\n'\nprintf x >> \"$1\"\n",
      CheckSetup{}.timeLimit);
  // a.txt is item 4 and d/b.txt item 10, so a change to either is a changed source. c.txt is not
  // on the screen, and with "Overwrite (no warning)" its change needs no question.
  for (const char* changed : {"a.txt", "d/b.txt", "c.txt"}) {
    DialogueCase c;
    c.args = {changed};
    c.entries = {{CaseEntry::kDirectory, "d", "", 0755},
                 {CaseEntry::kFile, "a.txt", "a\n", 0644},
                 {CaseEntry::kFile, "d/b.txt", "b\n", 0644},
                 {CaseEntry::kFile, "c.txt", "c\n", 0644}};
    CaseOutcome outcome = RunCase(c, setup);
    EXPECT_EQ(outcome.verdict.kind, std::string(changed) == "c.txt" ? "" : "source-changed")
        << changed << "\n"
        << outcome.verdict.detail;
  }
}

TEST(DialogueCheck, ARunKilledOnPurposeMustHaveShownWhatItDid) {
  // Each script sleeps for 5 seconds so that it is still running when the kill comes. A bare sleep
  // is a "hang" in the first test but no failure here, and saving Parvex.INI without a screen is
  // accepted too; a changed Trial01.txt still needs a screen before it.
  const std::vector<Row> rows = {
      {"killed while it waits", "sleep 5\n", ""},
      {"killed after saving the settings", "printf x > Parvex.INI\nsleep 5\n", ""},
      {"killed after a change it had not shown", "printf x >> Trial01.txt\nsleep 5\n",
       "changed-without-run"},
      {"killed after showing the run", kWarn + "printf x > d/new.pgn\nsleep 5\n", ""},
  };
  for (const Row& row : rows) {
    TempDir base;
    DialogueCase c;
    c.entries = {{CaseEntry::kDirectory, "d", "", 0755},
                 {CaseEntry::kFile, "Trial01.txt", "old\r\n", 0644}};
    // The kill at 0.3 seconds comes well before the limit of 3, so the time limit plays no part.
    // The script's writes have to be done by then.
    c.killAfter = 0.3;
    CaseOutcome outcome = RunCase(c, StandIn(base, row.script, 3));
    // Had the script ended by itself, the verdict would say nothing about killed runs.
    EXPECT_TRUE(outcome.run.killed) << row.what;
    EXPECT_EQ(outcome.verdict.kind, row.kind) << row.what << "\n" << outcome.verdict.detail;
  }
}

}  // namespace
