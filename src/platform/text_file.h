// Text files, read and written line by line.
//
// Reading: carriage return, carriage return + line feed and line feed alone
// each end one line; no line is ever cut, whatever its length. A character 26
// ends the text: nothing from it on is read. Writing: every line written ends
// with carriage return and line feed. Result codes are the system's error
// values, 0 for success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/directory.h"
#include "platform/raw_file.h"

// Bytes whose first one lies on a 64-byte boundary. The kernel copies to and
// from such a buffer at full speed; on some processors a buffer 16 bytes past
// a 32-byte boundary halves the speed of every read and write.
struct AlignedBytes {
  struct Release {
    void operator()(char* bytes) const;
  };
  std::unique_ptr<char[], Release> bytes;
  size_t size = 0;

  char* data() const { return bytes.get(); }
  char& operator[](size_t i) const { return bytes[i]; }
};

// `size` bytes, not set.
AlignedBytes NewAlignedBytes(size_t size);

// The reader's second thread, which reads the next part of a file while this
// one is used (defined in text_file.cc).
struct ReadAhead;
struct ReadAheadEnd {
  void operator()(ReadAhead* ahead) const;  // lets the thread finish its read, then ends it
};

struct TextReader {
  RawFile file;
  AlignedBytes
      buffer;  // `capacity` bytes read at a time, then 64 that blocks may look past `end` into
  size_t capacity = 0;
  size_t pos = 0;  // next unread byte of buffer
  size_t end = 0;  // bytes of buffer filled
  // The 64-byte block of the buffer at `block` (a multiple of 64; all bits
  // set when none) and one bit per byte of it that is a CR, LF or 26.
  size_t block = ~size_t{0};
  uint64_t stops = 0;
  bool fileDone = false;   // the file has been read to its end
  bool textEnded = false;  // nothing is left but possibly a character 26
  int error = 0;           // result code of a failed read, which also ends the text
  bool lineCut = false;    // that read failed within a line: the last line given is cut short
  std::string joined;      // a line that did not stand whole in the buffer
  // The scanners that take runs of lines use their fast build (see
  // byte_blocks.h) where it can run; the tests run both on the same input.
  bool fastBlocks = false;
  // After a full buffer (of at least kReadAheadSize) the next part of the
  // file is read ahead, by a thread kept from file to file; a shorter file
  // is read in place.
  std::unique_ptr<ReadAhead, ReadAheadEnd> ahead;
  bool readAsked = false;  // the thread is reading, or has read, the next part
};

// Buffers of at least this size are read ahead; smaller ones (the tests'
// own) are read in place, as handing each part to the thread would cost more.
inline constexpr size_t kReadAheadSize = 64 << 10;

// Opens `path` for reading, reading `bufferSize` bytes at a time. Returns 0
// or the result code of the failure. Only a regular file is opened (no open
// ever waits): a directory, a FIFO or a device is refused.
[[nodiscard]] int OpenTextReader(TextReader& reader, const std::string& path,
                                 size_t bufferSize = 1 << 20);

// Reads the next line, without its line end. The view stays valid until the
// next call. At the end of the text it gives the empty line.
std::string_view ReadTextLine(TextReader& reader);

// Reads the next line in pieces, so that a line of any length passes without
// being held: each piece is what of the line stands in the buffer from the
// read position on, valid until the next call. `lineEnded` is set with the
// last piece of the line, which may be empty; a line that stands whole in the
// buffer comes in one piece. At the end of the text it gives the empty line.
std::string_view ReadLinePiece(TextReader& reader, bool& lineEnded);

// True when, after the line just read, nothing is left but possibly a
// character 26 (also true once a read has failed; see `error` and `lineCut`).
inline bool AtEndOfText(const TextReader& reader) {
  return reader.textEnded;
}

void CloseTextReader(TextReader& reader);

// The identity of the open file (exists false when none is open).
FileIdentity IdentityOfReader(const TextReader& reader);

