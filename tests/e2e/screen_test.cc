// Whole sessions on the settings screen through the real binary: every item
// of every action, the underwrite editor, the entry checks and validation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace {

// Each test scripts everything typed in one session, runs the program in a temporary directory and
// compares its console output with a transcript put together from the helpers below. The screen
// builders give one whole screen with the item prompt, Editor gives one stay in the underwrite
// editor, and the other strings are questions and messages. The pieces are appended in the order
// the program prints them. Input is not echoed, so the text after a prompt follows it directly.
// When a test goes on to start the action, only the beginning of the output is compared.
const std::string kB(16, ' ');

std::string Item(const std::string& label, const std::string& value) {
  return kB + label + value + "\n";
}

// Pads the label to 14 columns and right-aligns the number in two, so that the colons stay in
// line: "Source file" with 4 gives "Source file    4 : ", with 10 "Source file   10 : ". A label
// longer than 14 characters would be cut.
std::string Numbered(std::string label, int n) {
  label.resize(14, ' ');
  return label + (n < 10 ? " " : "") + std::to_string(n) + " : ";
}

// Sources are numbered by their place in the list from item 4, whatever item number they were
// typed under.
std::string CombineScreen(const std::string& destination, const std::string& option,
                          const std::vector<std::string>& sources) {
  std::string s = "\n" + Item("Action         1 : ", "Combine") +
                  Item("Destination    2 : ", destination) + Item("Output option  3 : ", option) +
                  "\n";
  int n = 4;
  for (const std::string& source : sources) s += Item(Numbered("Source file", n++), source);
  // After the loop n is already the number of the next free entry, so two sources are followed by
  // an empty item 6. Ten sources fill items 4 to 13 and leave no empty entry to draw.
  if (sources.size() < 10) s += Item(Numbered("Source file", n), "");
  return s + kItemPrompt;
}

// `fourth` is the whole item 4 line after the indent, as "Games per file 4 : 200".
std::string SplitScreen(const std::string& action, const std::string& source,
                        const std::string& option, const std::string& fourth,
                        const std::vector<std::string>& destinations) {
  std::string s = "\n" + Item("Action         1 : ", action) + Item("Source file    2 : ", source) +
                  Item("Output option  3 : ", option) + kB + fourth + "\n\n";
  int n = 5;
  // A "+" takes a number like a named entry. The caller decides where it stands, or whether it
  // appears, because it can lie before a named entry: {"one.pgn", "two.pgn", "+", "ten.pgn"} is
  // drawn as items 5 to 8.
  for (const std::string& d : destinations)
    s += Item(Numbered("Destination", n++), d == "+" ? "(as required)" : d);
  return s + kItemPrompt;
}

const std::vector<std::string> kDefaultSources = {"Trial01.txt", "Trial02.txt"};
const std::vector<std::string> kDefaultDestinations = {"Trial01.txt", "Trial02.txt", "+"};
// Must stay below kB and kDefaultSources: objects at namespace scope in one file are initialized
// in order of definition, and CombineScreen reads both while this one is being built.
const std::string kDefaultCombine = CombineScreen("Trial.txt", "Overwrite (warn)", kDefaultSources);

std::string DefaultSplit(const std::string& action = "Split") {
  return SplitScreen(action, "Trial.txt", "Overwrite (warn)", "Games per file 4 : 200",
                     kDefaultDestinations);
}

