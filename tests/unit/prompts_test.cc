// The choice prompts: menus and questions to the character, presets, bad
// answers asked again, the bounds of the games per file.
#include "screen/prompts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The prompts are spelled out in full and compared with the console's whole output, so a changed
// blank or line end in a screen text fails the tests. The typed answers do not appear in that
// output.
const std::string kActionMenu = "\n   1 Combine\n   2 Split\n   3 Custom Split\n > ";
const std::string kOutputMenu =
    "\n Output handling...\n\n   1 Overwrite (no warning)\n   2 Overwrite (warn)\n"
    "   3 Append (no warning)\n   4 Append (warn)\n > ";
const std::string kNotValid = " choice not valid\n";

// The current value is shown as it is, even when it is outside the accepted range: the cases with
// 0 and 20000 expect it in the prompt.
std::string GamesPrompt(int current) {
  return "\n Maximum games per output file (default is " + std::to_string(current) + ") > ";
}

// The default is fixed text here, since AskSignalString gets no current value to offer.
const std::string kSignalPrompt =
    "\n The default signal string (press Enter) is <<\n\n"
    " Each signal string encountered (left-justified) in the Source file begins\n"
    " a new Destination file. (The signal string will be replaced with a blank\n"
    " line in each Destination file.)\n\n"
    " Enter a signal string (1 to 9 characters) > ";

// The preset is tried before anything is shown, and typed holds the lines answered after that. The
// output is everything printed, so an empty one means that the preset was accepted without a menu.
struct ActionCase {
  std::string preset, typed;
  ActionKind expected;
  std::string output;
};

// Only the first character after leading blanks decides, so "12" is Combine and "2abc" is Split. A
// bad preset prints its notice before the first menu. In the last case 0, q and 4 each bring a
// notice and a new menu, and Enter then ends the loop.
TEST(ChooseAction, MenuPresetsAndBadAnswers) {
  const ActionCase cases[] = {
      {"", "\n", kCombine, kActionMenu},  // Enter gives Combine, whatever the action was
      {"", "2\n", kSplit, kActionMenu},
      {"", "3\n", kCustomSplit, kActionMenu},
      {"", "2abc\n", kSplit, kActionMenu},
      {"", "12\n", kCombine, kActionMenu},
      {"", "  3\n", kCustomSplit, kActionMenu},  // the leading blank is dropped first
      {"2", "", kSplit, ""},                     // a valid preset: no menu at all
      {"3", "", kCustomSplit, ""},
      {"9", "1\n", kCombine, kNotValid + kActionMenu},
      {"*", "2\n", kSplit, kNotValid + kActionMenu},
      {"", "0\nq\n4\n\n", kCombine,
       kActionMenu + kNotValid + kActionMenu + kNotValid + kActionMenu + kNotValid + kActionMenu},
  };
  for (const ActionCase& c : cases) {
    Console console = ScriptedConsole(c.typed);
    EXPECT_EQ(ChooseAction(console, c.preset), c.expected) << c.preset << "|" << c.typed;
    EXPECT_EQ(console.output, c.output) << c.preset << "|" << c.typed;
  }
}

struct OutputCase {
  // What Enter returns. The action menu has no such value, as Enter there stands for Combine.
  OutputOption current;
  std::string preset, typed;
  OutputOption expected;
  std::string output;
};

// The preset "0" and the typed 5 are each refused once, and Enter then still gives the option from
// before: a bad answer must not change it. "4x" is taken by its first character, as in the action
// menu.
TEST(ChooseOutputOption, MenuPresetsAndBadAnswers) {
  const OutputCase cases[] = {
      {kAppendWarn, "", "\n", kAppendWarn, kOutputMenu},  // Enter keeps the option
      {kOverwriteWarn, "", "1\n", kOverwriteNoWarning, kOutputMenu},
      {kOverwriteWarn, "", "3 \n", kAppendNoWarning, kOutputMenu},
      {kOverwriteWarn, "4", "", kAppendWarn, ""},
      {kAppendWarn, "2", "", kOverwriteWarn, ""},
      {kOverwriteWarn, "0", "5\n\n", kOverwriteWarn,
       kNotValid + kOutputMenu + kNotValid + kOutputMenu},
      {kOverwriteNoWarning, "", "Q\n4x\n", kAppendWarn, kOutputMenu + kNotValid + kOutputMenu},
  };
  for (const OutputCase& c : cases) {
    Console console = ScriptedConsole(c.typed);
    EXPECT_EQ(ChooseOutputOption(console, c.current, c.preset), c.expected)
        << c.preset << "|" << c.typed;
    EXPECT_EQ(console.output, c.output) << c.preset << "|" << c.typed;
  }
}

