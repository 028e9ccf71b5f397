// The dialogue fuzzer's case files: every byte survives the text form, and
// a file that is not a case is refused with the line that is wrong; and where
// a run keeps its settings file.
#include <gtest/gtest.h>

#include "dialogue_fuzz/case.h"
#include "dialogue_fuzz/check.h"

namespace {

TEST(DialogueCase, EveryByteSurvivesEscapingAndHex) {
  std::string all;
  // The counter is an int because a char could not reach 256 and the loop would not end.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  // The samples are the ones a careless form would change: blanks at the ends, NULs, a line break,
  // and the four characters \x41, which must come back as they are and not as "A".
  for (const std::string& bytes :
       {all, std::string(), std::string(" "), std::string("  a  "), std::string("\\x41"),
        std::string("1 2\nabc"), std::string(3, '\0')}) {
    std::string escaped = Escape(bytes), back, hexBack;
    // The escaped form must fit on one line and have no blank at either end. Blanks inside may
    // stay, as in "1 2\nabc" below.
    EXPECT_EQ(escaped.find_first_of("\r\n"), std::string::npos);
    // front() and back() are undefined on an empty string, and the empty sample escapes to one.
    if (!escaped.empty()) {
      EXPECT_NE(escaped.front(), ' ');
      EXPECT_NE(escaped.back(), ' ');
    }
    ASSERT_TRUE(Unescape(escaped, back));
    EXPECT_EQ(back, bytes);
    ASSERT_TRUE(Unhex(Hex(bytes), hexBack));
    EXPECT_EQ(hexBack, bytes);
  }
  EXPECT_EQ(Escape("1 2\nabc"), "1 2\\nabc");
  EXPECT_EQ(Hex("\x03\xff"), "03ff");
}

TEST(DialogueCase, BadEscapesAndHexAreRefused) {
  std::string bytes;
  // In turn: a backslash with nothing after it, an unknown letter, one hex digit instead of two,
  // and a character that is no hex digit.
  for (const char* text : {"\\", "a\\q", "\\x4", "\\xg0"})
    EXPECT_FALSE(Unescape(text, bytes)) << text;
  // Hex needs whole pairs, so one or three digits are refused as well as the "g".
  for (const char* text : {"0", "0g", "abc"}) EXPECT_FALSE(Unhex(text, bytes)) << text;
}

TEST(DialogueCase, ACaseComesBackFromItsFile) {
  DialogueCase c;
  c.note = "a note: with a colon";
  // The colon inside the value must not be taken for the one that ends the key.
  c.args = {"d/games.pgn", "", " x "};
  c.entries = {{CaseEntry::kDirectory, "d", "", 0755},
               {CaseEntry::kFile, "d/games.pgn", std::string("1. e4 *\r\n\x1a\0after", 15), 0444},
               {CaseEntry::kFile, "empty.pgn", "", 0644},
               {CaseEntry::kLink, "link.pgn", "d/games.pgn", 0},
               {CaseEntry::kFifo, "fifo.pgn", "", 0}};
  c.settingsPath = "d/Parvex.INI";
  c.settings = std::string("\x03\x05\x06\x07\x08\x0c\x04@3.5\r\n", 14);
  // The length is given because a literal alone would stop at the NUL. The nine bytes are "1 2",
  // the line end, the NUL, "abc" and the last blank.
  c.typed = std::string("1 2\n\0abc ", 9);
  c.inputPieces = {3, 1, 10};
  c.closeOutputAfter = 0;
  // 2.5 and 0.125 are exact in binary, so the values read back can be compared for equality.
  c.timeLimit = 2.5;
  c.killAfter = 0.125;
  DialogueCase back;
  std::string error;
  ASSERT_TRUE(ParseCase(FormatCase(c), back, error)) << error;
  EXPECT_EQ(back.note, c.note);
  EXPECT_EQ(back.args, c.args);
  // An assertion, because the loop below indexes both lists by the size of the first.
  ASSERT_EQ(back.entries.size(), c.entries.size());
  for (size_t i = 0; i < c.entries.size(); ++i) {
    EXPECT_EQ(back.entries[i].kind, c.entries[i].kind) << i;
    EXPECT_EQ(back.entries[i].path, c.entries[i].path) << i;
    EXPECT_EQ(back.entries[i].bytes, c.entries[i].bytes) << i;
    // The mode is compared for files only; the link and the fifo carry a plain 0.
    if (c.entries[i].kind == CaseEntry::kFile) {
      EXPECT_EQ(back.entries[i].mode, c.entries[i].mode) << i;
    }
  }
  EXPECT_EQ(back.settingsPath, c.settingsPath);
  EXPECT_EQ(back.settings, c.settings);
  EXPECT_EQ(back.typed, c.typed);
  EXPECT_EQ(back.inputPieces, c.inputPieces);
  EXPECT_EQ(back.closeOutputAfter, c.closeOutputAfter);
  EXPECT_EQ(back.timeLimit, c.timeLimit);
  EXPECT_EQ(back.killAfter, c.killAfter);
}

TEST(DialogueCase, AFileThatIsNotACaseIsRefusedWithItsLine) {
  struct Row {
    const char* text;
    const char* error;
  };
  // Lines are counted from 1, and the message names the line at fault, not the last one read. A
  // missing typed line belongs to no line, so that message has no number.
  const Row rows[] = {
      {"note: x\n", "no typed line"},
      {"typed: a\nwhat: b\n", "line 2: unknown key 'what'"},
      {"data: x\ntyped: a\n", "line 1: data before its entry"},
      {"file: a\nmode: 9\ntyped: a\n", "line 2: bad mode"},
      {"settings-hex: 0g\ntyped: a\n", "line 1: bad hex"},
      {"typed: a\\\n", "line 1: bad escape"},
      {"input-pieces: 1,,2\ntyped: a\n", "line 1: bad input piece"},
  };
  for (const Row& row : rows) {
    DialogueCase c;
    std::string error;
    EXPECT_FALSE(ParseCase(row.text, c, error)) << row.text;
    EXPECT_EQ(error, row.error) << row.text;
  }
  DialogueCase c;
  std::string error;
  // The key is required but its value may be empty. Comment lines and a CR before the line end are
  // accepted.
  EXPECT_TRUE(ParseCase("# a comment\r\ntyped:\n", c, error)) << error;
  EXPECT_EQ(c.typed, "");
}

TEST(DialogueSettingsPath, IsWhereTheProgramLooksNamedAsTheSnapshotsNameIt) {
  // The name after the last slash is replaced, "." components and doubled slashes go, and ".."
  // stays: "./d/./x.pgn" gives "d/Parvex.INI", but "d/../x.pgn" keeps "d/../". With two arguments
  // the path is empty.
  const std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
      {{}, "Parvex.INI"},
      {{""}, "Parvex.INI"},
      {{"games.pgn"}, "Parvex.INI"},
      {{"d/games.pgn"}, "d/Parvex.INI"},
      {{"d/"}, "d/Parvex.INI"},
      {{"./fifo.pgn"}, "Parvex.INI"},
      {{"./d/./x.pgn"}, "d/Parvex.INI"},
      {{"d//x.pgn"}, "d/Parvex.INI"},
      {{"d/../x.pgn"}, "d/../Parvex.INI"},
      {{"d/games.pgn", "games.pgn"}, ""},
  };
  for (const auto& [args, path] : rows) EXPECT_EQ(SettingsPathFor(args), path) << args.size();
}

}  // namespace