// The underwrite editor showing each text in turn, each pass waiting for its answer.
std::string Editor(const std::string& label, const std::vector<std::string>& texts) {
  // One text stands for one pass, and the result ends at the last pass's open prompt. A script
  // therefore needs as many answer lines as there are texts, the last one usually empty to accept.
  // Reopening the editor after a failed check needs a new call, since the heading appears again
  // and the passes count from 1.
  std::string s = "\n Underwrite with changes or press Enter to accept.\n";
  int pass = 0;
  for (const std::string& text : texts) {
    ++pass;
    // The hints depend on the pass number alone, not on what was typed. Five texts bring the
    // asterisk hint before the third and fifth, and the restore hint before the fifth only.
    if (pass == 3 || pass == 5 || pass == 7)
      s += "\n (use asterisks (*) to blank-out, delete, collapse, and shorten)\n";
    if (pass == 5 || pass == 7)
      s += " (fill the entire field with spaces to restore the original text)\n";
    s += "\n " + label + " > " + text + (pass > 1 ? " (press Enter if ok)" : "") + "\n";
    // Blanks as wide as the label put the answer exactly under the shown text, so that each typed
    // character lies below the one it replaces.
    s += " " + std::string(label.size(), ' ') + " > ";
  }
  return s;
}

// Expected once in a session, before the first edit of a numbered list entry: item 4 and up in
// Combine, 5 and up in the splits. Editing item 2 does not bring it up, and later list edits go
// without it.
const std::string kHint = "\n     ( to delete an entry, enter a single asterisk <*> )\n";
// Appears when item 1 is typed alone. With the choice on the same line, as in "1 2", the new
// screen follows at once. Item 3 and its menu work the same way.
const std::string kActionMenu = "\n   1 Combine\n   2 Split\n   3 Custom Split\n > ";
const std::string kOutputMenu =
    "\n Output handling...\n\n   1 Overwrite (no warning)\n   2 Overwrite (warn)\n"
    "   3 Append (no warning)\n   4 Append (warn)\n > ";
// Follows a "no" to trying again. Yes drops the name and returns to the screen; another no ends
// the program.
const std::string kExclude = "\n Exclude this file? y/n > ";

// The answer to a source that fails its check; a destination that fails gets BadPath instead. Both
// leave the question open for the next typed line.
std::string NotFound(const std::string& name) {
  return "\n File " + name + " could not be found. Try again? y/n > ";
}
std::string BadPath(const std::string& name) {
  return "\n File " + name + " has bad path. Try again? y/n > ";
}
// Begins with the bell character. It asks nothing: the name is kept and the next screen follows.
std::string Warning(const std::string& name) {
  return "\a\n Warning: file " + name + " already exists\n";
}

TEST(SettingsScreen, ChangesEveryCombineItem) {
  TempDir dir;
  // The sources must exist, or the not-found question would take the next lines of the script as
  // its answers.
  for (const char* name : {"a.pgn", "b.pgn", "c.pgn"}) dir.Write(name, "x\n");
  RunResult run = RunParvex(dir, {},
                            "2 out.pgn\n\n"
                            "3 4\n"
                            "4 : a.pgn\n\n"
                            "5\nb.pgn\n\n"
                            "13 c.pgn\n\n"
                            "6 *\n"
                            "2 *\n"
                            "1\n3\n"
                            "0\n");
  const std::string appendWarn = "Append (warn)";
  std::string expected = BannerText() + kDefaultCombine;
  expected += Editor("Destination file", {"out.pgn"}) +
              CombineScreen("out.pgn", "Overwrite (warn)", kDefaultSources);
  expected += CombineScreen("out.pgn", appendWarn, kDefaultSources);
  expected += kHint + Editor("Source file", {"a.pgn"}) +
              CombineScreen("out.pgn", appendWarn, {"a.pgn", "Trial02.txt"});
  // Here b.pgn replaces the whole old name, while "ab" typed over the same name in the quitting
  // test leaves the rest standing as abial02.txt.
  expected += Editor("Source file", {"Trial02.txt", "b.pgn"}) +
              CombineScreen("out.pgn", appendWarn, {"a.pgn", "b.pgn"});
  // Entry 10 is drawn right after the last source set.
  expected += Editor("Source file", {"c.pgn"}) +
              CombineScreen("out.pgn", appendWarn, {"a.pgn", "b.pgn", "c.pgn"});
  // The deletion uses the number on the screen: c.pgn was entered as item 13 but is drawn, and
  // removed, as item 6.
  expected += CombineScreen("out.pgn", appendWarn, {"a.pgn", "b.pgn"});
  // An asterisk on the destination brings back the default name rather than leaving the item
  // empty.
  expected += CombineScreen("Trial.txt", appendWarn, {"a.pgn", "b.pgn"});
  // The output option carries over to the other action, while source and destinations are the
  // split's own defaults.
  expected += kActionMenu + SplitScreen("Custom split", "Trial.txt", appendWarn,
                                        "Signal string  4 : <<", kDefaultDestinations);
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"a.pgn", "b.pgn", "c.pgn"}));
}

