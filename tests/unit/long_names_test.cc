// Names far past the settings screen's 63 bytes, through every platform call
// that takes one: a path of more than 300 bytes in nested directories, more
// than the 260 characters of the ordinary form on Windows.
#include <gtest/gtest.h>

#include <string>

#include "platform/directory.h"
#include "platform/raw_file.h"
#include "support/harness.h"
#include "support/platform_outcomes.h"

namespace {

// Writes `bytes` into a new file at `path`; its result code.
int WriteNewFile(const std::string& path, const std::string& bytes, RawOpenMode mode) {
  RawFile file;
  if (int result = RawOpen(path, mode, file)) return result;
  size_t done = 0;
  int result = RawWrite(file, bytes.data(), bytes.size(), done);
  if (result == 0 && done != bytes.size()) result = -1;
  int closed = RawClose(file);
  return result != 0 ? result : closed;
}

std::string ReadWhole(const std::string& path, int& result) {
  RawFile file;
  std::string bytes;
  if ((result = RawOpen(path, RawOpenMode::kRead, file)) != 0) return bytes;
  char buffer[64];
  size_t done = 0;
  while ((result = RawRead(file, buffer, sizeof buffer, done)) == 0 && done > 0)
    bytes.append(buffer, done);
  (void)RawClose(file);
  return bytes;
}

// Where a directory is made: on Windows the test's own library needs the
// long form for a path this long.
std::string ForMaking(const std::string& path) {
  return kWindows ? "\\\\?\\" + path : path;
}

TEST(LongNames, APathOfThreeHundredBytesIsUsedWhole) {
  TempDir dir;
  // Upper case and Cyrillic (two bytes a letter) in each directory: a name
  // cut or lower-cased would name another entry, or none.
  std::string deep = dir.path;
  for (int level = 0; deep.size() < 300; ++level) {
    deep += kSeparator + std::string("Level") + std::to_string(level) + "-Партия-Games-Nested";
    ASSERT_TRUE(MakeDirectory(ForMaking(deep))) << deep;
  }
  const std::string path = deep + kSeparator + "Games.PGN";
  const std::string other = deep + kSeparator + "Other.PGN";
  ASSERT_GT(path.size(), 300u);

  // Created, found, and of the right kind.
  bool created = false;
  ASSERT_EQ(CreateEmptyFile(path, created), 0);
  EXPECT_TRUE(created);
  EXPECT_EQ(KindOfEntry(path), EntryKind::kRegularFile);
  EXPECT_TRUE(IsOrdinaryFile(path));
  EXPECT_TRUE(FindOrdinaryFile(path));
  EXPECT_TRUE(FindOrdinaryFile(deep + kSeparator + "G*.P?N"));
  EXPECT_FALSE(FindOrdinaryFile(deep + kSeparator + "X*.PGN"));
  EXPECT_EQ(CreateEmptyFile(path, created), EntryExistsError());
  EXPECT_FALSE(created);

  // Written and read back.
  ASSERT_EQ(WriteNewFile(path, "1. e4 e5 *\r\n", RawOpenMode::kWrite), 0);
  int result = -1;
  EXPECT_EQ(ReadWhole(path, result), "1. e4 e5 *\r\n");
  EXPECT_EQ(result, 0);

  // One file under two spellings, and not another file beside it.
  ASSERT_EQ(WriteNewFile(other, "other", RawOpenMode::kCreateNew), 0);
  FileIdentity id = IdentityOf(path);
  ASSERT_TRUE(id.exists);
  const std::string dotted = deep + kSeparator + "." + kSeparator + "Games.PGN";
  EXPECT_TRUE(SameFile(id, IdentityOf(dotted)));
  EXPECT_FALSE(SameFile(id, IdentityOf(other)));
  RawFile open;
  ASSERT_EQ(RawOpen(dotted, RawOpenMode::kRead, open), 0);
  EXPECT_TRUE(SameFile(id, IdentityOfOpen(open)));
  ASSERT_EQ(RawClose(open), 0);

  // A directory is no file to open.
  EXPECT_EQ(KindOfEntry(deep), EntryKind::kOther);
  EXPECT_FALSE(IsOrdinaryFile(deep));
  EXPECT_EQ(RawOpen(deep, RawOpenMode::kRead, open), kIsDirectoryError);
  EXPECT_EQ(RawOpen(deep, RawOpenMode::kWrite, open), kIsDirectoryError);
  EXPECT_FALSE(IsOpen(open));
  RawSaveTarget target;
  EXPECT_NE(RawResolve(deep, target), 0);

  // Replaced by a renamed file, as a save does, then removed.
  ASSERT_EQ(RawResolve(path, target), 0);
  EXPECT_TRUE(target.exists);
  ASSERT_EQ(RawReplace(other, target), 0);
  EXPECT_EQ(ReadWhole(path, result), "other");
  EXPECT_EQ(KindOfEntry(other), EntryKind::kNone);
  EXPECT_EQ(EraseFile(path), 0);
  EXPECT_EQ(KindOfEntry(path), EntryKind::kNone);
  EXPECT_FALSE(IdentityOf(path).exists);
  EXPECT_EQ(RawOpen(path, RawOpenMode::kRead, open), kMissingFileError);
}

}  // namespace

#if defined(_WIN32)
#include "platform/win/windows_system.h"

namespace {

// The form a path is given to the system in: as it is while it is short, in
// the long form (made of the full path) once it or its full path is not.
TEST(LongNames, WindowsGivesALongPathInTheLongForm) {
  const std::string a(300, 'a');
  const std::wstring wa(300, L'a');
  struct Case {
    std::string path;
    std::wstring given;
  };
  const Case cases[] = {
      {"Games.pgn", L"Games.pgn"},
      {"C:/Short/Games.pgn", L"C:/Short/Games.pgn"},
      {"C:\\" + a + "\\Games.pgn", L"\\\\?\\C:\\" + wa + L"\\Games.pgn"},
      {"C:/" + a + "/./Games.pgn", L"\\\\?\\C:\\" + wa + L"\\Games.pgn"},
      // Long as given, short once made full: the long form all the same.
      {"C:\\" + a + "\\..\\Games.pgn", L"\\\\?\\C:\\Games.pgn"},
      {"\\\\server\\share\\" + a + "\\Games.pgn",
       L"\\\\?\\UNC\\server\\share\\" + wa + L"\\Games.pgn"},
      // Already in the long form: as it is.
      {"\\\\?\\C:\\" + a + "\\x/y", L"\\\\?\\C:\\" + wa + L"\\x/y"},
      {"C:\\Партия\\" + a + "\\Games.pgn",
       L"\\\\?\\C:\\\x041F\x0430\x0440\x0442\x0438\x044F\\" + wa + L"\\Games.pgn"},
      {std::string("C:\\") + a + std::string(1, '\0'), L""},
  };
  for (const Case& c : cases) EXPECT_TRUE(WidePath(c.path) == c.given) << c.path;
}

}  // namespace
#endif
