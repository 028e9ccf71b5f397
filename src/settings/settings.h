// The settings record: every setting of a program run, laid out to the byte
// as the settings file stores it (1437 bytes, numbers little-endian).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/characters.h"

// A text of at most N characters: a length byte, then room for N characters.
template <int N>
struct CountedString {
  uint8_t length;
  char text[N];
};

template <int N>
std::string_view View(const CountedString<N>& s) {
  return {s.text, s.length < N ? s.length : static_cast<size_t>(N)};
}

// Stores as much of `text` as N bytes hold in whole characters; the bytes
// after them are left alone.
template <int N>
void Assign(CountedString<N>& s, std::string_view text) {
  size_t n = WholeCharacters(text, N).size();
  std::memcpy(s.text, text.data(), n);
  s.length = static_cast<uint8_t>(n);
}

enum ActionKind : uint8_t { kCombine = 0, kSplit = 1, kCustomSplit = 2 };

enum OutputOption : uint8_t {
  kOverwriteNoWarning = 0,
  kOverwriteWarn = 1,
  kAppendNoWarning = 2,
  kAppendWarn = 3,
};

// The entries of each file list.
inline constexpr int kListEntries = 10;

// How many bytes of a file name count: the record keeps that many, the
// screen edits and checks names of that many, and a longer command-line
// parameter is refused.
inline constexpr size_t kNameCapacity = 63;

// The games per file that the screen accepts and a loaded file may bring.
inline constexpr int16_t kFewestGamesPerFile = 1;
inline constexpr int16_t kMostGamesPerFile = 16000;

using FileName = CountedString<kNameCapacity>;

struct [[gnu::packed]] Settings {
  uint8_t codecHeader[6];
  CountedString<7> versionTag;
  uint8_t action;        // an ActionKind; a damaged file may bring any byte
  uint8_t outputOption;  // an OutputOption; likewise
  int16_t gamesPerFile;
  CountedString<9> signalString;
  FileName splitSource;
  FileName combineDestination;
  FileName combineSources[kListEntries];
  FileName splitDestinations[kListEntries];
  uint8_t endByte;
};

static_assert(sizeof(Settings) == 1437);
static_assert(std::endian::native == std::endian::little);

// The list entry that means "further destinations as required".
inline constexpr std::string_view kAsRequired = "+";
// A file-name item given this text excludes (deletes) the name.
inline constexpr std::string_view kExcludedName = "*";

// The names the defaults give: the single file of an action, then the lists' two entries.
inline constexpr std::string_view kDefaultFileName = "Trial.txt";
inline constexpr std::string_view kDefaultFirstEntry = "Trial01.txt";
inline constexpr std::string_view kDefaultSecondEntry = "Trial02.txt";

// Fills the whole record with the defaults.
void SetDefaultSettings(Settings& settings);
// Brings the record to its canonical form: each list packed to the front, every
// byte past a text's length zero.
void CompactSettings(Settings& settings);
// Keeps one "+" entry right after the last named split destination.
void TerminateDestinationList(Settings& settings);
