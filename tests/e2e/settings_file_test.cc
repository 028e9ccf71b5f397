// "Parvex.INI" across program runs: created, offered again, kept on quitting,
// replaced when of another kind, refused when damaged, placed by the parameter.
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/harness.h"

namespace {

const std::string kB(16, ' ');

// The default record as stored: the markers 3, 5, 6, 7, 8, 12, then the body.
const std::string kRun54 = "\x06\x07\x07\x08\x03";
const std::string kRun52 = "\x06\x07\x07\x0C\x03";
const std::string kDefaultTail =  // from the signal string on
    std::string("\x02<<") + "\x08\x0C\x03" + "\x09Trial.txt" + kRun54 + "\x09Trial.txt" + kRun54 +
    "\x0BTrial01.txt" + kRun52 + "\x0BTrial02.txt" + "\x05\x05" + kRun52 + "\x0BTrial01.txt" +
    kRun52 + "\x0BTrial02.txt" + kRun52 + "\x01+" +
    "\x05\x06\x06\x06\x06\x06\x06\x06\x07\x07\x08\x0C\x03";
const std::string kHead = std::string("\x03\x05\x06\x07\x08\x0C") + "\x04@3.5";
const std::string kDefaultFile = kHead + "\x08\x01\xC8\x03" + kDefaultTail + "\r\n";
// The defaults with the action Split and 300 games per file (bytes 2C 01).
const std::string kSplit300File = kHead + "\x0C\x03\x01\x01\x2C\x01" + kDefaultTail + "\r\n";

const std::string kGame = "[Event \"x\"]\r\n\r\n1. e4 e5 2. Nf3 1-0\r\n";
const std::string kBeginning = "\n Beginning...\n";
const std::string kPause = "\n Press Enter to continue... ";

std::string DefaultCombineScreen() {
  return "\n" + kB + "Action         1 : Combine\n" + kB + "Destination    2 : Trial.txt\n" + kB +
         "Output option  3 : Overwrite (warn)\n\n" + kB + "Source file    4 : Trial01.txt\n" + kB +
         "Source file    5 : Trial02.txt\n" + kB + "Source file    6 : \n";
}

std::string SplitScreen(const std::string& source, const std::string& games,
                        const std::string& prefix) {
  return "\n" + kB + "Action         1 : Split\n" + kB + "Source file    2 : " + source + "\n" +
         kB + "Output option  3 : Overwrite (warn)\n" + kB + "Games per file 4 : " + games +
         "\n\n" + kB + "Destination    5 : " + prefix + "Trial01.txt\n" + kB +
         "Destination    6 : " + prefix + "Trial02.txt\n" + kB +
         "Destination    7 : (as required)\n";
}

// The console output up to and including " Beginning...", where the action's
// own report starts.
std::string UpToBeginning(const std::string& output) {
  size_t at = output.find(kBeginning);
  return at == std::string::npos ? output : output.substr(0, at + kBeginning.size());
}

TEST(SettingsFileRuns, FirstRunCreatesTheFile) {
  TempDir dir;
  dir.Write("Trial01.txt", kGame);
  dir.Write("Trial02.txt", kGame);
  RunResult run = RunParvex(dir, {}, "\n\n");
  EXPECT_EQ(UpToBeginning(run.output),
            BannerText() + DefaultCombineScreen() + kItemPrompt + kBeginning);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("Parvex.INI"), kDefaultFile);
  EXPECT_EQ(dir.Read("Parvex.INI").size(), 138u);
}

TEST(SettingsFileRuns, StoredSettingsAreOfferedAndKept) {
  TempDir dir;
  dir.Write("Parvex.INI", kSplit300File);
  dir.Write("Trial.txt", kGame);
  RunResult quit = RunParvex(dir, {}, "0\n");
  EXPECT_EQ(quit.output, BannerText() + SplitScreen("Trial.txt", "300", "") + kItemPrompt);
  EXPECT_EQ(quit.status, 0);
  EXPECT_EQ(dir.Read("Parvex.INI"), kSplit300File);

  // Accepting the same settings stores the same bytes.
  RunResult run = RunParvex(dir, {}, "\n\n");
  EXPECT_EQ(UpToBeginning(run.output),
            BannerText() + SplitScreen("Trial.txt", "300", "") + kItemPrompt + kBeginning);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("Parvex.INI"), kSplit300File);
}

TEST(SettingsFileRuns, QuittingLeavesTheFileAsItWas) {
  TempDir dir;
  ASSERT_TRUE(MakeDirectory(dir.Path("dir")));
  dir.Write("dir/Parvex.INI", kSplit300File);
  dir.Write("Parvex.INI", kDefaultFile);  // not the one the parameter selects
  // The stored 300 games come from "dir/"; the parameter changes the record,
  // but quitting stores nothing.
  RunResult run = RunParvex(dir, {"dir/big.pgn"}, "0\n");
  EXPECT_EQ(run.output, BannerText() + SplitScreen("dir/big.pgn", "300", "dir/") + kItemPrompt);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("dir/Parvex.INI"), kSplit300File);
  EXPECT_EQ(dir.Read("Parvex.INI"), kDefaultFile);
}

