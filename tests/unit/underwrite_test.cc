// The underwrite editor: the merge of typed lines, its passes and its layout.
#include "console/underwrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings.h"
#include "support/platform_outcomes.h"

namespace {

struct EditCase {
  std::vector<std::string> typed;  // lines typed before the final empty line
  std::string expected;
};

// Runs the editor on `text` with the typed lines, then an empty line.
std::string Edit(std::string text, const std::vector<std::string>& typed,
                 std::string* output = nullptr) {
  std::string script;
  for (const std::string& line : typed) script += line + "\n";
  script += "\n";
  Console console = ScriptedConsole(script);
  UnderwriteEdit(console, "Source file", text, kNameCapacity);
  if (output) *output = console.output;
  return text;
}

TEST(Underwrite, MergesTypedLinesIntoTrial01) {
  const std::string b6(6, ' ');
  const EditCase cases[] = {
      {{}, "trial01.txt"},
      {{"ab"}, "abial01.txt"},
      {{b6 + "x"}, "trial0x.txt"},
      {{"ab.pgn"}, "ab.pgn"},  // a complete name with a three-character extension
      {{"a.txt"}, "a.txt"},
      {{".pgn"}, ".pgn"},          // four characters, the dot first: a complete name too
      {{"ab.pg"}, "ab.pg01.txt"},  // the dot is not fourth from the end
      {{"     "}, "01.txt"},       // trailing blanks delete
      {{std::string(11, ' ')}, "trial01.txt"},  // emptied: the starting text returns
      {{std::string(20, ' ')}, "trial01.txt"},
      {{"ab*"}, "ab al01.txt"},
      {{"***"}, "al01.txt"},
      {{"x  "}, "x al01.txt"},
      {{"*"}, "*"},
      {{"q"}, "Q"},
      {{"Q"}, "Q"},
      {{"**"}, "ial01.txt"},   // two asterisks are merged, not returned
      {{"\t"}, "rial01.txt"},  // a tab replaces like any character, then is tidied away
      // Several passes: each merges into the text of the pass before.
      {{"ab", b6 + "x"}, "abial0x.txt"},
      {{"ab", std::string(11, ' ')}, "trial01.txt"},  // the text of the call, not of pass 1
      {{"***", "b"}, "bl01.txt"},
      {{"abcdefghijklmnop"}, "abcdefghijklmnop"},  // longer than the text: it grows
  };
  for (const EditCase& c : cases) {
    std::string shown;
    for (const std::string& line : c.typed) shown += "[" + line + "]";
    EXPECT_EQ(Edit("trial01.txt", c.typed), c.expected) << shown;
  }
}

TEST(Underwrite, OneCharacterAnswersEndTheEditAtOnce) {
  // After "*" the editor reads nothing more: the next line stays unread.
  Console console = ScriptedConsole("*\nleft\n");
  std::string text = "trial01.txt";
  UnderwriteEdit(console, "Source file", text, kNameCapacity);
  EXPECT_EQ(text, "*");
  std::string rest;
  ASSERT_TRUE(ConsoleReadLine(console, 63, rest));
  EXPECT_EQ(rest, "left");
}

TEST(Underwrite, KeepsAtMost63Characters) {
  std::string typed(70, 'a');
  EXPECT_EQ(Edit("x.txt", {typed}), std::string(63, 'a'));
  EXPECT_EQ(Edit(std::string(70, 'b'), {}), std::string(63, 'b'));
  // The extension rule fills to the text's length, never past 63.
  EXPECT_EQ(Edit(std::string(63, 'c'), {"d.pgn"}), "d.pgn");
  // The capacity is the caller's: the text, the label and each typed line keep as many bytes.
  Console console = ScriptedConsole("abcdefgh\n\n");
  std::string text = "x.txt";
  UnderwriteEdit(console, "Destination", text, 5);
  EXPECT_EQ(text, "abcde");
  EXPECT_NE(console.output.find(" Desti > abcde (press Enter if ok)\n"), std::string::npos)
      << console.output;
}

TEST(Underwrite, ColumnsAreCharactersWhateverTheirBytes) {
  const std::string b3(3, ' ');
  struct Case {
    std::string text;
    std::vector<std::string> typed;
    std::string expected;
  } cases[] = {
      {"d/Müller01.txt", {b3 + "u"}, "d/Muller01.txt"},
      {"d/Trial01.txt", {"  Жук"}, "d/Жукal01.txt"},
      {"d/Жукal01.txt", {"  Tri"}, "d/Trial01.txt"},
      {"Жук01.txt", {b3 + "ов"}, "Жуков.txt"},  // two letters over two digits
      {"Жук01.txt", {"**"}, "к01.txt"},
      {"Жук01.txt", {"Ж  "}, "Ж 01.txt"},  // trailing blanks delete one character each
      {"Жук01.txt", {std::string(9, ' ')}, "Жук01.txt"},  // nine characters: all deleted
      {"Жук01.txt", {std::string(8, ' ')}, "t"},
      // The extension rule counts characters: a dot, then three more, ends the name.
      {"Trial01.txt", {"ab.тхт"}, "ab.тхт"},
      {"Жукал01.тхт", {"Ж.тхт"}, "Ж.тхт"},
      {"Жукал01.тхт", {"Ж.тх"}, "Ж.тхл01.тхт"},
      // A Latin-1 name from an old disk: each byte is one character.
      {"M\xFCller01.txt", {" u"}, "Muller01.txt"},
      {"M\xFCller01.txt", {"  x"}, "M\xFCxler01.txt"},
      {"a\xE2\x82"
       "b.txt",
       {"  *"},
       "a\xE2 b.txt"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& line : c.typed) shown += "[" + line + "]";
    EXPECT_EQ(Edit(c.text, c.typed), c.expected) << c.text << " " << shown;
  }
}

TEST(Underwrite, KeepsWholeCharactersOnlyWithin63Bytes) {
  const std::string zh = "Ж";
  std::string letters;
  for (int i = 0; i < 40; ++i) letters += zh;
  // A typed line of 80 bytes: 31 letters fit in 63 bytes, the 32nd would not.
  EXPECT_EQ(Edit("x.txt", {letters}), letters.substr(0, 62));
  EXPECT_EQ(Edit("x.txt", {"a" + letters}), "a" + letters.substr(0, 62));
  // Letters typed over a full text of one-byte characters: the text grows
  // past 63 bytes and is cut before the first letter that does not fit.
  std::string merged = Edit(std::string(63, 'n'), {letters.substr(0, 2 * 31)});
  EXPECT_EQ(merged, letters.substr(0, 62) + "n");
  merged = Edit(std::string(63, 'n'), {"     " + letters.substr(0, 2 * 10)});
  EXPECT_EQ(merged, std::string(5, 'n') + letters.substr(0, 2 * 10) + std::string(38, 'n'));
  // The text given is cut the same way.
  EXPECT_EQ(Edit("n" + letters, {}), "n" + letters.substr(0, 62));
}

TEST(Underwrite, QuotesAroundATypedNameGoBeforeTheCutWhereNamesCannotHoldThem) {
  const std::string name(63, 'n');
  EXPECT_EQ(Edit("x.txt", {"\"" + name + "\""}), kWindows ? name : "\"" + name.substr(0, 62));
  EXPECT_EQ(Edit("Trial01.txt", {"\"C:\\g\\a.pgn\""}),
            kWindows ? "C:\\g\\a.pgn" : "\"C:\\g\\a.pgn\"");
}

TEST(Underwrite, AnEmptyTextStaysEmptyOrTakesTheTypedName) {
  EXPECT_EQ(Edit("", {}), "");
  EXPECT_EQ(Edit("", {"new.pgn"}), "new.pgn");
  EXPECT_EQ(Edit("", {"   "}), "");
}

// One pass as written: the hints of its number, the text, the answer prompt.
std::string Pass(int pass, const std::string& text) {
  std::string out;
  if (pass == 3 || pass == 5 || pass == 7)
    out += "\n (use asterisks (*) to blank-out, delete, collapse, and shorten)\n";
  if (pass == 5 || pass == 7)
    out += " (fill the entire field with spaces to restore the original text)\n";
  out += "\n Source file > " + text + (pass > 1 ? " (press Enter if ok)" : "") + "\n";
  return out + "             > ";
}

TEST(Underwrite, PassesShowHintsAndTheSuffix) {
  std::string output;
  std::vector<std::string> typed(8, "a");  // the same change eight times: the text stays
  EXPECT_EQ(Edit("a.txt", typed, &output), "a.txt");
  std::string expected = "\n Underwrite with changes or press Enter to accept.\n";
  for (int pass = 1; pass <= 9; ++pass) expected += Pass(pass, "a.txt");
  EXPECT_EQ(output, expected);
}

TEST(Underwrite, TheAnswerStartsUnderTheText) {
  for (std::string label : {"Source file", "Destination", "Destination file", "x", ""}) {
    Console console = ScriptedConsole("\n");
    std::string text = "trial01.txt";
    UnderwriteEdit(console, label, text, kNameCapacity);
    const std::string& out = console.output;
    size_t shown = out.rfind(" > trial01.txt\n");
    ASSERT_NE(shown, std::string::npos) << label;
    size_t shownLine = out.rfind('\n', shown) + 1;
    size_t textColumn = shown + 3 - shownLine;
    size_t askLine = out.find('\n', shown) + 1;
    std::string ask = out.substr(askLine);
    EXPECT_EQ(ask.find_first_not_of(' '), ask.size() - 2) << label;  // blanks, then "> "
    EXPECT_EQ(ask.substr(ask.size() - 2), "> ") << label;
    // The cursor stands under the first character, one column right for no label.
    EXPECT_EQ(ask.size(), textColumn + (label.empty() ? 1 : 0)) << label;
  }
}

}  // namespace