TEST(SettingsScreen, ChangesEverySplitAndCustomSplitItem) {
  TempDir dir;
  dir.Write("src.pgn", "x\n");
  RunResult run = RunParvex(dir, {},
                            "1\n2\n"
                            "2 src.pgn\n\n"
                            "3\n1\n"
                            "4\n16001\n0100\n"
                            "5 one.pgn\n\n"
                            "6 *\n"
                            "6 : two.pgn\n\n"
                            "1 3\n"
                            "4\n  ab   cd  \n"
                            "14 ten.pgn\n\n"
                            "4 *\n"
                            "0\n");
  const std::string noWarning = "Overwrite (no warning)", games = "Games per file 4 : ";
  std::string expected = BannerText() + kDefaultCombine;
  expected += kActionMenu + DefaultSplit();
  expected +=
      Editor("Source file", {"src.pgn"}) +
      SplitScreen("Split", "src.pgn", "Overwrite (warn)", games + "200", kDefaultDestinations);
  expected +=
      kOutputMenu + SplitScreen("Split", "src.pgn", noWarning, games + "200", kDefaultDestinations);
  // 16001 is refused and the question comes again without a new screen. 0100 is then taken as
  // decimal 100, leading zero and all.
  expected +=
      "\n Maximum games per output file (default is 200) >  number not in range\n"
      "\n Maximum games per output file (default is 200) > " +
      SplitScreen("Split", "src.pgn", noWarning, games + "100", kDefaultDestinations);
  expected +=
      kHint + Editor("Destination", {"one.pgn"}) +
      SplitScreen("Split", "src.pgn", noWarning, games + "100", {"one.pgn", "Trial02.txt", "+"});
  // Deleting entry 6 moves "(as required)" up from item 7 to item 6, which is why the next line of
  // the script names item 6 again.
  expected += SplitScreen("Split", "src.pgn", noWarning, games + "100", {"one.pgn", "+"});
  // Naming the "(as required)" entry moves it one line down.
  expected +=
      Editor("Destination", {"two.pgn"}) +
      SplitScreen("Split", "src.pgn", noWarning, games + "100", {"one.pgn", "two.pgn", "+"});
  const std::vector<std::string> three = {"one.pgn", "two.pgn", "+"};
  expected += SplitScreen("Custom split", "src.pgn", noWarning, "Signal string  4 : <<", three);
  // The typed "  ab   cd  " is stored as "ab cd": outer blanks go and inner runs shrink to one.
  expected +=
      "\n The default signal string (press Enter) is <<\n\n"
      " Each signal string encountered (left-justified) in the Source file begins\n"
      " a new Destination file. (The signal string will be replaced with a blank\n"
      " line in each Destination file.)\n\n"
      " Enter a signal string (1 to 9 characters) > " +
      SplitScreen("Custom split", "src.pgn", noWarning, "Signal string  4 : ab cd", three);
  // Entry 10 named: the "+" before it stays and none follows it.
  expected += Editor("Destination", {"ten.pgn"}) +
              SplitScreen("Custom split", "src.pgn", noWarning, "Signal string  4 : ab cd",
                          {"one.pgn", "two.pgn", "+", "ten.pgn"});
  // For the signal string an asterisk is an ordinary value, not a request to delete or to restore
  // the default.
  expected += SplitScreen("Custom split", "src.pgn", noWarning, "Signal string  4 : *",
                          {"one.pgn", "two.pgn", "+", "ten.pgn"});
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.status, 0);
  // The destination checks leave no probe file behind.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"src.pgn"});
}

