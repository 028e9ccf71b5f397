// Makes the cases of the dialogue fuzzer from a seed and a run number: typed
// lines drawn from tokens that mean something to the settings screen, small
// PGN and text files in the scratch directory, a command line, and a settings
// file that is missing, one the program wrote, one of those damaged, or a
// record of random (sometimes impossible) values in the file's own encoding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialogue_fuzz/case.h"

// The splitmix64 sequence: the same numbers on every platform and library.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
  bool Chance(double p) { return static_cast<double>(Next() >> 11) * 0x1.0p-53 < p; }
  template <typename T>
  const T& Pick(const std::vector<T>& from) {
    return from[Below(from.size())];
  }

 private:
  uint64_t state_;
};

struct GeneratorOptions {
  bool specialFiles = false;  // fifos and device links where files are expected
  bool closedOutput = false;  // sometimes stop reading the output early
  bool interrupt = false;     // sometimes kill the program in the middle of a larger run
  bool pipedInput = true;     // sometimes feed standard input through a pipe
};

// The case of run `index` for `seed`; `pool` holds settings files the program
// wrote in earlier runs.
DialogueCase GenerateCase(uint64_t seed, uint64_t index, const std::vector<std::string>& pool,
                          const GeneratorOptions& options);

// The settings file codec, written here from the file's description: a
// 1437-byte record to the bytes of the file, and back (nothing when the file
// does not decode to a record).
std::optional<std::string> EncodeSettingsRecord(const std::string& record);
std::optional<std::string> DecodeSettingsFile(const std::string& file);
