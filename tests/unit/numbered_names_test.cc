// The command line's destination names: the number before the first dot
// raised with as many digits as it needs, and the first name from the source.
#include "actions/numbered_names.h"

#include <gtest/gtest.h>

#include "support/platform_outcomes.h"

namespace {

TEST(NumberedNames, RaiseTheNumberBeforeTheFirstDot) {
  struct Case {
    const char* previous;
    const char* next;
  };
  // Only the last path component counts, so "games/2024.12/big01.pgn" is not cut at the
  // directory's dot, and "games9/big.pgn" gets 02 rather than games10. A dot that begins the name
  // does not end it either. A name without a number counts as the first, hence 02. The twenty
  // nines exceed 64 bits, so a conversion to an integer would fail that row.
  const Case cases[] = {
      {"part01.pgn", "part02.pgn"},
      {"part09.pgn", "part10.pgn"},
      {"part99.pgn", "part100.pgn"},
      {"part100.pgn", "part101.pgn"},
      {"p9.pgn", "p10.pgn"},
      {"p009.pgn", "p010.pgn"},
      {"all.pgn", "all02.pgn"},
      {"part7", "part8"},
      {"part", "part02"},
      {"a1b2.tar.gz", "a1b3.tar.gz"},
      {"9.pgn", "10.pgn"},
      {"games/2024.12/big01.pgn", "games/2024.12/big02.pgn"},
      {"games9/big.pgn", "games9/big02.pgn"},
      {"./x99", "./x100"},
      {".hidden9.pgn", ".hidden10.pgn"},
      {"Партия09.pgn", "Партия10.pgn"},
      {"99999999999999999999.pgn", "100000000000000000000.pgn"},
  };
  for (const Case& c : cases) EXPECT_EQ(NextNumberedName(c.previous), c.next) << c.previous;
}

TEST(NumberedNames, TheFirstNameComesFromTheSourceInTheCurrentDirectory) {
  struct Case {
    const char* source;
    bool standardInput;
    const char* first;
  };
  // The 01 is appended even after digits: "2024-12" gives "2024-1201", not "2024-13". A
  // compression ending is dropped in either letter case before ".pgn" is, but ".gz" alone stays,
  // as nothing would be left.
  const Case cases[] = {
      {"big.pgn", false, "big01.pgn"},
      {"games/big.pgn", false, "big01.pgn"},
      {"/data/2024-12.pgn", false, "2024-1201.pgn"},
      {"big", false, "big01.pgn"},
      {"big.pgn.gz", false, "big01.pgn"},
      {"big.gz", false, "big01.pgn"},
      {"big.ZST", false, "big01.pgn"},
      {"big.bz2", false, "big01.pgn"},
      {"big.xz", false, "big01.pgn"},
      {"big.zip", false, "big01.pgn"},
      {".gz", false, ".gz01.pgn"},
      {"-", true, "games01.pgn"},
      {"Партия.pgn", false, "Партия01.pgn"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FirstNumberedName(c.source, c.standardInput), c.first) << c.source;
  // Elsewhere a backslash is an ordinary character in a file name, not a separator.
  if (kWindows) {
    EXPECT_EQ(FirstNumberedName("games\\big.pgn", false), "big01.pgn");
  }
}

}  // namespace
