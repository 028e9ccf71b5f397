// Item commands that need no file, and the validation before a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "screen/edit_item.h"
#include "screen/validate.h"
#include "support/harness.h"

namespace {

// Only the action is replaced; every other field keeps its default, so tests can count on names
// such as Trial.txt without setting them. The value is not checked here, which lets a test pass an
// action outside the three known ones, such as 7.
Settings Defaults(uint8_t action) {
  Settings s;
  SetDefaultSettings(s);
  s.action = action;
  return s;
}

// Empty entries are dropped from the end only. One between two names stays, so an expected list
// such as {"a", "", "b", "+"} still shows at which position the deletion took place.
std::vector<std::string> Destinations(const Settings& s) {
  std::vector<std::string> list;
  for (const FileName& entry : s.splitDestinations) list.emplace_back(View(entry));
  while (!list.empty() && list.back().empty()) list.pop_back();
  return list;
}

// Runs one item command on `s` with the typed lines; gives what was written.
std::string Command(Settings& s, const std::string& line, const std::string& typed = "",
                    bool* hintPending = nullptr) {
  // A caller that passes no flag gets this one, already false, so the delete hint cannot turn up
  // in the output it compares.
  bool pending = false;
  Console console = ScriptedConsole(typed);
  EditItem(console, line, s, hintPending ? *hintPending : pending);
  return console.output;
}

// The expected texts put the limit at 63 bytes. The quoted name is typed as 3 + 61 + 1 = 65 bytes:
// with the quotes kept, 3 + 60 bytes remain and the name loses its last letter; with them dropped,
// 2 + 61 = 63 bytes fit exactly.
TEST(TypedItemLine, KeepsWholeCharactersAndDropsQuotesWhereNamesCannotHoldThem) {
  const std::string name61 = std::string(57, 'n') + ".pgn";
  std::string letters;
  // Each letter takes two bytes in UTF-8, so 31 of them make 62 bytes, and 64 with "5 " before
  // them. A cut at 63 would split the last letter, so 30 letters remain, 62 bytes in all.
  for (int i = 0; i < 31; ++i) letters += "Ж";
  struct Case {
    std::string typed, posix, windows;
  } cases[] = {
      {"5 a.pgn", "5 a.pgn", "5 a.pgn"},
      {"5 \"a.pgn\"", "5 \"a.pgn\"", "5 a.pgn"},
      {"5 : \"a.pgn\"  ", "5 : \"a.pgn\"  ", "5 : a.pgn  "},
      {"5\t\"C:\\g\\a.pgn\"", "5\t\"C:\\g\\a.pgn\"", "5\tC:\\g\\a.pgn"},
      {"\"5\"", "\"5\"", "\"5\""},  // no item number before the quotes
      {"  \"a.pgn\"", "  \"a.pgn\"", "  \"a.pgn\""},
      {"5 \"a b.pgn\"", "5 \"a b.pgn\"", "5 \"a b.pgn\""},  // the pair is not one word
      // The quotes go before the cut: the name of 61 bytes still fits.
      {"5 \"" + name61 + "\"", "5 \"" + name61.substr(0, 60), "5 " + name61},
      // 64 bytes: the last letter would end at byte 64 and is left out whole.
      {"5 " + letters, "5 " + letters.substr(0, 60), "5 " + letters.substr(0, 60)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TypedItemLine(c.typed), kWindows ? c.windows : c.posix) << c.typed;
}

TEST(EditItem, RefusesLinesThatNameNoItem) {
  struct Case {
    uint8_t action;
    std::string line;
  };
  // The bounds follow from where the ten-entry lists begin: Combine's sources are items 4 to 13,
  // the destinations of the two splits items 5 to 14. The large numbers catch a value that wraps:
  // 4294967301 is 2^32 + 5 and would pass for item 5 in 32 bits.
  const Case cases[] = {
      {kCombine, "00"},           {kSplit, "00"},    {kCombine, "abc"},
      {kCombine, "5:"},           {kCombine, "+5"},  {kCombine, "-1"},
      {kCombine, "14"},           {kSplit, "15"},    {kCustomSplit, "15"},
      {kCombine, "70000"},        {kSplit, "70000"}, {kCustomSplit, "70000"},
      {kSplit, "4294967301"},     {kSplit, "5 a b"}, {kCombine, "1 2 3"},
      {kSplit, "99999999999999"}, {7, "2 x"},        {7, "3"},
  };
  for (const Case& c : cases) {
    Settings s = Defaults(c.action);
    // Taken before the command and compared byte by byte afterwards, so a refused line that
    // altered even a field the action does not use would show.
    Settings before = s;
    bool pending = true;
    EXPECT_EQ(Command(s, c.line, "", &pending), "\n invalid entry\n") << c.line;
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << c.line;
    EXPECT_TRUE(pending) << c.line;  // no hint for a refused line
  }
}

// One Settings goes through all the steps, so their order matters: item 4 is the number of games
// under Split but the signal string under Custom Split, and each "1 n" decides how the next lines
// are read.
TEST(EditItem, ChoiceItemsTakeTheirData) {
  Settings s = Defaults(kCombine);
  EXPECT_EQ(Command(s, "1 2"), "");
  EXPECT_EQ(s.action, kSplit);
  EXPECT_EQ(Command(s, "004 16000"), "");  // "004" is item 4
  EXPECT_EQ(s.gamesPerFile, 16000);
  EXPECT_EQ(Command(s, "3 4"), "");
  EXPECT_EQ(s.outputOption, kAppendWarn);
  EXPECT_EQ(Command(s, "1 3"), "");
  EXPECT_EQ(Command(s, "4 ==>"), "");
  EXPECT_EQ(View(s.signalString), "==>");
  // The refused choice brings up the menu, and the empty line typed there picks Combine, although
  // Custom Split was in force until then.
  EXPECT_EQ(Command(s, "1 9", "\n"),
            " choice not valid\n\n   1 Combine\n   2 Split\n"
            "   3 Custom Split\n > ");
  EXPECT_EQ(s.action, kCombine);
  // With a damaged action, item 1 still sets a valid one.
  s.action = 9;
  EXPECT_EQ(Command(s, "1 2"), "");
  EXPECT_EQ(s.action, kSplit);
}

// An asterisk means something different from item to item: item 2 returns to its default name,
// items 1 and 3 and a numeric item 4 refuse it and ask again, the signal string takes it as plain
// text, and a list entry is emptied.
TEST(EditItem, AsteriskItemByItem) {
  Settings s = Defaults(kCombine);
  // A name other than the default, so that the return to Trial.txt can be seen.
  Assign(s.combineDestination, "out.pgn");
  EXPECT_EQ(Command(s, "2 *"), "");
  EXPECT_EQ(View(s.combineDestination), "Trial.txt");
  // Only the first line written, 18 characters with its line end, is compared; the menu after it
  // is left out. The typed "2" answers that menu and makes the action Split for the steps that
  // follow.
  EXPECT_EQ(Command(s, "1 *", "2\n").substr(0, 18), " choice not valid\n");
  EXPECT_EQ(s.action, kSplit);
  Assign(s.splitSource, "src.pgn");
  EXPECT_EQ(Command(s, "2 *"), "");
  EXPECT_EQ(View(s.splitSource), "Trial.txt");
  EXPECT_EQ(Command(s, "3 *", "3\n").substr(0, 18), " choice not valid\n");
  EXPECT_EQ(s.outputOption, kAppendNoWarning);
  EXPECT_EQ(Command(s, "4 *", "50\n").substr(0, 19), " value not numeric\n");
  EXPECT_EQ(s.gamesPerFile, 50);
  s.action = kCustomSplit;
  EXPECT_EQ(Command(s, "4 *"), "");
  EXPECT_EQ(View(s.signalString), "*");
  s.action = kCombine;
  EXPECT_EQ(Command(s, "5 *"), "");
  EXPECT_EQ(View(s.combineSources[1]), "");
  EXPECT_EQ(View(s.combineSources[0]), "Trial01.txt");
}

// After a deletion one "+" stands right behind the last named entry, and what came later is
// emptied. With {"a", "+", "b", "+"}, "7 *" removes "b", so the last name is "a" and the "+" in
// entry 2 ends the list. When entry 10 is named there is no place left for a "+".
TEST(EditItem, DeletingDestinationsKeepsTheListTerminated) {
  struct Case {
    std::vector<std::string> before;
    std::string line;
    std::vector<std::string> after;
  };
  const std::vector<std::string> ten = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
  const Case cases[] = {
      {{"Trial01.txt", "Trial02.txt", "+"}, "6 *", {"Trial01.txt", "+"}},
      {{"Trial01.txt", "+"}, "5 *", {"Trial01.txt", "+"}},  // nothing named: reset
      {{"a", "+", "b", "+"}, "6 *", {"a", "", "b", "+"}},   // an inner "+" is left to compaction
      {{"a", "+", "b", "+"}, "7 *", {"a", "+"}},
      {ten, "14 *", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "+"}},
      {ten, "5 *", {"", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},  // entry 10 named: no "+"
  };
  for (const Case& c : cases) {
    Settings s = Defaults(kSplit);
    // Emptied first, so that entries the case does not give cannot keep a default name and change
    // which one is the last named.
    for (int i = 0; i < 10; ++i) s.splitDestinations[i].length = 0;
    for (size_t i = 0; i < c.before.size(); ++i) Assign(s.splitDestinations[i], c.before[i]);
    EXPECT_EQ(Command(s, c.line), "");
    EXPECT_EQ(Destinations(s), c.after) << c.line;
  }
}

// The flag is shared by all the commands here and stays false once the hint is shown, even after a
// change of action. Item 4 shows the difference between the lists: it is the number of games under
// Split, but the first source under Combine.
TEST(EditItem, DeleteHintOnceBeforeTheFirstListEdit) {
  const std::string hint = "\n     ( to delete an entry, enter a single asterisk <*> )\n";
  Settings s = Defaults(kSplit);
  bool pending = true;
  EXPECT_EQ(Command(s, "4 10", "", &pending), "");  // not a list item: no hint
  EXPECT_TRUE(pending);
  EXPECT_EQ(Command(s, "6 *", "", &pending), hint);
  EXPECT_FALSE(pending);
  EXPECT_EQ(Command(s, "5 *", "", &pending), "");
  s.action = kCombine;
  EXPECT_EQ(Command(s, "4 *", "", &pending), "");
}

// `single` is the file that stands alone and `list` the up to ten on the other side: for Combine
// the destination and its sources, for the other actions the source and its destinations.
struct ValidateCase {
  std::string name;
  uint8_t action;
  std::string single;
  std::vector<std::string> list;
  std::string message;  // "" when the run may start
};

Settings Build(const ValidateCase& c) {
  Settings s = Defaults(c.action);
  bool combine = c.action == kCombine;
  // Points into the local `s`, so what is written through it is part of the copy returned.
  FileName* list = combine ? s.combineSources : s.splitDestinations;
  for (int i = 0; i < 10; ++i) list[i].length = 0;
  for (size_t i = 0; i < c.list.size(); ++i) Assign(list[i], c.list[i]);
  Assign(combine ? s.combineDestination : s.splitSource, c.single);
  // The fields of the action not in use clash everywhere: they must not be looked at.
  FileName* unused = combine ? s.splitDestinations : s.combineSources;
  Assign(combine ? s.splitSource : s.combineDestination, "same.pgn");
  for (int i = 0; i < 10; ++i) Assign(unused[i], "same.pgn");
  return s;
}

// An accepted run must write nothing, and a refused one exactly a bell, an empty line's end and
// the message. In both cases the settings must come out byte for byte as they went in.
void ExpectValidation(const ValidateCase& c) {
  Settings s = Build(c);
  Settings before = s;
  Console console = ScriptedConsole("");
  bool accepted = ValidateSettings(console, s, "Parvex.INI");
  EXPECT_EQ(accepted, c.message.empty()) << c.name;
  EXPECT_EQ(console.output, c.message.empty() ? "" : "\a\n" + c.message + "\n") << c.name;
  EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << c.name;
}

const std::string kSame = " Source and destination files cannot be the same";
const std::string kDupSources = " Duplicated source files";
const std::string kDupDestinations = " Duplicated destination files";

// Names are compared without regard to case, and the clash met first in list order decides the
// message: in {"a", "A", "d"} with destination "d" the duplicate at entry 2 comes before the same
// file at entry 3, while in {"a", "d", "b", "b"} it is the other way round.
TEST(ValidateSettings, RefusalsByName) {
  const ValidateCase cases[] = {
      {"defaults, Combine", kCombine, "Trial.txt", {"Trial01.txt", "Trial02.txt"}, ""},
      {"defaults, Split", kSplit, "Trial.txt", {"Trial01.txt", "Trial02.txt", "+"}, ""},
      {"source in capitals", kCombine, "Trial.txt", {"a", "TRIAL.TXT"}, kSame},
      {"destination in small letters", kSplit, "Trial.txt", {"trial.txt", "+"}, kSame},
      {"custom split too", kCustomSplit, "x.pgn", {"y.pgn", "X.PGN"}, kSame},
      {"two destinations", kSplit, "s", {"Trial01.txt", "Trial01.txt", "+"}, kDupDestinations},
      {"plus is never a duplicate", kSplit, "s", {"Trial01.txt", "+", "+"}, ""},
      {"empty entries are never duplicates", kCombine, "d", {"a", "", "b", ""}, ""},
      {"duplicate before the same file", kCombine, "d", {"a", "A", "d"}, kDupSources},
      {"same file before the duplicate", kCombine, "d", {"a", "d", "b", "b"}, kSame},
      {"later duplicate", kCombine, "d", {"a", "b", "c", "b"}, kDupSources},
      {"no source at all", kCombine, "d", {}, ""},
      {"a directory part makes another name", kSplit, "a.pgn", {"dir/a.pgn", "+"}, ""},
      {"blanks are not trimmed", kSplit, "a.pgn", {"a.pgn ", "+"}, ""},
      {"a damaged action is not tested", 7, "a", {"a", "a"}, ""},
  };
  for (const ValidateCase& c : cases) ExpectValidation(c);
}

// Here the spellings differ by more than case, so only asking the file system which file a name
// leads to can tell that two are one. That needs the file to exist: two spellings of the missing
// none.pgn are accepted.
TEST(ValidateSettings, OneExistingFileUnderTwoNamesIsTheSameFile) {
  TempDir dir;
  ASSERT_TRUE(MakeDirectory(dir.Path("games")));
  dir.Write("games/a.pgn", "game\n");
  dir.Write("games/b.pgn", "game\n");
  // The result is kept rather than asserted, since some systems or accounts may not create
  // symbolic links; the hard link is required.
  const bool links = MakeSymbolicLink(dir.Path("games/a.pgn"), dir.Path("link.pgn"));
  ASSERT_TRUE(MakeHardLink(dir.Path("games/b.pgn"), dir.Path("hard.pgn")));
  const std::string a = dir.Path("games/a.pgn"), dotA = dir.path + "/./games/a.pgn";
  const std::string upA = dir.path + "/games/../games/a.pgn";
  const std::string b = dir.Path("games/b.pgn"), linkA = dir.Path("link.pgn");
  const std::string hardB = dir.Path("hard.pgn"), missing = dir.Path("games/none.pgn");
  // In {upA, "+", linkA} the duplicate stands behind a "+", so the comparison has to go on past it
  // to the end of the list.
  const ValidateCase cases[] = {
      {"dot in the path", kSplit, a, {dotA, "+"}, kSame},
      {"a link and its target", kSplit, linkA, {b, a, "+"}, kSame},
      {"a hard link", kCombine, b, {a, hardB}, kSame},
      {"two spellings in the list", kCombine, b, {a, upA}, kDupSources},
      {"two destinations", kSplit, b, {upA, "+", linkA}, kDupDestinations},
      {"different files", kSplit, a, {b, "+"}, ""},
      {"a missing file under another name",
       kSplit,
       a,
       {missing, dir.path + "/./games/none.pgn"},
       ""},
  };
  for (const ValidateCase& c : cases) {
    // Where no symbolic link could be made, its cases are left out.
    bool usesLink =
        c.single == linkA || std::find(c.list.begin(), c.list.end(), linkA) != c.list.end();
    if (links || !usesLink) ExpectValidation(c);
  }
}

// One empty or "+" side is enough to rule a pair out. Only the exact text "+" counts: "++" and
// "+a" are ordinary names.
TEST(ValidateSettings, AreComparable) {
  EXPECT_TRUE(AreComparable("a", "b"));
  EXPECT_FALSE(AreComparable("", "b"));
  EXPECT_FALSE(AreComparable("a", ""));
  EXPECT_FALSE(AreComparable("+", "b"));
  EXPECT_FALSE(AreComparable("a", "+"));
  EXPECT_TRUE(AreComparable("++", "+a"));
}

}  // namespace