TEST(SettingsFileRuns, ParameterDirectoryHoldsTheFile) {
  TempDir dir;
  ASSERT_TRUE(MakeDirectory(dir.Path("dir")));
  dir.Write("dir/big.pgn", kGame + "\r\n" + kGame);
  RunResult run = RunParvex(dir, {"dir/big.pgn"}, "\n\n");
  EXPECT_EQ(UpToBeginning(run.output),
            BannerText() + SplitScreen("dir/big.pgn", "200", "dir/") + kItemPrompt + kBeginning);
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(dir.Exists("Parvex.INI"));
  ASSERT_TRUE(dir.Exists("dir/Parvex.INI"));

  Console console = ScriptedConsole("");
  Settings stored;
  ASSERT_TRUE(LoadSettings(console, dir.Path("dir/Parvex.INI"), stored));
  EXPECT_EQ(stored.action, kSplit);
  EXPECT_EQ(View(stored.splitSource), "dir/big.pgn");
  EXPECT_EQ(View(stored.combineDestination), "dir/big.pgn");
  EXPECT_EQ(View(stored.combineSources[0]), "dir/Trial01.txt");
  EXPECT_EQ(View(stored.splitDestinations[2]), "+");

  // Moved to the working directory, the file is read at the next start
  // without a parameter.
  dir.Write("Parvex.INI", dir.Read("dir/Parvex.INI"));
  RunResult again = RunParvex(dir, {}, "0\n");
  EXPECT_EQ(again.output, BannerText() + SplitScreen("dir/big.pgn", "200", "dir/") + kItemPrompt);
}

TEST(SettingsFileRuns, FileOfAnotherKindIsReplacedByTheNextRun) {
  TempDir dir;
  dir.Write("Trial01.txt", kGame);
  dir.Write("Trial02.txt", kGame);
  dir.Write("Parvex.INI", "[Parvex]\r\nAction=Split\r\n");
  RunResult run = RunParvex(dir, {}, "\n\n\n");
  EXPECT_EQ(UpToBeginning(run.output), "\a\n defaults will be set (new version)\n" + kPause +
                                           BannerText() + DefaultCombineScreen() + kItemPrompt +
                                           kBeginning);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("Parvex.INI"), kDefaultFile);
}

TEST(SettingsFileRuns, DamagedFileGivesTheDefaults) {
  const std::string message = "\a\n defaults will be set (bad .INI)\n" + kPause;
  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {
      {"a byte removed", kDefaultFile.substr(0, 50) + kDefaultFile.substr(51)},
      {"a byte added", kDefaultFile.substr(0, 50) + "!" + kDefaultFile.substr(50)},
      {"line end missing", kDefaultFile.substr(0, 136)},
      {"too long", kDefaultFile + std::string(1400, 'x')},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("Parvex.INI", c.file);
    RunResult run = RunParvex(dir, {}, "anything\n0\n");
    EXPECT_EQ(run.output, message + BannerText() + DefaultCombineScreen() + kItemPrompt) << c.what;
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(dir.Read("Parvex.INI"), c.file) << c.what;

    // Nobody there to press Enter: the program ends at the pause.
    RunResult gone = RunParvex(dir, {}, "");
    EXPECT_EQ(gone.output, message) << c.what;
    EXPECT_EQ(gone.status, 1) << c.what;
    EXPECT_EQ(dir.Read("Parvex.INI"), c.file) << c.what;
  }
}

TEST(SettingsFileRuns, AnActionOrOutputOptionNoScreenGivesIsReplacedByTheDefault) {
  // The bytes from the action to the games count, between the version and the
  // signal string: three zero bytes of the version (a run of two and one
  // zero marker), the action, the output option, the games count.
  struct Case {
    const char* what;
    std::string fields;
    std::string screen;  // shown, and run, as the defaults in its place
  };
  const Case cases[] = {
      {"action 4", "\x0C\x03\x04\x01\xC8\x03", DefaultCombineScreen()},
      {"action 9", "\x0C\x03\x09\x01\xC8\x03", DefaultCombineScreen()},
      {"action 255", "\x0C\x03\xFF\x01\xC8\x03", DefaultCombineScreen()},
      {"output option 4", "\x08\x04\xC8\x03", DefaultCombineScreen()},
      {"output option 255", "\x08\xFF\xC8\x03", DefaultCombineScreen()},
      // The other fields stay as stored: Split with 300 games per file.
      {"output option 9 with Split", "\x0C\x03\x01\x09\x2C\x01",
       SplitScreen("Trial.txt", "300", "")},
      {"both", "\x0C\x03\x09\x09\xC8\x03", DefaultCombineScreen()},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("Trial01.txt", kGame);
    dir.Write("Trial02.txt", kGame);
    dir.Write("Trial.txt", kGame);  // Split's source
    dir.Write("Parvex.INI", kHead + c.fields + kDefaultTail + "\r\n");
    // Overwrite (warn) asks before Combine writes over Trial.txt: Enter.
    const bool combine = c.screen == DefaultCombineScreen();
    RunResult run = RunParvex(dir, {}, combine ? "\n\n\n" : "\n\n");
    EXPECT_EQ(UpToBeginning(run.output), BannerText() + c.screen + kItemPrompt + kBeginning)
        << c.what;
    EXPECT_EQ(run.status, 0) << c.what;
    if (combine) {
      EXPECT_EQ(dir.Read("Trial.txt"), "\r\n" + kGame + "\r\n" + kGame) << c.what << "\n"
                                                                        << run.output;
      EXPECT_EQ(dir.Read("Parvex.INI"), kDefaultFile) << c.what;
    } else {
      EXPECT_EQ(dir.Read("Trial01.txt"), "\r\n" + kGame + "\r\n") << c.what << "\n" << run.output;
      EXPECT_EQ(dir.Read("Parvex.INI"), kSplit300File) << c.what;
    }
  }
}