// The writer gathers what is written and hands it on about a mebibyte at a
// time, from a buffer aligned as above. A second thread of the writer's own
// writes what was handed on to the file while the next buffer is filled; a
// write's outcome is known once the writer is settled (FlushTextWriter,
// SettleTextWriter, TakeBackTo and CloseTextWriter settle it). A failure
// is also seen at the next hand-on: from then on `error` is set, so that the
// caller can stop at once. Where the process may use one processor only, or
// no thread or buffer can be had for it, the reader and the writer work in
// place, in the calling thread.
inline constexpr size_t kWriteSize = 1 << 20;     // handed on once this much is pending
inline constexpr size_t kMaxWriteRoom = 1 << 20;  // the most that WriteRoom gives at once

// The writing thread and the buffer it writes from (defined in text_file.cc).
struct WriteBehind;
struct WriteBehindEnd {
  void operator()(WriteBehind* behind) const;  // lets the thread finish its write, then ends it
};

struct TextWriter {
  RawFile file;
  AlignedBytes buffer;     // kWriteSize + kMaxWriteRoom bytes
  size_t pending = 0;      // bytes of buffer written but not yet handed on
  int error = 0;           // first result code met while writing; later writes are dropped
  uint64_t startSize = 0;  // the file's size when it was opened (after any cut)
  uint64_t handed = 0;     // bytes handed on since then (after a failure: those written)
  bool cut = false;        // the file was cut by TakeBackTo: nothing more is written
  std::unique_ptr<WriteBehind, WriteBehindEnd> behind;  // started at the first hand-on
};

// Creates `path` or empties it. Returns 0 or the result code of the failure.
// As for reading, only a regular file is opened, and anything else is left
// untouched.
[[nodiscard]] int CreateTextFile(TextWriter& writer, const std::string& path);

// Opens the existing `path` for writing after its content, first cutting it
// at the first character 26 within its last 128 bytes. Returns 0 or the
// result code of the failure.
[[nodiscard]] int AppendTextFile(TextWriter& writer, const std::string& path);

void WriteText(TextWriter& writer, std::string_view text);
void WriteLineEnd(TextWriter& writer);  // carriage return, line feed

// Room for `size` bytes (at most kMaxWriteRoom) right after what is pending,
// for a caller that builds its text in place; `Wrote` then says how many of
// them it filled. Nothing else may be written in between.
inline char* WriteRoom(TextWriter& writer, size_t size);
void Wrote(TextWriter& writer, size_t size);

// The bytes written since the file was opened, those still pending included.
inline uint64_t WrittenSoFar(const TextWriter& writer) {
  return writer.handed + writer.pending;
}

// Takes back what was written after the first `written` bytes since the file
// was opened: drops it from the buffer and, where it was already handed to
// the file, cuts the file there; after a cut the writer takes nothing more
// (what is written is dropped) and is only to be closed. Returns 0 when the
// file now holds exactly those bytes; otherwise the result code of the write
// that failed before them or of the cut.
[[nodiscard]] int TakeBackTo(TextWriter& writer, uint64_t written);

// Hands everything written so far to the file and waits for it. Returns 0
// when every write so far succeeded, otherwise the result code of the first
// failure.
[[nodiscard]] int FlushTextWriter(TextWriter& writer);

// Hands everything written so far on to the writing thread without waiting
// for the file; the outcome comes with the next settling.
void HandOnTextWriter(TextWriter& writer);

// What is known so far without waiting: the result code of the first failed
// write (0 while none failed), and in `inFile` the bytes written to the file
// since it was opened.
[[nodiscard]] int WriteOutcome(TextWriter& writer, uint64_t& inFile);

// Waits until everything handed on is in the file. Returns what
// FlushTextWriter returns, for what was handed on.
[[nodiscard]] int SettleTextWriter(TextWriter& writer);

// Hands everything to the file and closes it. Returns 0 when every write and
// the close succeeded, otherwise the result code of the first failure.
[[nodiscard]] int CloseTextWriter(TextWriter& writer);

// The identity of the open file (exists false when none is open).
FileIdentity IdentityOfWriter(const TextWriter& writer);

inline char* WriteRoom(TextWriter& writer, size_t) {
  return writer.buffer.data() + writer.pending;  // less than kWriteSize is ever pending here
}
