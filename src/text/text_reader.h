// Text files, read line by line: carriage return, carriage return + line
// feed and line feed alone each end one line; no line is ever cut, whatever
// its length. A character 26 ends the text: nothing from it on is read.
// Result codes are the system's error values, 0 for success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/directory.h"

// A text reader: the open file, its buffer, the read position within it and
// the thread that reads ahead, all kept in text_reader.cc. The actions see the
// unread bytes through BufferedText and move on through ConsumeText.
struct ReaderState;
struct ReaderStateEnd {
  void operator()(ReaderState* state) const;  // lets a read ahead finish, then frees all
};
struct TextReader {
  std::unique_ptr<ReaderState, ReaderStateEnd> state;  // none until the first open
};

// Buffers of at least this size are read ahead; smaller ones (the tests'
// own) are read in place, as handing each part to the thread would cost more.
inline constexpr size_t kReadAheadSize = 64 << 10;

// Opens `path` for reading, reading `bufferSize` bytes at a time. Returns 0
// or the result code of the failure. Only a regular file is opened (no open
// ever waits): a directory, a FIFO or a device is refused.
[[nodiscard]] int OpenTextReader(TextReader& reader, const std::string& path,
                                 size_t bufferSize = 1 << 20);

// As OpenTextReader, on standard input, whatever it is (a pipe, a file, a
// terminal): it is read from where it stands.
[[nodiscard]] int OpenStandardInputReader(TextReader& reader, size_t bufferSize = 1 << 20);

// Has the buffer that OpenTextReader with `bufferSize` would have, opening no
// file, so that a caller can have it before it touches another file. Throws
// std::bad_alloc when there is no memory for it, as OpenTextReader does.
void PrepareTextReader(TextReader& reader, size_t bufferSize = 1 << 20);

// Reads the next line in pieces, so that a line of any length passes without
// being held: each piece is what of the line stands in the buffer from the
// read position on, valid until the next call. `lineEnded` is set with the
// last piece of the line, which may be empty; a line that stands whole in the
// buffer comes in one piece. At the end of the text it gives the empty line.
std::string_view ReadLinePiece(TextReader& reader, bool& lineEnded);

// True when, after the line just read, nothing is left but possibly a
// character 26 (also true once a read has failed; see ReadError).
bool AtEndOfText(const TextReader& reader);

// The result code of a failed read of the file (0 while none failed).
int ReadError(const TextReader& reader);

// When a compressed source was refused by its decoder (it needs more
// memory than Parvex gives), what it needs, as the end of a line after the
// source's name; otherwise empty. The read error is then kRefusedData.
std::string_view SourceRefusal(const TextReader& reader);

// Where the text stands: the bytes of text read (given and consumed) so far.
uint64_t TextOffset(const TextReader& reader);

// A compressed source hands on the text of a long member or frame before
// its check (see text/decode/text_source.h). When that check fails, the text
// from DamagedTextFrom on is damaged; kNoDamagedText when no text given was.
inline constexpr uint64_t kNoDamagedText = ~uint64_t{0};
uint64_t DamagedTextFrom(const TextReader& reader);

// The text offset before which no damage can yet be found: the text before
// it has passed its checks (or needs none). Known as of the last read.
uint64_t UncheckedTextFrom(const TextReader& reader);

// True when that failed read fell within a line: the last line given was cut
// short by it, not ended.
bool LastLineCut(const TextReader& reader);

// The unread bytes of the buffer, from the read position on: empty once the
// text has ended, and valid until the next call that reads or consumes. The
// 64 bytes past their end may be loaded too (their values are of no use), so
// that a 64-byte block that begins within them may be loaded whole.
std::string_view BufferedText(const TextReader& reader);

// The unread bytes of a file just opened, once at least `count` of them
// are at hand: reads on, in place, until BufferedText holds `count` bytes,
// the buffer is full or the file has ended (or a read failed), so that a
// file's first bytes are known however few of them each read brings.
// Gives BufferedText.
std::string_view GatherText(TextReader& reader, size_t count);

// Moves the read position `count` bytes on, at most the size of
// BufferedText, to the start of a line, and notes the end of the text as
// ReadLinePiece does. May refill the buffer.
void ConsumeText(TextReader& reader, size_t count);

// Whether the scanners that take runs of lines at once use their fast build
// (see byte_blocks.h): on open, wherever it can run. The tests set it, to run
// both builds on the same input; a build the processor lacks is never set.
bool FastBlocksChosen(const TextReader& reader);
void ChooseFastBlocks(TextReader& reader, bool fast);

// The bytes of the file read so far, up to the last refill of the buffer:
// for a compressed file its compressed bytes. Cheap: a counter.
uint64_t SourceBytesRead(const TextReader& reader);

void CloseTextReader(TextReader& reader);

// The identity of the open file (exists false when none is open).
FileIdentity IdentityOfReader(const TextReader& reader);