// A file that gives fewer bytes than its size says: a kernel attribute file
// reports a size of a page and holds a few bytes.
// POSIX only; the in-process test of the loader makes the short read on both platforms.
TEST(SettingsFileRuns, ShortReadEndsTheProgram) {
  if (kWindows) GTEST_SKIP() << "no such kernel file on Windows";
  const char* attribute = "/sys/devices/system/cpu/online";
  std::ifstream in(attribute, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::error_code error;
  uintmax_t size = std::filesystem::file_size(attribute, error);
  if (error || size <= content.size())
    GTEST_SKIP() << attribute << " does not give fewer bytes than its size";
  TempDir dir;
  ASSERT_TRUE(MakeSymbolicLink(attribute, dir.Path("Parvex.INI")));
  RunResult run = RunParvex(dir, {}, "\n");
  EXPECT_EQ(run.output, "\nTerminating Error: INI logic #7489\nPress Enter to Halt...");
  EXPECT_EQ(run.status, 1);
}

// The settings file is never a file of the run, under any name for it and
// whether or not it exists yet (the save before the run would make it): the
// check before the run refuses it, the screen comes again, and nothing is
// saved, made or opened.
TEST(SettingsFileRuns, IsNeverASourceNorADestination) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool settingsExist;
    std::string typed;  // up to the Enter that asks for the run
    std::string refused;
    std::string role;
  };
  TempDir names;  // only for the absolute paths below: each case has a directory of its own
  const std::vector<Case> cases = {
      {"the parameter ./Parvex.INI", {"./Parvex.INI"}, true, "\n", "./Parvex.INI", "a source"},
      {"the parameter while none exists",
       {"./Parvex.INI"},
       false,
       "\n",
       "./Parvex.INI",
       "a source"},
      {"a link to it as the Split source",
       {},
       true,
       "1 2\n2 link.ini\n\n\n",
       "link.ini",
       "a source"},
      {"a Combine source", {}, true, "4 Parvex.INI\n\n\n", "Parvex.INI", "a source"},
      {"its absolute path as the Combine destination", {}, true, "2 =\n\n\n", "=", "a destination"},
      {"a Split destination while none exists",
       {},
       false,
       "1 2\n5 ./Parvex.INI\n\n\n",
       "./Parvex.INI",
       "a destination"},
      {"a Custom Split destination through a directory while none exists",
       {},
       false,
       "1 3\n6 d/../Parvex.INI\n\n\n",
       "d/../Parvex.INI",
       "a destination"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(MakeDirectory(dir.Path("d")));
    if (c.settingsExist) dir.Write("Parvex.INI", kDefaultFile);
    const bool links = MakeSymbolicLink("Parvex.INI", dir.Path("link.ini"));
    if (!links && c.refused == "link.ini") continue;
    // "=" stands for the settings file's absolute path. Where names are
    // case-blind the parameter is lower-cased, and so shown.
    std::string refused = c.refused == "=" ? dir.Path("Parvex.INI") : c.refused;
    if (kWindows && !c.args.empty())
      for (char& ch : refused) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::string typed = c.typed;
    if (size_t at = typed.find('='); at != std::string::npos) typed.replace(at, 1, refused);
    const std::vector<std::string> before = dir.List();
    RunResult run = RunParvex(dir, c.args, typed + "q\n");
    const std::string refusal =
        "\a\n " + refused + " cannot be " + c.role + ": it is the settings file\n";
    size_t at = run.output.find(refusal);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no refusal in:\n" << run.output;
      continue;
    }
    // The screen the Enter was typed on comes again, and the quit ends the program.
    const std::string shownBefore = run.output.substr(0, at);
    const std::string again = run.output.substr(at + refusal.size());
    EXPECT_EQ(again.substr(0, 18), "\n" + kB + "A");
    EXPECT_GT(shownBefore.size(), again.size());
    EXPECT_EQ(shownBefore.substr(shownBefore.size() - std::min(shownBefore.size(), again.size())),
              again);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.List(), before);
    EXPECT_EQ(dir.Read("Parvex.INI"), c.settingsExist ? kDefaultFile : "");
  }
}

}  // namespace