TEST(SettingsScreen, RefusesInvalidItemLines) {
  TempDir dir;
  // The first six lines are refused under Combine, whose last item is 13, so 14 is already too
  // high. After "1 2" the last item is 14, and 15 takes its place as the first number beyond the
  // end.
  RunResult run = RunParvex(dir, {}, "00\n5:\n14\nquit\n4 a b\n70000\n1 2\n15\n0\n");
  const std::string invalid = "\n invalid entry\n";
  std::string expected = BannerText() + kDefaultCombine;
  for (int i = 0; i < 6; ++i) expected += invalid + kDefaultCombine;
  expected += DefaultSplit() + invalid + DefaultSplit();
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.status, 0);
}

TEST(SettingsScreen, EditsANameOverSeveralPasses) {
  TempDir dir;
  // x over the first letter; blanks over the whole name restore it; three
  // asterisks cut the front; a longer name replaces the rest; Enter accepts.
  RunResult run = RunParvex(dir, {}, "2\nx\n         \n***\nnew.pgn\n\n0\n");
  // Five texts match five answers. Trial.txt has nine characters, so it takes nine blanks to cover
  // the field and restore it; "***" then removes "Tri" and leaves al.txt.
  std::string expected =
      BannerText() + kDefaultCombine +
      Editor("Destination file", {"Trial.txt", "xrial.txt", "Trial.txt", "al.txt", "new.pgn"}) +
      CombineScreen("new.pgn", "Overwrite (warn)", kDefaultSources);
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.status, 0);
}

TEST(EntryChecks, SourceNotFoundIsEditedAgain) {
  TempDir dir;
  dir.Write("a.pgn", "x\n");
  RunResult run = RunParvex(dir, {}, "4 nothere.pgn\n\ny\na.pgn\n\n0\n");
  // After "y" the editor opens afresh on the rejected name, not on the Trial01.txt that stood
  // there before.
  std::string expected = BannerText() + kDefaultCombine + kHint +
                         Editor("Source file", {"nothere.pgn"}) + NotFound("nothere.pgn") +
                         Editor("Source file", {"nothere.pgn", "a.pgn"}) +
                         CombineScreen("Trial.txt", "Overwrite (warn)", {"a.pgn", "Trial02.txt"});
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.status, 0);
}

TEST(EntryChecks, ExcludedNamesFallBackOrAreDeleted) {
  TempDir dir;
  dir.Write("a.pgn", "x\n");
  RunResult run = RunParvex(dir, {},
                            "2 nodir/x.pgn\n\nn\ny\n"  // excluded: the default name
                            "5 gone.pgn\n\nN\nYes\n"   // excluded: the entry is deleted
                            "1 2\n"
                            "8\n\n\ny\n"  // a new destination left empty
                            "5 a.pgn\n\n"
                            "0\n");
  std::string expected = BannerText() + kDefaultCombine;
  expected += Editor("Destination file", {"nodir/x.pgn"}) + BadPath("nodir/x.pgn") + kExclude +
              kDefaultCombine;
  // An excluded source is removed and the earlier Trial02.txt does not come back. "N" and "Yes"
  // show that answers may be capitals or whole words.
  expected += kHint + Editor("Source file", {"gone.pgn"}) + NotFound("gone.pgn") + kExclude +
              CombineScreen("Trial.txt", "Overwrite (warn)", {"Trial01.txt"});
  expected += DefaultSplit();
  // The script gives two empty lines after "8": the first accepts the empty name, the second
  // answers the question and counts as no.
  expected += Editor("Destination", {""}) +
              "\n Type an * to clear a file name. Try again ? y/n > " + kExclude + DefaultSplit();
  expected += Editor("Destination", {"a.pgn"}) + Warning("a.pgn") +
              SplitScreen("Split", "Trial.txt", "Overwrite (warn)", "Games per file 4 : 200",
                          {"a.pgn", "Trial02.txt", "+"});
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"a.pgn"});
}

