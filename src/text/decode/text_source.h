// A text reader's source: the open file and, when its first bytes show a
// compressed format, the decoder that gives its text. A member or frame of
// up to kHeldText bytes of text is handed on only once it has passed its
// check; the text of a longer one is handed on as it decodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/raw_file.h"
#include "text/decode/decoder.h"

// The most text of one member or frame held back until its check.
inline constexpr size_t kHeldText = size_t{32} << 20;

struct TextSource {
  RawFile file;
  const DecoderFormat* format = nullptr;  // none: the file is read as it is
  std::unique_ptr<DecoderState> decoder;
  CompressedInput input;
  // A plain file's first bytes, read to pick the format: given first.
  std::string start;
  size_t startGiven = 0;
  int startError = 0;       // a read failed while they were read: met after them
  bool startEnded = false;  // the file ended within them
  // The text decoded and held back: [heldPos, heldEnd) of `held`, of which
  // the bytes before `releasedEnd` may be handed on (they passed their
  // check, or their member grew past kHeldText).
  std::unique_ptr<char[]> held;
  size_t heldSize = 0;
  size_t heldPos = 0;
  size_t heldEnd = 0;
  size_t releasedEnd = 0;
  bool streaming = false;       // the member or frame in hand is handed on as it decodes
  bool uncheckedGiven = false;  // text not yet checked has been handed on
  uint64_t textGiven = 0;       // bytes of text handed on so far
  uint64_t uncheckedFrom = 0;   // where the text of the member handed on as it decodes begins
  bool ended = false;           // no more text (the data ended, or failed)
  int error = 0;                // what ended it, when it failed
  std::string refusal;          // with kRefusedData: what the decoder said it needs
  uint64_t plainGiven = 0;      // a plain file's bytes handed on so far
};

// Opens `path` (a regular file, as RawOpen kRead) and picks its format from
// its first bytes. Returns 0 or the result code of the failed open; a read
// of the first bytes that fails is met by the first ReadSourceText after
// the bytes it gave. Throws std::bad_alloc as a decoder's start does.
[[nodiscard]] int OpenTextSource(TextSource& source, const std::string& path);

// The same for the process's standard input, whatever it is.
[[nodiscard]] int OpenStandardInputSource(TextSource& source);

// Picks the format of the file just opened in `source.file` from its first
// bytes, as OpenTextSource does after its open.
[[nodiscard]] int StartTextSource(TextSource& source);

// Reads at most `count` bytes of text at `into`: `done` is 0 at the end of
// the text. Returns 0, or the result code of a failed read or one of a
// decoder's codes (decoder.h), after which it gives no more.
[[nodiscard]] int ReadSourceText(TextSource& source, char* into, size_t count, size_t& done);

// The bytes of the file itself read so far: for a compressed file its
// compressed bytes, so that they can be set against the file's size.
inline uint64_t SourceFileBytesRead(const TextSource& source) {
  return source.format != nullptr ? source.input.taken : source.plainGiven;
}

// Closes the file (a failed close is of no consequence to a source) and
// frees the decoder.
void CloseTextSource(TextSource& source);
