/*
 * Makes repeatable random cases for the dialogue fuzzer: GenerateCase seeds one Random from the
 * seed and the index and draws the files, arguments, settings and typed lines from it. A settings
 * file starts as a fixed-size record filled at fixed offsets, which EncodeSettingsRecord packs, or
 * comes from the caller's pool; either may then be damaged. A smaller share of cases follows a
 * prepared scenario in which names collide. Has keeps the steps from making the same path twice,
 * so their order matters. An added, dropped or moved draw changes what a given seed and index
 * produce.
 */
#include "dialogue_fuzz/generate.h"

#include <algorithm>
#include <set>

#include "dialogue_fuzz/check.h"

namespace {

using Words = std::vector<std::string>;

// ---------------------------------------------------------------------------
// The settings record and file.

constexpr size_t kRecordSize = 1437;
constexpr size_t kTextSize = 1436;  // the record without its end byte
// The slots join without gaps. A text slot is a length byte plus its capacity: version 6 + 1 + 7 =
// 14, signal 18 + 1 + 9 = 28, names 64 bytes each. Ten sources reach from 156 to 796 and ten
// destinations from there to 1436, which is kTextSize. The first six bytes are left for the
// markers of the packed form.
constexpr size_t kVersionAt = 6, kActionAt = 14, kOptionAt = 15, kGamesAt = 16, kSignalAt = 18,
                 kSourceAt = 28, kDestinationAt = 92, kSourcesAt = 156, kDestinationsAt = 796;
// How many zero bytes the second to sixth marker stand for, in that order. Encoder and decoder
// both index this table by marker number less one.
constexpr size_t kRunLengths[] = {256, 33, 8, 4, 2};

// Stores a length byte and then the text, cut to `capacity`: "games.pgn" gives 9 and nine
// characters. Bytes behind the text are not cleared, so a shorter text written over a longer one
// leaves its tail there.
void SetText(std::string& record, size_t at, size_t capacity, const std::string& text) {
  size_t n = std::min(text.size(), capacity);
  record[at] = static_cast<char>(n);
  for (size_t i = 0; i < n; ++i) record[at + 1 + i] = text[i];
}

// Replaces every run of `length` markers, leftmost first, by `by`.
void ReplaceRuns(std::string& text, char marker, size_t length, char by) {
  const std::string run(length, marker);
  // The search resumes at the byte just written. As `by` differs from the marker, it moves on:
  // five markers with length 2 become two `by` and one marker.
  for (size_t at = text.find(run); at != std::string::npos; at = text.find(run, at))
    text.replace(at, length, 1, by);
}

// ---------------------------------------------------------------------------
// What the typed lines are made of.

const Words kActionValues = {"1", "2", "3", "0", "4", "9", "2abc", "12", "*", "Q", "q"};
const Words kOptionValues = {"1", "2", "3", "4", "0", "5", "4x", "*", "q", "2 "};
// Holds both sides of the limit of 16000 and values just past what signed 16-bit and 32-bit
// numbers can hold, besides text that is no plain number.
const Words kGamesValues = {"1",     "2",           "3",      "10",         "13",         "26",
                            "200",   "16000",       "16001",  "0",          "-5",         "0200",
                            "12a",   "99999999999", "*",      "Q",          "+5",         "65536",
                            "32768", "1e3",         "-32768", "2147483648", "-2147483649"};
// The twelve digits are longer than the nine characters that the record has room for; SetText cuts
// them, a typed line carries them whole.
const Words kSignalValues = {"<<", "<<x", "#", "123456789012", "*", "Q", "{", "1-0", "<", "--"};
const Words kAnswers = {"y",  "Y",          "yes", "n", "N", "x", "q",   "Q",  "c",  "C",
                        " y", "Yes please", "1",   "2", "3", "4", "200", "<<", "  ", "\t"};
const Words kUnderwrites = {"ab",  "      x", "ab.pgn",  "a.txt",  "ab.pg", "     ",   "***",
                            "x  ", "**",      "*",       "q",      "Q",     ".",       "*.pgn",
                            "[",   "?",       "Trial0",  "  .pgn", "*  ",   "0",       "01.pgn",
                            "   ", "9",       "d/x.pgn", "  Жук",  "   u",  "Жук.тхт", "ü"};
const Words kHelp = {"h", "H", "help", "Hx", " h"};
const Words kQuit = {"0", "q", "Q", " q ", "\t0", "0 "};
const Words kItemNumbers = {
    "1",  "2",  "3",   "4",  "5",  "6",  "7",   "8",   "9",     "10",
    "11", "12", "13",  "14", "15", "00", "005", "013", "70000", "99999999999999999999",
    "-1", "+2", "1.5", "2x", "4:"};
const Words kSeparators = {" ", " : ", ":", "  ", "\t", " :  ", ": ", " ; "};
// The zero byte is built by count, because a string made from the literal "\0" would be empty.
const Words kControls = {std::string(1, '\0'),
                         "\x01",
                         "\x07",
                         "\x08",
                         "\x1a",
                         "\x1b",
                         "\x7f",
                         "\xff",
                         "\t",
                         "\r",
                         "\x1b[A"};

// File names to type. A "/" only ever stands second, after the directory
// "d": no edit of such a name can reach outside the working directory.
const Words kNames = {"games.pgn",
                      "d/games.pgn",
                      "Trial01.txt",
                      "Trial02.txt",
                      "Trial03.txt",
                      "Trial.txt",
                      "trial01.txt",
                      "TRIAL.TXT",
                      "d/Trial01.txt",
                      "d/Trial05.txt",
                      "out01.pgn",
                      "d/out01.pgn",
                      "book.txt",
                      "none.pgn",
                      "d/none.pgn",
                      "GAMES.PGN",
                      "~PXGm01.txt",
                      "Trial99.txt",
                      "Trial09.txt",
                      "a1.txt",
                      "game9.pgn",
                      "part7.text",
                      "ab1.tar.gz",
                      "games",
                      "d",
                      "d/",
                      "Parvex.INI",
                      "d/Parvex.INI",
                      "link.pgn",
                      "ro.pgn",
                      "dir.pgn",
                      "dangling.pgn",
                      "Жук01.txt",
                      "d/Müller01.txt",
                      "ab1.тхт",
                      "./Trial01.txt",
                      "+",
                      "*",
                      "**",
                      "*x",
                      "+x",
                      ".",
                      "?",
                      "my games.pgn"};
// Names that a shell-style pattern search misses: a leading dot is skipped by "*", and "x[1].pgn"
// read as a pattern matches "x1.pgn" but not itself.
const Words kHiddenNames = {".g01.pgn", "d/.g01.pgn", "x[1].pgn",
                            "[a].pgn",  "x[1]*.pgn",  ".Parvex.INI"};
const Words kPatternNames = {"g?mes.pgn", "gam*.pgn", "Trial0?.txt", "T*", "d/g*.pgn", "*.pgn"};
const Words kSpecialNames = {"fifo.pgn", "zero.pgn", "null.pgn", "full.pgn"};

// Names that often meet: sources, destinations and links to each other.
const Words kMeetingNames = {"games.pgn", "Trial01.txt", "Trial02.txt", "Trial03.txt",
                             "link.pgn",  "d/games.pgn", "Trial.txt",   "+"};

// Of 24 draws, 12 give a plain name, 4 a meeting one, 2 a hidden one, 2 a pattern and 2 a name
// with a control character put in. One gives a special file and one an overlong name; without
// specialFiles both of these give the overlong one.
std::string Name(Random& r, const GeneratorOptions& o) {
  int kind = static_cast<int>(r.Below(24));
  std::string name;
  if (kind >= 20) {
    name = r.Pick(kMeetingNames);
  } else if (kind < 12) {
    name = r.Pick(kNames);
  } else if (kind < 14) {
    name = r.Pick(kHiddenNames);
  } else if (kind < 16) {
    name = r.Pick(kPatternNames);
  } else if (kind < 17 && o.specialFiles) {
    name = r.Pick(kSpecialNames);
  } else if (kind < 18) {
    // Without the directory the name has 61 to 80 bytes, with it 63 to 82, so the lengths fall on
    // both sides of the 63 that a name slot holds.
    name = (r.Chance(0.5) ? "d/" : "") + std::string(55 + r.Below(20), 'b') + "01.txt";
  } else {
    name = r.Pick(kNames);
    // Inserting at position 2 or later, or at the end of a shorter name, leaves a leading "d/" in
    // one piece.
    size_t at = std::min(name.size(), 2 + r.Below(8));
    name.insert(at, r.Pick(kControls));
  }
  return name;
}

// Mostly a value that suits the item, but in 15% of calls one from a list chosen without looking
// at it. The item is compared as text, so "4:" or "005" gets a file name like the items that are
// not listed here.
std::string Value(Random& r, const std::string& item, const GeneratorOptions& o) {
  if (r.Chance(0.15)) {
    switch (r.Below(4)) {
      case 0:
        return r.Pick(kActionValues);
      case 1:
        return r.Pick(kGamesValues);
      case 2:
        return r.Pick(kSignalValues);
      default:
        return Name(r, o);
    }
  }
  if (item == "1") return r.Pick(kActionValues);
  if (item == "3") return r.Pick(kOptionValues);
  if (item == "4") return r.Chance(0.5) ? r.Pick(kGamesValues) : r.Pick(kSignalValues);
  return Name(r, o);
}

// Draws again until the word has no slash. TypedLine repeats and joins these words, and "d/"
// repeated would put slashes past the second place, against the rule kept for kNames.
std::string WithoutSlash(Random& r, const GeneratorOptions& o) {
  for (;;) {
    std::string word;
    switch (r.Below(6)) {
      case 0:
        word = r.Pick(kAnswers);
        break;
      case 1:
        word = r.Pick(kItemNumbers);
        break;
      case 2:
        word = r.Pick(kGamesValues);
        break;
      case 3:
        word = r.Pick(kControls);
        break;
      case 4:
        word = r.Pick(kSignalValues);
        break;
      default:
        word = Name(r, o);
    }
    if (word.find('/') == std::string::npos) return word;
  }
}

// Returns one line without its end, which Typed adds. Out of 100 lines, 38 are item commands, 17
// empty, 13 answers, 10 underwrite lines, 3 help, 2 quit, 10 salads, 4 long and 3 control
// characters. Each test relies on the ones before it having returned, so a new share shifts the
// bounds after it.
std::string TypedLine(Random& r, const GeneratorOptions& o) {
  size_t kind = r.Below(100);
  if (kind < 38) {  // an item command
    std::string item = r.Pick(kItemNumbers);
    std::string line = item;
    if (r.Chance(0.7)) line += r.Pick(kSeparators) + Value(r, item, o);
    if (r.Chance(0.04)) line += " extra";
    if (r.Chance(0.1))
      line = std::string(1 + r.Below(3), ' ') + line + std::string(r.Below(3), ' ');
    return line;
  }
  if (kind < 55) return "";
  if (kind < 68) return r.Pick(kAnswers);
  if (kind < 78) {
    if (r.Chance(0.2)) {  // a random underwrite line
      const std::string letters = "ab.*?[ 0123456789_x";
      std::string line;
      for (size_t n = 1 + r.Below(10); n > 0; --n) line += letters[r.Below(letters.size())];
      return line;
    }
    return r.Pick(kUnderwrites);
  }
  if (kind < 81) return r.Pick(kHelp);
  if (kind < 83) return r.Pick(kQuit);
  if (kind < 93) {  // a salad of tokens
    std::string line;
    for (size_t n = 1 + r.Below(6); n > 0; --n)
      line += (line.empty() ? "" : r.Pick(kSeparators)) + WithoutSlash(r, o);
    return line;
  }
  if (kind < 97) {  // a long line
    std::string token = WithoutSlash(r, o);
    // An empty token would keep the loop below from ever reaching its length.
    if (token.empty()) token = "x";
    // About 70% of these lines aim at 60 to 89 bytes, 27% at 100 to 6099 and 3% at 65536 or more,
    // past what a 16-bit length can count. The last token may run over the target.
    size_t length = r.Chance(0.7)   ? 60 + r.Below(30)
                    : r.Chance(0.9) ? 100 + r.Below(6000)
                                    : 65536 + r.Below(70000);
    std::string line = r.Chance(0.5) ? r.Pick(kItemNumbers) + " " : "";
    while (line.size() < length) line += token;
    return line;
  }
  std::string line = r.Chance(0.5) ? r.Pick(kItemNumbers) + " " : "";
  for (size_t n = 1 + r.Below(5); n > 0; --n) line += r.Pick(kControls);
  return line;
}

std::string Typed(Random& r, const GeneratorOptions& o) {
  std::string typed;
  // Drawn for each line, so one input can mix both line ends.
  auto end = [&]() { return r.Chance(0.82) ? std::string("\n") : std::string("\r\n"); };
  // A quarter of the inputs have up to 20 lines, the others up to 7; none at all is possible.
  size_t lines = r.Below(4) == 0 ? r.Below(21) : r.Below(8);
  for (size_t i = 0; i < lines; ++i) typed += TypedLine(r, o) + end();
  if (r.Chance(0.55))
    for (size_t n = 1 + r.Below(5); n > 0; --n) typed += end();
  if (r.Chance(0.25)) {
    std::string last = r.Chance(0.5) ? r.Pick(kAnswers) : TypedLine(r, o);
    // The input is meant to stop here without a line end; an empty last line would add nothing, so
    // "c" takes its place.
    typed += last.empty() ? "c" : last;
  }
  return typed;
}

// ---------------------------------------------------------------------------
// The files of the scratch directory.

std::string LineEnd(Random& r) {
  // Half \r\n, 40% \n and 10% a lone \r. Callers draw once per line, so a file can mix all three.
  size_t k = r.Below(10);
  return k < 5 ? "\r\n" : k < 9 ? "\n" : "\r";
}

// Up to five games, so the text may be empty. Move lines are drawn one by one: a comment opened
// with "{" may stay open, and results or "<<" may turn up in the middle of a game.
std::string SourceText(Random& r) {
  static const Words kTags = {"[Event \"x\"]", "[White \"A  B\"]", "[Result \"1-0\"]",
                              "[Site \"{\"]", "  [Round \"1\"]  "};
  static const Words kMoves = {"1. e4 e5 2. Nf3 Nc6",
                               "1.d4 d5 {a comment",
                               "closing} 2. c4",
                               "1-0",
                               "0-1",
                               "1/2-1/2",
                               "*",
                               "3. Bb5 a6 1-0",
                               "  \t 1/2",
                               "<<",
                               " << ",
                               "<<x",
                               "<<\t",
                               "{ 1-0",
                               "} *",
                               "e4 {x} 0-1"};
  std::string text;
  for (size_t g = r.Below(6); g > 0; --g) {
    for (size_t t = r.Below(4); t > 0; --t) text += r.Pick(kTags) + LineEnd(r);
    if (r.Chance(0.7)) text += LineEnd(r);
    for (size_t m = 1 + r.Below(4); m > 0; --m) {
      if (r.Chance(0.01)) {
        std::string longLine;
        size_t length = r.Chance(0.8) ? 100 + r.Below(400) : 5000 + r.Below(2000);
        while (longLine.size() < length) longLine += "e4 e5 ";
        text += longLine + LineEnd(r);
      } else {
        text += r.Pick(kMoves) + LineEnd(r);
      }
    }
    for (size_t e = r.Below(3); e > 0; --e) text += LineEnd(r);
  }
  // The extra 1 allows the very end as a place and keeps the range from being zero for an empty
  // text.
  if (r.Chance(0.05)) text.insert(r.Below(text.size() + 1), std::string(1, '\0'));
  // Character 26 serves as an end-of-text mark (KeptByAppending in check.cc cuts there); half of
  // the time more text follows it.
  if (r.Chance(0.08)) text += "\x1a" + std::string(r.Chance(0.5) ? "after the end\r\n" : "");
  // Leaves the last line unfinished. After \r\n only the \n goes, so a lone \r stays.
  if (r.Chance(0.2) && !text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

void AddFile(DialogueCase& c, const std::string& path, const std::string& bytes, int mode = 0644) {
  c.entries.push_back({CaseEntry::kFile, path, bytes, mode});
}

// Compares spellings, not places: "./Trial.txt" and "Trial.txt" count as two paths. The settings
// path counts as taken too, since that file is made from its own fields and not from an entry.
bool Has(const DialogueCase& c, const std::string& path) {
  if (c.settingsPath && *c.settingsPath == path) return true;
  for (const CaseEntry& e : c.entries)
    if (e.path == path) return true;
  return false;
}

// May run after ScenarioRecord. The names both could use are tested with Has first, so a
// scenario's own files are not added a second time with other content.
void AddFixtures(Random& r, DialogueCase& c, const GeneratorOptions& o) {
  if (!Has(c, "d")) c.entries.push_back({CaseEntry::kDirectory, "d", "", 0755});
  struct Candidate {
    const char* path;
    double chance;
  };
  static const Candidate kFiles[] = {
      {"games.pgn", 0.5},   {"d/games.pgn", 0.5},    {"Trial01.txt", 0.4},    {"Trial02.txt", 0.4},
      {"Trial.txt", 0.25},  {"d/Trial01.txt", 0.25}, {"d/Trial02.txt", 0.15}, {"Trial03.txt", 0.15},
      {"book.txt", 0.2},    {"out01.pgn", 0.15},     {"my games.pgn", 0.15},  {"GAMES.PGN", 0.1},
      {"~PXGm01.txt", 0.1}, {".g01.pgn", 0.15},      {"d/.g01.pgn", 0.1},     {"x[1].pgn", 0.1},
      {"[a].pgn", 0.05},    {"x[1]*.pgn", 0.05},
  };
  for (const Candidate& f : kFiles)
    if (r.Chance(f.chance) && !Has(c, f.path)) AddFile(c, f.path, SourceText(r));
  if (Has(c, "games.pgn") && !Has(c, "link.pgn") && r.Chance(0.1))
    c.entries.push_back({CaseEntry::kLink, "link.pgn", "games.pgn", 0});
  // No step here makes nowhere.pgn, so this link leads to nothing.
  if (r.Chance(0.05) && !Has(c, "dangling.pgn"))
    c.entries.push_back({CaseEntry::kLink, "dangling.pgn", "nowhere.pgn", 0});
  if (r.Chance(0.1) && !Has(c, "ro.pgn")) AddFile(c, "ro.pgn", SourceText(r), 0444);
  if (r.Chance(0.08) && !Has(c, "dir.pgn"))
    c.entries.push_back({CaseEntry::kDirectory, "dir.pgn", "", 0755});
  if (!Has(c, "Trial03.txt") && r.Chance(0.05))
    c.entries.push_back({CaseEntry::kDirectory, "Trial03.txt", "", 0755});
  if (o.specialFiles) {
    // Opening a fifo can wait until something opens its other end, /dev/zero never ends, and
    // /dev/full fails writes for lack of space. Such entries appear only when specialFiles is set.
    if (r.Chance(0.3)) c.entries.push_back({CaseEntry::kFifo, "fifo.pgn", "", 0});
    if (!Has(c, "Trial01.txt") && r.Chance(0.15))
      c.entries.push_back({CaseEntry::kFifo, "Trial01.txt", "", 0});
    if (!Has(c, "d/Trial01.txt") && r.Chance(0.1))
      c.entries.push_back({CaseEntry::kFifo, "d/Trial01.txt", "", 0});
    if (r.Chance(0.2)) c.entries.push_back({CaseEntry::kLink, "zero.pgn", "/dev/zero", 0});
    if (r.Chance(0.1)) c.entries.push_back({CaseEntry::kLink, "null.pgn", "/dev/null", 0});
    if (r.Chance(0.1)) c.entries.push_back({CaseEntry::kLink, "full.pgn", "/dev/full", 0});
  }
}

// ---------------------------------------------------------------------------
// Settings files.

std::string RandomRecord(Random& r, const GeneratorOptions& o) {
  // All zero bytes means empty texts everywhere, as a text slot starts with its length.
  std::string record(kRecordSize, '\0');
  static const Words kVersions = {"@3.4", "3.5", "@3.5x", "@3.6"};
  // "@3.5" is what DecodeSettingsFile looks for; of the rare others, "@3.5x" still contains it.
  SetText(record, kVersionAt, 7, r.Chance(0.92) ? "@3.5" : r.Pick(kVersions));
  record[kActionAt] = static_cast<char>(r.Chance(0.85) ? r.Below(3) : r.Below(256));
  record[kOptionAt] = static_cast<char>(r.Chance(0.85) ? r.Below(4) : r.Below(256));
  static const std::vector<int> kGood = {1, 2, 3, 5, 10, 13, 26, 200, 16000};
  // Out of range as a signed 16-bit number, except the last: 10 * 256 + 13 = 2573 is allowed but
  // is stored as the bytes 13 and 10, a line end inside the record.
  static const std::vector<int> kBad = {0, -1, -32768, 16001, 32767, -200, 10 * 256 + 13};
  int games = r.Chance(0.3) ? 1 + static_cast<int>(r.Below(16000)) : r.Pick(kGood);
  if (r.Chance(0.25)) games = r.Pick(kBad);
  // Low byte first: 16000 is 0x3e80 and is stored as 0x80, 0x3e. Negative numbers keep their two's
  // complement bits, so -200 becomes 0x38, 0xff.
  record[kGamesAt] = static_cast<char>(games & 0xff);
  record[kGamesAt + 1] = static_cast<char>((games >> 8) & 0xff);
  if (!r.Chance(0.05)) SetText(record, kSignalAt, 9, r.Pick(kSignalValues));
  // Often the names of the record are few, so that sources, destinations and
  // derived names meet.
  const bool meeting = r.Chance(0.35);
  auto name = [&]() {
    if (r.Chance(0.05)) return std::string();
    return meeting ? r.Pick(kMeetingNames) : Name(r, o);
  };
  if (meeting && r.Chance(0.5)) record[kOptionAt] = static_cast<char>(r.Below(4));
  SetText(record, kSourceAt, 63, name());
  SetText(record, kDestinationAt, 63, name());
  // The first `sources` slots are filled; the small chance for the others leaves a name standing
  // behind empty slots.
  size_t sources = r.Below(11);
  for (size_t i = 0; i < 10; ++i)
    if (i < sources || r.Chance(0.05)) SetText(record, kSourcesAt + 64 * i, 63, name());
  size_t named = r.Below(11);
  // With three names drawn, the "+" lands in slot 0 to 3, either in place of a name or right after
  // the last. The value 10 matches no slot, so no "+" is placed by position.
  size_t plus = r.Chance(0.8) ? r.Below(named + 1) : 10;
  for (size_t i = 0; i < 10; ++i) {
    if (i == plus)
      SetText(record, kDestinationsAt + 64 * i, 63, "+");
    else if (i < named || r.Chance(0.03))
      SetText(record, kDestinationsAt + 64 * i, 63, name());
  }
  // Damage the screen could never make: lengths past their slot, bytes left
  // behind the texts.
  if (r.Chance(0.08)) {
    static const size_t kTexts[] = {kSignalAt, kSourceAt, kDestinationAt, kSourcesAt,
                                    kDestinationsAt};
    // Lengths from 10 to 255: always past the nine characters of the signal, and from 64 up past a
    // name slot into the bytes after it.
    record[kTexts[r.Below(5)]] = static_cast<char>(10 + r.Below(246));
  }
  // Hits bytes 18 to 1435. The version, action, option and game count before them and the end byte
  // after them are left alone.
  if (r.Chance(0.08))
    for (size_t n = 1 + r.Below(8); n > 0; --n)
      record[kSignalAt + r.Below(kTextSize - kSignalAt)] = static_cast<char>(r.Below(256));
  return record;
}

// Settings that lead the run to where sources, destinations and derived
// names meet, with the files that make them meet.
std::string ScenarioRecord(Random& r, DialogueCase& c) {
  // Starts from a valid record with action 1 or 2 and one to three games per file, and lets the
  // switch bend it. It also adds files to `c`, so it has to run before AddFixtures.
  std::string record(kRecordSize, '\0');
  SetText(record, kVersionAt, 7, "@3.5");
  record[kActionAt] = static_cast<char>(r.Chance(0.4) ? 2 : 1);
  record[kOptionAt] = static_cast<char>(r.Below(4));
  record[kGamesAt] = static_cast<char>(1 + r.Below(3));
  SetText(record, kSignalAt, 9, "<<");
  std::string games;
  // Two to six short games; about 30% lack the "<<" line after them, which is the signal set
  // above.
  for (size_t g = 2 + r.Below(5); g > 0; --g)
    games += "[Event \"g" + std::to_string(g) + "\"]" + LineEnd(r) + LineEnd(r) + "1. e4 1-0" +
             LineEnd(r) + (r.Chance(0.7) ? "<<" + LineEnd(r) : "");
  std::string source = "games.pgn";
  Words destinations = {"Trial01.txt", "+"};
  size_t scenario = r.Below(9);
  switch (scenario) {
    case 8:  // so many destinations that the derived names run out
      games.clear();
      // The bound is drawn anew before each pass, so the count lies between 115 and 134 and tends
      // towards the low end. At one game per file that is more pieces than two digits can number.
      for (int g = 0; g < 115 + static_cast<int>(r.Below(20)); ++g)
        games += "[Event \"g" + std::to_string(g) + "\"]\r\n1. e4 1-0\r\n<<\r\n";
      record[kGamesAt] = 1;
      destinations = {"Trial90.txt", "+"};
      break;
    case 7: {  // an existing destination whose name the file search does not find
      const std::string name = r.Pick(kHiddenNames);
      // In 30% of these cases the name is the single destination of a Combine run, otherwise the
      // first destination of the list with "+" after it.
      if (r.Chance(0.3)) {
        record[kActionAt] = 0;
        SetText(record, kDestinationAt, 63, name);
        SetText(record, kSourcesAt, 63, "games.pgn");
      } else {
        destinations = {name, "+"};
      }
      if (name != "d/.g01.pgn" || r.Chance(0.5)) AddFile(c, name, "kept by the user\r\n");
      break;
    }
    case 0:  // a derived name reaches the source
      source = "Trial02.txt";
      break;
    case 1:  // a derived name comes back to one written earlier
      destinations = {"Trial02.txt", "Trial01.txt", "+"};
      break;
    case 2:  // a derived name is a link to the source
      c.entries.push_back({CaseEntry::kLink, "Trial02.txt", "games.pgn", 0});
      break;
    case 3:  // appending to a file with an end-of-text mark near its end
      record[kOptionAt] = static_cast<char>(2 + r.Below(2));
      // The mark is byte 5 of a file of 6 + n bytes. With n up to 127 it lies within the last 128
      // bytes, where KeptByAppending finds it; from 128 on it lies before them and the whole file
      // counts as kept.
      AddFile(c, "Trial01.txt", "old\r\n\x1a" + std::string(r.Below(140), 'z'));
      break;
    case 4:  // a destination that cannot be opened
      if (r.Chance(0.5))
        c.entries.push_back({CaseEntry::kDirectory, "Trial02.txt", "", 0755});
      else
        AddFile(c, "Trial02.txt", "read only\r\n", 0444);
      break;
    case 5:  // ten named destinations and more pieces than names
      destinations.clear();
      // Gives x10.pgn to x100.pgn, which fills all ten slots and leaves none for "+".
      for (int i = 1; i <= 10; ++i) destinations.push_back("x" + std::to_string(i) + "0.pgn");
      break;
    default:  // Combine: a source that is the destination under another spelling
      record[kActionAt] = 0;
      SetText(record, kDestinationAt, 63, "Trial.txt");
      SetText(record, kSourcesAt, 63, "games.pgn");
      SetText(record, kSourcesAt + 64, 63, "./Trial.txt");
      if (r.Chance(0.5)) AddFile(c, "Trial.txt", "old\r\n");
  }
  // Comes after the switch, because scenarios replace the source name or the games.
  AddFile(c, source, games);
  SetText(record, kSourceAt, 63, source);
  for (size_t i = 0; i < destinations.size(); ++i)
    SetText(record, kDestinationsAt + 64 * i, 63, destinations[i]);
  return record;
}

// Makes one to three edits on its own copy, so a file from the pool stays as it was.
std::string Damage(Random& r, std::string file) {
  for (size_t n = 1 + r.Below(3); n > 0; --n) {
    // An earlier edit may have emptied the file; the position drawn next needs at least one byte.
    if (file.empty()) file = "\r\n";
    size_t at = r.Below(file.size());
    switch (r.Below(9)) {
      case 0:
        file[at] = static_cast<char>(file[at] ^ (1 << r.Below(8)));
        break;
      case 1:
        file[at] = static_cast<char>(r.Below(256));
        break;
      case 2:  // a byte of the body becomes one of the markers, or 0 or 255
        // The body starts after the six markers. A marker copied into it stands for a whole run:
        // file[1] there unpacks to 256 zero bytes and can push the record past its size.
        if (file.size() > 6) {
          at = 6 + r.Below(file.size() - 6);
          size_t which = r.Below(8);
          file[at] = which < 6 ? file[which] : which == 6 ? '\0' : '\xff';
        }
        break;
      case 3:
        file.resize(r.Below(file.size()));
        break;
      case 4:
        file.erase(at, 1);
        break;
      case 5:
        file.insert(at, 1, static_cast<char>(r.Below(256)));
        break;
      case 6:
        // In an undamaged file these are the closing \r\n, removed whole or by half.
        if (file.size() >= 2) file.resize(file.size() - (r.Chance(0.5) ? 2 : 1));
        break;
      case 7:
        // Either repeats up to 15 bytes of the file or adds 1500 equal ones, which takes it past
        // the 1437 bytes that DecodeSettingsFile accepts.
        file += r.Chance(0.8) ? file.substr(at, r.Below(16)) : std::string(1500, file[at]);
        break;
      default:
        if (size_t v = file.find("@3.5"); v != std::string::npos) file[v + 3] = '6';
    }
  }
  return file;
}

std::optional<std::string> SettingsFile(Random& r, const std::vector<std::string>& pool,
                                        const GeneratorOptions& o) {
  // Another round is needed only when the encoder found no free marker. With an empty pool the
  // shares meant for it fall to random records; the 30% without a file stay.
  for (int attempt = 0; attempt < 8; ++attempt) {
    size_t kind = r.Below(100);
    std::optional<std::string> file;
    if (kind < 30) return std::nullopt;
    if (kind < 55 && !pool.empty()) {
      file = r.Pick(pool);
    } else if (kind < 75 && !pool.empty()) {
      file = Damage(r, r.Pick(pool));
    } else {
      file = EncodeSettingsRecord(RandomRecord(r, o));
      if (file && r.Chance(0.25)) file = Damage(r, *file);
    }
    if (file) return file;
  }
  return std::nullopt;
}

// Makes the sources large enough for a run to take a while, and kills the
// program at some moment of it.
void Interrupt(Random& r, DialogueCase& c) {
  // Grows every plain file to at least 1 MiB, old destinations as well as sources, and keeps its
  // first bytes. Files named Parvex.INI are passed over, since games added there would spoil them
  // as settings.
  for (CaseEntry& e : c.entries) {
    if (e.kind != CaseEntry::kFile || e.path.find("Parvex.INI") != std::string::npos) continue;
    std::string game = "[Event \"long\"]\r\n\r\n1. e4 e5 2. Nf3 Nc6 1-0\r\n<<\r\n\r\n";
    std::string text = e.bytes;
    while (text.size() < (1u << 20)) text += game;
    e.bytes = text;
  }
  // Between 0.002 and 0.401 seconds in steps of a millisecond, which FormatCase writes without
  // loss.
  c.killAfter = 0.002 + static_cast<double>(r.Below(400)) / 1000;
}

}  // namespace

// Unsigned arithmetic wraps by definition, so the sequence depends on the state alone. The added
// constant is odd, so the state passes through all 2^64 values before it repeats.
uint64_t Random::Next() {
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// Packs a full record: each zero byte becomes the first marker, and long runs of it shrink to one
// byte of another marker. Gives nothing for a wrong size or when no byte value is free to serve as
// a marker.
std::optional<std::string> EncodeSettingsRecord(const std::string& record) {
  if (record.size() != kRecordSize) return std::nullopt;
  std::string text = record.substr(0, kTextSize);
  // Starts at byte 6, because the six bytes before it are overwritten with the markers.
  std::set<unsigned char> used(text.begin() + 6, text.end());
  std::string markers;
  // Takes the lowest values that the body does not use; a marker that also occurred as data would
  // be unpacked into zeros. 0 is the value being packed, 10 and 13 form line ends, and 255 fills
  // missing markers below. If the body uses 0, 1, 4 and 9, the markers are 2, 3, 5, 6, 7 and 8.
  for (int v = 1; v <= 254 && markers.size() < 6; ++v)
    if (v != 10 && v != 13 && !used.count(static_cast<unsigned char>(v)))
      markers += static_cast<char>(v);
  if (markers.empty()) return std::nullopt;
  for (size_t i = 0; i < 6; ++i) text[i] = i < markers.size() ? markers[i] : '\xff';
  std::replace(text.begin() + 6, text.end(), '\0', markers[0]);
  // Longest runs first, or the short ones would use up the zeros. A run of 300 becomes 256 + 33 +
  // 8 + 2 + 1, five bytes. With fewer markers the short lengths go unused.
  for (size_t h = 1; h < markers.size(); ++h)
    ReplaceRuns(text, markers[0], kRunLengths[h - 1], markers[h]);
  return text + "\r\n";
}

// Undoes EncodeSettingsRecord and returns a full record or nothing, so a damaged file never yields
// a record of another size. The last two bytes are dropped without a look at what they are.
std::optional<std::string> DecodeSettingsFile(const std::string& file) {
  if (file.size() < 2 || file.size() > kRecordSize) return std::nullopt;
  std::string text = file.substr(0, file.size() - 2);
  // The packed form has no zero byte, so text from the first one on is ignored.
  text = text.substr(0, text.find('\0'));
  if (text.find("@3.5") == std::string::npos || text.size() < 6) return std::nullopt;
  const char zero = text[0];
  // Takes the markers in reverse order of packing. When damage has made two of them equal, the
  // later one uses up that byte and its shorter length applies.
  for (size_t h = 5; h >= 1; --h) {
    const char marker = text[h];
    const size_t length = kRunLengths[h - 1];
    std::string body;
    for (size_t i = 6; i < text.size(); ++i) {
      if (text[i] != marker) {
        body += text[i];
      } else if (marker == zero) {
        return std::nullopt;  // expands without end
      } else {
        body.append(length, zero);
      }
      // Checked after each step, so a body full of markers cannot grow far past the record's size.
      if (6 + body.size() > kTextSize) return std::nullopt;
    }
    text = text.substr(0, 6) + body;
  }
  if (text.size() != kTextSize) return std::nullopt;
  // The markers belong to the packed form; a record built here holds zeros in their place. The end
  // byte added at the return brings 1436 up to 1437.
  for (size_t i = 0; i < 6; ++i) text[i] = '\0';
  std::replace(text.begin() + 6, text.end(), zero, '\0');
  return text + '\0';
}

DialogueCase GenerateCase(uint64_t seed, uint64_t index, const std::vector<std::string>& pool,
                          const GeneratorOptions& o) {
  // The same seed and index repeat a case only with the same pool and options, because both steer
  // the draws. The 1 added to the index keeps index 0 from dropping out of the mix.
  Random r(seed * 0x100000001b3ull ^ (index + 1) * 0x9e3779b97f4a7c15ull);
  r.Next();
  DialogueCase c;
  if (r.Chance(0.15)) {
    // Runs before AddFixtures so that the scenario's files claim their names first. No arguments
    // are set on this path, which is why the settings go to plain "Parvex.INI".
    std::optional<std::string> file = EncodeSettingsRecord(ScenarioRecord(r, c));
    AddFixtures(r, c, o);
    if (file) {
      c.settingsPath = "Parvex.INI";
      c.settings = *file;
    }
    c.typed = r.Chance(0.5) ? std::string(1 + r.Below(4), '\n') : Typed(r, o);
    if (o.interrupt && r.Chance(0.5)) Interrupt(r, c);
    return c;
  }
  AddFixtures(r, c, o);
  // 45% of the cases run without arguments. The directory of a single argument decides where the
  // settings belong: "d/games.pgn" leads to "d/Parvex.INI". With two arguments SettingsPathFor
  // gives an empty path and no settings file is placed for the run.
  size_t args = r.Below(100);
  if (args < 45) {
  } else if (args < 80) {
    c.args = {"d/games.pgn"};
  } else if (args < 85) {
    c.args = {"games.pgn"};
  } else if (args < 89) {
    c.args = {"d/none.pgn"};
  } else if (args < 92) {
    c.args = {"d/"};
  } else if (args < 94) {
    c.args = {""};
  } else if (args < 97) {
    c.args = {"d/games.pgn", "games.pgn"};
  } else if (o.specialFiles) {
    c.args = {r.Chance(0.5) ? "./fifo.pgn" : "./zero.pgn"};
  } else {
    c.args = {"d/my games.pgn"};
  }
  const std::string settingsPath = SettingsPathFor(c.args);
  if (!settingsPath.empty() && !Has(c, settingsPath)) {
    // Sometimes a fifo or a directory stands where the settings file belongs.
    if (o.specialFiles && r.Chance(0.1)) {
      c.entries.push_back({CaseEntry::kFifo, settingsPath, "", 0});
    } else if (r.Chance(0.03)) {
      c.entries.push_back({CaseEntry::kDirectory, settingsPath, "", 0755});
    } else if (std::optional<std::string> file = SettingsFile(r, pool, o)) {
      c.settingsPath = settingsPath;
      c.settings = *file;
    }
  }
  // Now and then a settings file where this run does not look for it.
  const std::string other = settingsPath == "Parvex.INI" ? "d/Parvex.INI" : "Parvex.INI";
  // Added as an ordinary entry, since `c.settings` is kept for the file that this run looks for.
  if (!Has(c, other) && r.Chance(0.08))
    if (std::optional<std::string> file = SettingsFile(r, pool, o)) AddFile(c, other, *file);
  c.typed = Typed(r, o);
  // Piped input: the first pieces small, the rest at once (the pauses between
  // pieces must not add up to the time limit).
  if (o.pipedInput && r.Chance(0.2))
    for (size_t at = 0; at < c.typed.size() && c.inputPieces.size() < 40;) {
      // At most 40 pieces of 1 to 16 bytes, so no more than 640 bytes arrive in small parts. The
      // last piece may reach past the end of the typed text.
      size_t piece = 1 + r.Below(16);
      c.inputPieces.push_back(piece);
      at += piece;
    }
  if (o.closedOutput && r.Chance(0.3)) c.closeOutputAfter = r.Below(3000);
  // Comes last so that it enlarges every file the steps above have added.
  if (o.interrupt && r.Chance(0.5)) Interrupt(r, c);
  return c;
}