TEST(EntryChecks, NamesTheFileTestsCannotTake) {
  TempDir dir;
  // An empty source is simply not added; a name beginning with "*" is one
  // that cannot be found or created, and never ends the program.
  RunResult run = RunParvex(dir, {},
                            "6\n\n"
                            "4 *abc\n\nn\ny\n"
                            "1 2\n"
                            "5 **\n\nn\ny\n"
                            "0\n");
  std::string expected = BannerText() + kDefaultCombine;
  // Unlike an empty destination, an empty source raises no question.
  expected += kHint + Editor("Source file", {""}) + kDefaultCombine;
  expected += Editor("Source file", {"*abc"}) + NotFound("*abc") + kExclude +
              CombineScreen("Trial.txt", "Overwrite (warn)", {"Trial02.txt"});
  expected += DefaultSplit();
  expected += Editor("Destination", {"**"}) + BadPath("**") + kExclude +
              SplitScreen("Split", "Trial.txt", "Overwrite (warn)", "Games per file 4 : 200",
                          {"Trial02.txt", "+"});
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.status, 0);
}

// `typed` follows the two lines that change the output option, and `tail` follows the shared
// prefix. The status is 0 when the user quits and 1 when the input runs out.
struct QuitCase {
  std::string name, typed, tail;
  int status;
};

TEST(EntryChecks, QuittingFromAChecksDiscardsTheChanges) {
  // The output option is changed first so that there is a change to lose. The prefix can end with
  // the hint because every case starts with its first list edit, item 5.
  const std::string prefix = BannerText() + kDefaultCombine + kOutputMenu +
                             CombineScreen("Trial.txt", "Append (warn)", kDefaultSources) + kHint;
  const QuitCase cases[] = {
      {"no to exclude", "5 none.pgn\n\nn\nn\n",
       Editor("Source file", {"none.pgn"}) + NotFound("none.pgn") + kExclude, 0},
      {"q to try again", "5 none.pgn\n\nquit\n",
       Editor("Source file", {"none.pgn"}) + NotFound("none.pgn"), 0},
      {"Q to exclude", "5 none.pgn\n\nn\nQ\n",
       Editor("Source file", {"none.pgn"}) + NotFound("none.pgn") + kExclude, 0},
      // "q" in the editor is the name "Q", tested as any name.
      {"q in the editor", "5\nq\nq\n", Editor("Source file", {"Trial02.txt"}) + NotFound("Q"), 0},
      {"end of input in the editor", "5\nab\n",
       Editor("Source file", {"Trial02.txt", "abial02.txt"}), 1},
      {"end of input at a question", "5 none.pgn\n\n",
       Editor("Source file", {"none.pgn"}) + NotFound("none.pgn"), 1},
  };
  for (const QuitCase& c : cases) {
    TempDir dir;
    RunResult run = RunParvex(dir, {}, "3\n4\n" + c.typed);
    EXPECT_EQ(run.output, prefix + c.tail) << c.name;
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_TRUE(dir.List().empty()) << c.name;  // no settings file written
  }
}

