// The console and the replies built on it.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/command_parameter.h"
#include "console/replies.h"
#include "settings/settings.h"
#include "support/harness.h"
#include "support/stepping_clock.h"

namespace {

TEST(Console, ReadsTypedLines) {
  // One script holds a CR LF end, a bare LF, an empty line and a last line with no end at all.
  Console console = ScriptedConsole("first\r\nsecond line is long\n\nlast");
  std::string line;
  ASSERT_TRUE(ConsoleReadLine(console, 63, line));
  EXPECT_EQ(line, "first");
  ASSERT_TRUE(ConsoleReadLine(console, 6, line));
  EXPECT_EQ(line, "second") << "only the first N characters are kept";
  // The empty line comes next: what was cut from the long line is discarded, not handed out by a
  // later read.
  ASSERT_TRUE(ConsoleReadLine(console, 63, line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(ConsoleReadLine(console, 63, line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(ConsoleReadLine(console, 63, line));
}

TEST(Console, ATypedLineIsCutBetweenCharacters) {
  // "Жук" is six bytes: a cut at 3, 4 or 5 bytes keeps only what whole letters fill.
  Console console = ScriptedConsole("Жук\nЖук\nЖук\nЖук\n");
  std::string line;
  for (size_t keep : {6, 5, 4, 3}) {
    ASSERT_TRUE(ConsoleReadLine(console, keep, line));
    // Each letter is two bytes, so `keep / 2 * 2` rounds down to whole letters: 5 gives 4 bytes,
    // "Жу", and 3 gives "Ж".
    EXPECT_EQ(line, std::string("Жук").substr(0, keep / 2 * 2)) << keep;
  }
}

TEST(Console, ControlCharactersWrittenAreShownAsQuestionMarks) {
  Console console = ScriptedConsole("");
  // The literal is split after \x9B because a hex escape would take the following 1 as another
  // digit. CR, LF and the lone 0x9B give three marks, while the two bytes of U+0085 are one
  // character and give one.
  ConsoleWrite(console,
               "a\x1b[2Jb\r\n\x9B"
               "1m\xC2\x85Жук");
  // Blanks pass through, but a tab counts as a control character.
  ConsoleWrite(console, "  \t");
  ConsoleEndLine(console);
  ConsoleBell(console);
  // The line end and the bell are the console's own and stay as they are.
  EXPECT_EQ(console.output, "a?[2Jb???1m?Жук  ?\n\a");
}

// Without the flag, Ctrl-Z is a character like any other and all five lines arrive. With it, the
// second line ends the input, though more text follows.
TEST(Console, ALineBeginningWithCtrlZEndsTheInputOnlyAtAConsoleThatSaysSo) {
  using Lines = std::vector<std::string>;
  struct Case {
    bool ctrlZEndsInput;
    Lines lines;
  } cases[] = {
      {false,
       {"a", "\x1a", "b\x1a",
        "\x1a"
        "c",
        "d"}},
      {true, {"a"}},
  };
  for (const Case& c : cases) {
    Console console = ScriptedConsole(
        "a\r\n\x1a\r\nb\x1a\n\x1a"
        "c\nd\n");
    console.ctrlZEndsInput = c.ctrlZEndsInput;
    Lines lines;
    std::string line;
    while (ConsoleReadLine(console, 63, line)) lines.push_back(line);
    EXPECT_EQ(lines, c.lines) << c.ctrlZEndsInput;
    // With the flag set, the script still holds "b" and further lines here, so the console must
    // remember that its input ended.
    EXPECT_FALSE(ConsoleReadLine(console, 0, line)) << "the end stays";
  }
  // Also where none of the line is kept.
  Console console = ScriptedConsole("\x1a\r\nnext\r\n");
  // With a limit of 0 the kept text is empty whatever was typed, so the end must be recognized
  // from the input itself.
  console.ctrlZEndsInput = true;
  std::string line;
  EXPECT_FALSE(ConsoleReadLine(console, 0, line));
}

TEST(Console, EveryFinishedLineIsWrittenAtOnce) {
  OutputPipe pipe;
  Console console = ScriptedConsole("");
  // Output goes to a real handle here, so the test sees when it is written and not just what was
  // written.
  console.out = pipe.writeEnd;
  ConsoleWrite(console, " Completed");
  // `ReadAvailable` returns at once when nothing is waiting, so the absence of output can be
  // checked without hanging.
  EXPECT_EQ(pipe.ReadAvailable(), "") << "an unfinished line waits for its end";
  ConsoleEndLine(console);
  EXPECT_EQ(pipe.ReadAvailable(), " Completed\n");
}

// The statement runs in a child process, as it must not return. The empty pattern accepts whatever
// the child writes to its error output.
TEST(ConsoleDeathTest, EndOfInputEndsTheProgramWithStatusOne) {
  EXPECT_EXIT(
      {
        Console console = ScriptedConsole("");
        ConsoleReadAnswer(console, 63);
      },
      testing::ExitedWithCode(1), "");
}

// The first character alone decides, in either case. A leading blank is not skipped, so " y" is a
// no, as is an empty line.
TEST(Replies, ReadYesNo) {
  struct Case {
    std::string reply;
    bool yes;
  } cases[] = {{"y", true},  {"Y", true},  {"yes", true}, {"Yes please", true},
               {"n", false}, {"x", false}, {"", false},   {" y", false}};
  for (const Case& c : cases) {
    Console console = ScriptedConsole(c.reply + "\n");
    EXPECT_EQ(ReadYesNo(console), c.yes) << "'" << c.reply << "'";
    // Asking the question is left to the caller; reading the reply writes nothing.
    EXPECT_EQ(console.output, "");
  }
}

// Quitting at a question is a normal end with status 0, unlike the end of input, which gives 1.
TEST(RepliesDeathTest, QAtAQuestionQuits) {
  for (std::string reply : {"q", "Quit"}) {
    EXPECT_EXIT(
        {
          Console console = ScriptedConsole(reply + "\n");
          ReadYesNo(console);
        },
        testing::ExitedWithCode(0), "");
  }
}

TEST(Replies, PressEnterToContinueDiscardsTheLine) {
  Console console = ScriptedConsole("anything at all\nnext\n");
  ConsoleWrite(console, "text");
  PressEnterToContinue(console);
  // The unfinished "text" is ended first, so the prompt starts on a line of its own.
  EXPECT_EQ(console.output, "text\n Press Enter to continue... ");
  std::string line;
  // Exactly one line was consumed, and the next is still there to read.
  ASSERT_TRUE(ConsoleReadLine(console, 63, line));
  EXPECT_EQ(line, "next");
}

// A tenth is ten hundredths: 15 tenths from 10:59:59.20 end at 11:00:00.70, which is 150
// hundredths later although minutes and seconds went back to 0. From 23:59:59.90, 3 tenths end at
// 00:00:00.20 of the next day.
TEST(Replies, DelayWaitsItsTenthsOfTheClockAcrossAnHourOrMidnight) {
  struct Case {
    TimeOfDay start;
    int16_t tenths;
    long hundredths;  // from the start to the reading that ends the wait
  };
  const Case cases[] = {
      {{10, 59, 59, 20}, 15, 150},  // the minutes start again
      {{23, 59, 59, 90}, 3, 30},    // and the hours
      {{8, 30, 0, 0}, -4, 40},      // a negative count waits as long
      {{8, 30, 0, 0}, 0, 0},        // no wait: the clock is not read
  };
  for (const Case& c : cases) {
    SteppingClock clock(c.start);
    Delay(c.tenths);
    EXPECT_EQ(SteppingClock::HundredthsRead(), c.hundredths)
        << c.start.hour << ":" << c.start.minute << " " << c.tenths;
  }
}

// The part runs through the last separator: "/" on both platforms, "\" only on Windows. A drive
// letter with no separator gives nothing. The last case has 131 characters up to its slash and is
// cut to 127, losing the slash too.
TEST(CommandParameter, DirectoryPart) {
  struct Case {
    std::string path;
    std::string posix, windows;  // the directory part on each platform
  } cases[] = {
      {"c:/games/big.pgn", "c:/games/", "c:/games/"},
      {"c:\\games\\big.pgn", "", "c:\\games\\"},
      {"games\\sub/big.pgn", "games\\sub/", "games\\sub/"},
      {"games/sub\\big.pgn", "games/", "games/sub\\"},
      {"c:big.pgn", "", ""},
      {"big.pgn", "", ""},
      {"games/", "games/", "games/"},
      {"/abs/x", "/abs/", "/abs/"},
      {std::string(130, 'd') + "/x", std::string(127, 'd'), std::string(127, 'd')},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DirectoryPart(c.path), kWindows ? c.windows : c.posix) << c.path;
}

TEST(CommandParameter, GetSingleParameter) {
  Console console = ScriptedConsole("");
  // A value set beforehand shows that a call without a parameter leaves the string alone.
  std::string parameter = "unchanged";
  // The argument array takes pointers to writable characters, so the names are arrays or a
  // string's own data, not literals.
  char program[] = "parvex";
  char* none[] = {program};
  EXPECT_FALSE(GetSingleParameter(console, MakeCommandLine(1, none), parameter, kNameCapacity));
  EXPECT_EQ(parameter, "unchanged");
  // The longest name that fits is kept whole (a longer one ends the program).
  std::string longName(63, 'p');
  char* one[] = {program, longName.data()};
  EXPECT_TRUE(GetSingleParameter(console, MakeCommandLine(2, one), parameter, kNameCapacity));
  EXPECT_EQ(parameter, longName);
}

}  // namespace
