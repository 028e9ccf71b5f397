// Names in any script through the real binary: the underwrite editor and the
// derived names count characters, no name is cut inside a character, control
// characters in names never reach the terminal, a source is looked for by
// exactly its name, and a leading "./" or "../" keeps derived names beside
// the names before them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "support/harness.h"

namespace {

// Games 1 to n, one line each.
std::string Games(int n) {
  std::string games;
  for (int i = 1; i <= n; ++i) games += "[Event \"g" + std::to_string(i) + "\"]\r\n1. e4 1-0\r\n";
  return games;
}
// What a destination holds after a run of one game per file.
std::string OneGame(int i) {
  return "\r\n[Event \"g" + std::to_string(i) + "\"]\r\n1. e4 1-0\r\n\r\n";
}

Settings LoadFrom(const TempDir& dir, const std::string& name) {
  Settings settings;
  Console console = ScriptedConsole("");
  EXPECT_TRUE(LoadSettings(console, dir.Path(name), settings)) << name;
  return settings;
}

std::string Letters(const std::string& letter, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += letter;
  return text;
}

TEST(Names, EditedAndDerivedNamesCountCharacters) {
  // "UP/" stands for "../" and the name of the test's own directory: a way
  // up and back down into it.
  struct Case {
    const char* what;
    std::string directory;                  // of the parameter, which names games.pgn
    std::string typed;                      // after "4 1", before the Enter that runs
    std::vector<std::string> destinations;  // as written, one game each
  } cases[] = {
      {"a letter of two bytes replaced by one of one byte, and three letters typed over three",
       "d/",
       "5\n  Жук\n\n6 d/Müller01.txt\n   u\n\n",
       {"d/Жукal01.txt", "d/Muller01.txt", "d/Muller02.txt"}},
      {"the tail of a derived name keeps four characters",
       "d/",
       "5 d/ab1.тхт\n\n6 *\n",
       {"d/ab1.тхт", "d/ab2.тхт", "d/ab3.тхт"}},
      {"the extension rule counts characters",
       "d/",
       "5\n  ab.тхт\n\n",
       {"d/ab.тхт", "d/Trial02.txt", "d/Trial03.txt"}},
      {"a leading ./ keeps its place before derived names",
       "./",
       "",
       {"./Trial01.txt", "./Trial02.txt", "./Trial03.txt"}},
      {"so does a leading ../", "UP/", "", {"UP/Trial01.txt", "UP/Trial02.txt", "UP/Trial03.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string up = "../" + dir.path.substr(dir.path.find_last_of("/\\") + 1) + "/";
    auto shown = [&](const std::string& name) {
      return name.compare(0, 3, "UP/") == 0 ? up + name.substr(3) : name;
    };
    // Where a shown name lies within the test's directory.
    auto inside = [&](const std::string& name) {
      if (name.compare(0, 3, "UP/") == 0) return name.substr(3);
      if (name.compare(0, 2, "./") == 0) return name.substr(2);
      return name;
    };
    ASSERT_TRUE(MakeDirectory(dir.Path("d")));
    dir.Write(inside(c.directory) + "games.pgn", Games(3));
    RunResult run = RunParvex(dir, {shown(c.directory) + "games.pgn"}, "4 1\n" + c.typed + "\n\n");
    EXPECT_EQ(run.status, 0) << run.output;
    std::string report;
    for (const std::string& name : c.destinations)
      report += " Completed writing 1 games to " + shown(name) + "\n";
    EXPECT_NE(run.output.find(report + "\n Total games written: 3\n"), std::string::npos)
        << run.output;
    for (size_t i = 0; i < c.destinations.size(); ++i)
      EXPECT_EQ(dir.Read(inside(c.destinations[i])), OneGame(static_cast<int>(i) + 1))
          << c.destinations[i];
    // Stored as typed.
    Settings saved = LoadFrom(dir, inside(c.directory) + "Parvex.INI");
    EXPECT_EQ(View(saved.splitDestinations[0]), shown(c.destinations[0]));
  }
}

TEST(Names, NoNameIsCutInsideACharacter) {
  TempDir dir;
  ASSERT_TRUE(MakeDirectory(dir.Path("games")));
  ASSERT_TRUE(MakeDirectory(dir.Path("d")));
  // Typed: "games/", 29 letters of two bytes and ".pgn", 68 bytes. The name
  // holds 63: the 28 letters that end at byte 62 stay, the next does not fit.
  const std::string kept = "games/" + Letters("Ж", 28);
  dir.Write(kept, Games(1));
  RunResult run = RunParvex(dir, {}, "1 2\n2\ngames/" + Letters("Ж", 29) + ".pgn\n\nq\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find(" Source file > " + kept + " (press Enter if ok)\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Source file    2 : " + kept + "\n"), std::string::npos);

  // A stored entry of 62 bytes gets the parameter's "d/" in front: the last
  // letter no longer fits and is left out whole.
  Settings settings;
  SetDefaultSettings(settings);
  Assign(settings.splitDestinations[0], "ab" + Letters("Ж", 30));
  SaveSettings(dir.Path("d/Parvex.INI"), settings);
  dir.Write("d/games.pgn", Games(1));
  run = RunParvex(dir, {"d/games.pgn"}, "q\n");
  EXPECT_NE(run.output.find(" : d/ab" + Letters("Ж", 29) + "\n"), std::string::npos) << run.output;
}

// A name that holds ESC, BEL, CR, LF, NUL, DEL, U+0085 and a lone 0x9B, as a
// crafted settings file may bring it, and how the console shows it.
const std::string kHostile = std::string("x\x1b]2;t\x07\r\n\0\x7f\xC2\x85\x9B", 14) + "1m.pgn";
const std::string kShown = "x?]2;t???????1m.pgn";

// True when the text holds a byte that makes a terminal act: anything below
// 32 but the line end and the bell, DEL, U+0080 to U+009F, a lone 0x9B.
bool ReachesTheTerminalRaw(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 32 && c != '\n' && c != '\a') || c == 127 || c == 0x9B) return true;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
      return true;
  }
  return false;
}

TEST(Names, ControlCharactersInANameAreShownAsQuestionMarks) {
  struct Case {
    const char* what;
    std::string typed;
    std::vector<std::string> shownLines;  // lines of the transcript, in order
    bool saved;                           // the run was accepted and saved the settings
  } cases[] = {
      {"on the screen, in the editor and in the question of the source check",
       "5\n\nn\nn\n",
       {"Source file    5 : " + kShown, " Source file > " + kShown,
        " File " + kShown + " could not be found. Try again? y/n > "},
       false},
      {"in the error line of the run",
       "\n\n",
       {"Source file    5 : " + kShown, " Could not open " + kShown},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("a.pgn", Games(1));
    Settings settings;
    SetDefaultSettings(settings);
    Assign(settings.combineDestination, "all.txt");
    Assign(settings.combineSources[0], "a.pgn");
    Assign(settings.combineSources[1], kHostile);
    SaveSettings(dir.Path("Parvex.INI"), settings);
    const std::string stored = dir.Read("Parvex.INI");
    RunResult run = RunParvex(dir, {}, c.typed);
    EXPECT_FALSE(ReachesTheTerminalRaw(run.output)) << run.output;
    size_t at = 0;
    for (const std::string& line : c.shownLines) {
      at = run.output.find(line, at);
      EXPECT_NE(at, std::string::npos) << line << "\n" << run.output;
    }
    // The name itself is kept as it is.
    EXPECT_EQ(View(LoadFrom(dir, "Parvex.INI").combineSources[1]), kHostile);
    if (!c.saved) {
      EXPECT_EQ(dir.Read("Parvex.INI"), stored);
    }
  }
}

// Names saved in an older, one-byte encoding (an answers file of an editor
// that writes the ANSI code page): on Windows each byte that is no UTF-8
// character is read in that code page, so two names that differ there name
// two files, spelt as typed, also behind a folder whose name is UTF-8. The
// bytes 0xFC and 0xF6 are "ü" and "ö" in the code pages of Western and
// Central Europe (1250, 1252, 1254, 1257; wine's is 1252). POSIX names are
// their bytes.
TEST(Names, ANameNotInUtf8NamesTheFileItSpells) {
  for (const std::string folder : {"", "d\xC3\xBCr/"}) {
    SCOPED_TRACE(folder);
    TempDir dir;
    dir.Write("games.pgn", Games(2));
    if (!folder.empty()) {
      ASSERT_TRUE(MakeDirectory(dir.Path(folder)));
    }
    Settings settings;
    SetDefaultSettings(settings);
    settings.action = kSplit;
    settings.gamesPerFile = 1;
    Assign(settings.splitSource, "games.pgn");
    Assign(settings.splitDestinations[0], folder + "A\xFC.pgn");
    Assign(settings.splitDestinations[1], folder + "A\xF6.pgn");
    for (int i = 2; i < kListEntries; ++i) Assign(settings.splitDestinations[i], "");
    CompactSettings(settings);
    SaveSettings(dir.Path("Parvex.INI"), settings);
    RunResult run = RunParvex(dir, {}, "\n\n");
    EXPECT_EQ(run.output.find("written earlier"), std::string::npos) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(dir.Read(folder + (kWindows ? "A\xC3\xBC.pgn" : "A\xFC.pgn")), OneGame(1));
    EXPECT_EQ(dir.Read(folder + (kWindows ? "A\xC3\xB6.pgn" : "A\xF6.pgn")), OneGame(2));
  }
}

TEST(Names, ASourceIsFoundOnlyByItsOwnName) {
  TempDir dir;
  ASSERT_TRUE(MakeDirectory(dir.Path("games")));
  dir.Write("games/Capablanca.pgn", Games(1));
  // The pattern matches Capablanca.pgn, but no run could open the name.
  RunResult run = RunParvex(dir, {}, "1 2\n2 games/C*.pgn\n\nn\ny\nq\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find(" Source file > games/C*.pgn\n             > \n"
                            " File games/C*.pgn could not be found. Try again? y/n > \n"
                            " Exclude this file? y/n > "),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Source file    2 : Trial.txt\n"), std::string::npos);
  // Its own name is found.
  run = RunParvex(dir, {}, "1 2\n2 games/Capablanca.pgn\n\nq\n");
  EXPECT_NE(run.output.find("Source file    2 : games/Capablanca.pgn\n"), std::string::npos)
      << run.output;
}

TEST(Names, QuotesAroundATypedNameAreDroppedOnWindows) {
  TempDir dir;
  dir.Write("Trial.txt", Games(2));
  // In the editor and as item data; on POSIX a quote is part of a name.
  RunResult run = RunParvex(dir, {}, "1 2\n4 1\n5\n\"New01.txt\"\n\n6 \"Other.txt\"\n\n\n\n");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> written =
      kWindows ? std::vector<std::string>{"New01.txt", "Other.txt"}
               : std::vector<std::string>{"\"New01.txt\"", "\"Other.txt\""};
  for (size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ(dir.Read(written[i]), OneGame(static_cast<int>(i) + 1)) << written[i];
    EXPECT_NE(run.output.find(" Completed writing 1 games to " + written[i] + "\n"),
              std::string::npos)
        << run.output;
  }
}

}  // namespace

// The system reads a name only up to a NUL: a name that holds one, from a
// crafted settings file, names no file, not the file its first part names.
TEST(Names, ANameWithANulOpensNoOtherFile) {
  TempDir dir;
  dir.Write("a.pgn", Games(1));
  dir.Write("keep.pgn", "kept\n");
  Settings settings;
  SetDefaultSettings(settings);
  settings.outputOption = 0;  // overwrite, no warning
  Assign(settings.combineDestination, std::string("keep.pgn\0.txt", 13));
  Assign(settings.combineSources[0], std::string("a.pgn\0x", 7));
  SaveSettings(dir.Path("Parvex.INI"), settings);
  RunResult run = RunParvex(dir, {}, "\n\n");
  EXPECT_EQ(dir.Read("keep.pgn"), "kept\n");
  EXPECT_EQ(run.output.find(" lines written to keep.pgn?.txt"), std::string::npos) << run.output;
  EXPECT_EQ(run.status, 1) << run.output;

  // Split's source, and its destinations.
  Assign(settings.combineDestination, "all.txt");
  settings.action = 1;
  Assign(settings.splitSource, std::string("a.pgn\0x", 7));
  SaveSettings(dir.Path("Parvex.INI"), settings);
  run = RunParvex(dir, {}, "\n\n");
  EXPECT_NE(run.output.find("Terminating Error: could not open a.pgn?x\n"), std::string::npos)
      << run.output;
  Assign(settings.splitSource, "a.pgn");
  Assign(settings.splitDestinations[0], std::string("keep.pgn\0.txt", 13));
  SaveSettings(dir.Path("Parvex.INI"), settings);
  run = RunParvex(dir, {}, "\n\n");
  EXPECT_EQ(dir.Read("keep.pgn"), "kept\n");
  EXPECT_EQ(run.output.find(" games to keep.pgn?.txt"), std::string::npos) << run.output;
}
