// One case of the dialogue fuzzer: everything a run of the program depends
// on (the files of its scratch directory, the settings file, the command
// line, the typed bytes and how they arrive), and its text form, the case
// file that the fuzzer writes and the tests replay.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CaseEntry {
  enum Kind { kFile, kDirectory, kLink, kFifo };
  Kind kind = kFile;
  std::string path;   // relative to the scratch directory
  std::string bytes;  // a file's content, or a link's target
  int mode = 0644;    // a file's permissions
};

struct DialogueCase {
  std::string note;  // what the case shows
  std::vector<std::string> args;
  std::vector<CaseEntry> entries;           // in the order they are made
  std::optional<std::string> settingsPath;  // the settings file, relative to the scratch directory
  std::string settings;                     // its bytes
  std::string typed;                        // all of standard input
  std::vector<size_t> inputPieces;          // empty: standard input is a file
  std::optional<size_t> closeOutputAfter;   // set: the output pipe is closed after these bytes
  std::optional<double> timeLimit;          // set: seconds for this case instead of the default
  std::optional<double> killAfter;          // set: the program is killed after these seconds
};

// Bytes as text on one line: printable characters stand for themselves,
// others are written \n, \r, \t, \\ or \xHH; a blank at either end is \x20.
std::string Escape(std::string_view bytes);
bool Unescape(std::string_view text, std::string& bytes);
std::string Hex(std::string_view bytes);
bool Unhex(std::string_view text, std::string& bytes);

std::string FormatCase(const DialogueCase& c);
// False, with the reason in `error`, when `text` is not a case file.
bool ParseCase(std::string_view text, DialogueCase& c, std::string& error);