struct GamesCase {
  // The largest accepted value, 16000, fits in 16 bits, but typed numbers may not. 12345678901
  // exceeds 32 bits and the number of twenty nines exceeds 64, and both must be reported as out of
  // range instead of wrapping to some accepted value.
  int16_t current;
  std::string preset, typed;
  int16_t expected;
  std::string output;
};

// The whole answer must consist of digits, unlike in the menus: "12a" is refused, and so are "-5"
// and "+5", since a sign is no digit. Blanks around the number are dropped, but the one inside "1
// 000" makes it not numeric. Leading zeros do no harm, so "0200" is 200.
TEST(AskGamesPerFile, BoundsDigitsAndDefault) {
  const std::string notNumeric = " value not numeric\n", notInRange = " number not in range\n";
  const GamesCase cases[] = {
      {200, "", "\n", 200, GamesPrompt(200)},
      {16000, "", "\n", 16000, GamesPrompt(16000)},
      {200, "", "1\n", 1, GamesPrompt(200)},
      {200, "", "16000\n", 16000, GamesPrompt(200)},
      {200, "", "0200\n", 200, GamesPrompt(200)},
      {200, "", " 75 \n", 75, GamesPrompt(200)},
      {200, "500", "", 500, ""},
      {200, "0", "\n", 200, notInRange + GamesPrompt(200)},
      {200, "16001", "7\n", 7, notInRange + GamesPrompt(200)},
      {200, "12345678901", "\n", 200, notInRange + GamesPrompt(200)},
      {200, "99999999999999999999", "\n", 200, notInRange + GamesPrompt(200)},
      {200, "-5", "\n", 200, notNumeric + GamesPrompt(200)},
      {200, "*", "\n", 200, notNumeric + GamesPrompt(200)},
      {200, "", "1 000\n12a\nQ\n+5\n9\n", 9,
       GamesPrompt(200) + notNumeric + GamesPrompt(200) + notNumeric + GamesPrompt(200) +
           notNumeric + GamesPrompt(200) + notNumeric + GamesPrompt(200)},
      // A value out of range, only ever from a damaged settings file, is not kept by Enter.
      {20000, "", "\n3\n", 3, GamesPrompt(20000) + notInRange + GamesPrompt(20000)},
      {0, "", "\n3\n", 3, GamesPrompt(0) + notInRange + GamesPrompt(0)},
  };
  // The range check also covers the default: with a current value of 0 or 20000, Enter brings the
  // notice and the question again, and only the 3 typed next is returned.
  for (const GamesCase& c : cases) {
    Console console = ScriptedConsole(c.typed);
    EXPECT_EQ(AskGamesPerFile(console, c.current, c.preset), c.expected)
        << c.preset << "|" << c.typed;
    EXPECT_EQ(console.output, c.output) << c.preset << "|" << c.typed;
  }
}

// There is no bad answer among these cases: text that is too long is cut, not refused, so the
// prompt appears once at most.
struct SignalCase {
  std::string preset, typed, expected, output;
};

// Presets that the other prompts refuse, such as "*", are valid signals. The cut never falls
// inside a character: five letters of two bytes make 10 bytes, so four remain and the result has
// 8. After seven ASCII characters one such letter just fits, as 7 + 2 is 9, and the second is
// dropped.
TEST(AskSignalString, DefaultCutAndTidied) {
  const SignalCase cases[] = {
      {"", "\n", "<<", kSignalPrompt},
      {"", "##\n", "##", kSignalPrompt},
      {"", "12345678901\n", "123456789", kSignalPrompt},
      {"", "  a   b \t\n", "a b", kSignalPrompt},
      {"", "Q\n", "Q", kSignalPrompt},  // no quit answer here
      {"*", "", "*", ""},
      {"%%", "", "%%", ""},
      {"abcdefghijkl", "", "abcdefghi", ""},
      // Nine bytes of whole characters: four letters of two bytes each, or a
      // letter after seven ASCII characters.
      {"ЖЖЖЖЖ", "", "ЖЖЖЖ", ""},
      {"", "abcdefgЖЖ\n", "abcdefgЖ", kSignalPrompt},
  };
  for (const SignalCase& c : cases) {
    Console console = ScriptedConsole(c.typed);
    EXPECT_EQ(AskSignalString(console, c.preset), c.expected) << c.preset << "|" << c.typed;
    EXPECT_EQ(console.output, c.output) << c.preset << "|" << c.typed;
  }
}

}  // namespace
