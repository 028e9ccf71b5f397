// Text files, read and written line by line.
//
// Reading: carriage return, carriage return + line feed and line feed alone
// each end one line; no line is ever cut, whatever its length. A character 26
// ends the text: nothing from it on is read. Writing: every line written ends
// with carriage return and line feed. Result codes are the system's error
// values, 0 for success.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"
#include "platform/raw_file.h"

struct TextReader {
  RawFile file;
  std::vector<char> buffer;  // the bytes read, then 64 bytes that blocks may look past `end` into
  size_t pos = 0;            // next unread byte of buffer
  size_t end = 0;            // bytes of buffer filled
  // The 64-byte block of the buffer at `block` (a multiple of 64; all bits
  // set when none) and one bit per byte of it that is a CR, LF or 26.
  size_t block = ~size_t{0};
  uint64_t stops = 0;
  bool fileDone = false;   // the file has been read to its end
  bool textEnded = false;  // nothing is left but possibly a character 26
  int error = 0;           // result code of a failed read, which also ends the text
  std::string joined;      // a line that did not stand whole in the buffer
};

// Opens `path` for reading, reading `bufferSize` bytes at a time. Returns 0
// or the result code of the failure. Only a regular file is opened (no open
// ever waits): a directory, a FIFO or a device is refused.
int OpenTextReader(TextReader& reader, const std::string& path, size_t bufferSize = 1 << 20);

// Reads the next line, without its line end. The view stays valid until the
// next call. At the end of the text it gives the empty line.
std::string_view ReadTextLine(TextReader& reader);

// True when, after the line just read, nothing is left but possibly a
// character 26 (also true once a read has failed; see `error`).
inline bool AtEndOfText(const TextReader& reader) {
  return reader.textEnded;
}

void CloseTextReader(TextReader& reader);

// The identity of the open file (exists false when none is open).
FileIdentity IdentityOfReader(const TextReader& reader);

struct TextWriter {
  RawFile file;
  std::string pending;  // bytes written but not yet handed to the file
  int error = 0;        // first result code met while writing; later writes are dropped
};

// Creates `path` or empties it. Returns 0 or the result code of the failure.
// As for reading, only a regular file is opened, and anything else is left
// untouched.
int CreateTextFile(TextWriter& writer, const std::string& path);

// Opens the existing `path` for writing after its content, first cutting it
// at the first character 26 within its last 128 bytes. Returns 0 or the
// result code of the failure.
int AppendTextFile(TextWriter& writer, const std::string& path);

void WriteText(TextWriter& writer, std::string_view text);
void WriteLineEnd(TextWriter& writer);  // carriage return, line feed

// Hands everything written so far to the file. Returns 0 when every write so
// far succeeded, otherwise the result code of the first failure.
int FlushTextWriter(TextWriter& writer);

// Hands everything to the file and closes it. Returns 0 when every write and
// the close succeeded, otherwise the result code of the first failure.
int CloseTextWriter(TextWriter& writer);

// The identity of the open file (exists false when none is open).
FileIdentity IdentityOfWriter(const TextWriter& writer);