TEST(Validation, RefusesCaseBlindMatchesAndDuplicatesThenAccepts) {
  TempDir dir;
  // Written in capitals so that the typed source passes its existence check even where file names
  // are case-sensitive.
  dir.Write("TRIAL.TXT", "x\n");
  RunResult run = RunParvex(dir, {},
                            "4 TRIAL.TXT\n\n"
                            "\n"  // same as the destination
                            "4 *\n"
                            "1 2\n"
                            "6 trial01.TXT\n\n"
                            "\n"  // two destinations named alike
                            "6 *\n"
                            "\n");
  const std::string same = "\a\n Source and destination files cannot be the same\n";
  std::string expected = BannerText() + kDefaultCombine;
  std::vector<std::string> sources = {"TRIAL.TXT", "Trial02.txt"};
  expected += kHint + Editor("Source file", {"TRIAL.TXT"}) +
              CombineScreen("Trial.txt", "Overwrite (warn)", sources);
  // An empty item line starts the validation. A refusal changes nothing and draws the same screen
  // again, so the script has to remove the offending entry itself.
  expected += same + CombineScreen("Trial.txt", "Overwrite (warn)", sources);
  expected += CombineScreen("Trial.txt", "Overwrite (warn)", {"Trial02.txt"});
  std::vector<std::string> destinations = {"Trial01.txt", "trial01.TXT", "+"};
  expected += SplitScreen("Split", "Trial.txt", "Overwrite (warn)", "Games per file 4 : 200",
                          kDefaultDestinations);
  expected +=
      Editor("Destination", {"trial01.TXT"}) +
      SplitScreen("Split", "Trial.txt", "Overwrite (warn)", "Games per file 4 : 200", destinations);
  expected +=
      "\a\n Duplicated destination files\n" +
      SplitScreen("Split", "Trial.txt", "Overwrite (warn)", "Games per file 4 : 200", destinations);
  expected += SplitScreen("Split", "Trial.txt", "Overwrite (warn)", "Games per file 4 : 200",
                          {"Trial01.txt", "+"});
  expected += "\n Beginning...\n";
  // What the action writes after this is its own business.
  EXPECT_EQ(run.output.substr(0, expected.size()), expected);
}

TEST(Validation, RefusesTwoSpellingsOfOneFile) {
  TempDir dir;
  ASSERT_TRUE(MakeDirectory(dir.Path("games")));
  dir.Write("games/a.pgn", "x\n");
  // Another name for it: a symbolic link, or a hard one where links cannot be made.
  if (!MakeSymbolicLink(Native("games/a.pgn"), dir.Path("link.pgn"))) {
    // A hard link needs both paths as seen from the test's own directory, whereas the symbolic
    // link's relative target is resolved from the directory holding the link.
    ASSERT_TRUE(MakeHardLink(dir.Path("games/a.pgn"), dir.Path("link.pgn")));
  }
  RunResult run = RunParvex(dir, {},
                            "1 2\n"
                            "2 games/a.pgn\n\n"
                            "5 ./games/a.pgn\n\n"
                            "\n"
                            "5 link.pgn\n\n"
                            "\n"
                            "0\n");
  const std::string same = "\a\n Source and destination files cannot be the same\n";
  auto screen = [](const std::string& first) {
    return SplitScreen("Split", "games/a.pgn", "Overwrite (warn)", "Games per file 4 : 200",
                       {first, "Trial02.txt", "+"});
  };
  std::string expected = BannerText() + kDefaultCombine + DefaultSplit();
  expected += Editor("Source file", {"games/a.pgn"}) + screen("Trial01.txt");
  // The existing file only draws a warning on entry; the clash with the source is refused later,
  // at the empty item line.
  expected += kHint + Editor("Destination", {"./games/a.pgn"}) + Warning("./games/a.pgn") +
              screen("./games/a.pgn");
  expected += same + screen("./games/a.pgn");
  expected += Editor("Destination", {"link.pgn"}) + Warning("link.pgn") + screen("link.pgn");
  // The names link.pgn and games/a.pgn have nothing in common, so comparing spellings, even tidied
  // ones, could not find this match.
  expected += same + screen("link.pgn");
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.status, 0);
}

TEST(Validation, AcceptsTheDefaultsAndRunsOnce) {
  TempDir dir;
  RunResult run = RunParvex(dir, {}, "\n\n");
  std::string expected = BannerText() + kDefaultCombine + "\n Beginning...\n";
  // If the program stops early, substr returns the shorter output whole and the comparison fails
  // with the full text shown.
  EXPECT_EQ(run.output.substr(0, expected.size()), expected);
  // The search starts behind the expected beginning, so the prompt of the first screen does not
  // count; a later match would mean the program had gone back to asking for items.
  EXPECT_EQ(run.output.find("Change item number?", expected.size()), std::string::npos);
}

}  // namespace
