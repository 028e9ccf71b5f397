// The decoders between a compressed file and the text reader. Each format
// is one file (gzip.cc, zstd.cc, ...) that gives one DecoderFormat: the look
// at a file's first bytes that picks it, and the decoding of what follows
// into the text it holds, a bounded block at a time. decoder_formats.cc
// holds the table of them; a new format is one file and one row there.
// A decoder runs on whichever thread reads the text (the reader's own, or
// the one that reads ahead), one call at a time, and gives its text in order.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "text/decode/compressed_input.h"

// Result codes of a decoder, beside the system's error values of a failed
// read (which are positive): each ends the text where it stands.
inline constexpr int kDamagedData = -2901;  // a check failed, or bytes the format does not allow
inline constexpr int kCutData = -2902;      // the file ends within a member or frame
inline constexpr int kRefusedData =
    -2903;  // it needs more than Parvex gives (see DecodeStep::what)

// True for the codes above.
inline bool IsDecodeError(int error) {
  return error == kDamagedData || error == kCutData || error == kRefusedData;
}

// What one of the codes above means, as the read-error line says it after
// the source's name; empty for any other code.
inline std::string_view DecodeErrorMeaning(int error) {
  switch (error) {
    case kDamagedData:
      return "its compressed data is damaged";
    case kCutData:
      return "its compressed data is damaged: it ends too soon";
    case kRefusedData:
      return "its compressed data needs more memory than Parvex gives";
    default:
      return {};
  }
}

// What one call of a decoder gives.
struct DecodeStep {
  size_t done = 0;        // bytes of text written
  bool checked = false;   // a member or frame ended with these bytes and passed its check
  bool ended = false;     // the data has ended as the format allows: no text follows
  int error = 0;          // 0, a failed read's result code or one of the codes above
  std::string_view what;  // with kRefusedData: what it needs, as the end of a line after
                          // the file's name (" is zstd-compressed with a window of ..."),
                          // valid while the state lives
};

// The steps a decoder gives, as written in its returns.
inline DecodeStep TextStep(size_t done, bool checked = false) {
  DecodeStep step;
  step.done = done;
  step.checked = checked;
  return step;
}
inline DecodeStep FailedStep(int error, std::string_view what = {}) {
  DecodeStep step;
  step.error = error;
  step.what = what;
  return step;
}
inline DecodeStep EndStep() {
  DecodeStep step;
  step.ended = true;
  return step;
}

// A format's own decoding state, made by its `start` and freed through this.
struct DecoderState {
  virtual ~DecoderState() = default;
};

struct DecoderFormat {
  std::string_view name;  // "gzip", "zstd", ...
  // How many of a file's first bytes `recognises` looks at; it is given
  // fewer only when the file is shorter.
  size_t startSize;
  // True when a file beginning with `start` is of this format.
  bool (*recognises)(std::string_view start);
  // A new state for decoding one file. Throws std::bad_alloc when there is
  // no memory for it.
  std::unique_ptr<DecoderState> (*start)();
  // Writes the next text, at most `count` (at least 1) bytes, at `into`,
  // taking the compressed bytes it needs from `input`. A step never goes
  // past the end of a member or frame: `checked` tells that all the text
  // given so far has passed its checks. A step may give no text (a member
  // that holds none, a frame skipped); one that ends the data (`ended`) or
  // fails (`error`) gives none, and no call follows it.
  // Throws std::bad_alloc when the library finds no memory.
  DecodeStep (*decode)(DecoderState& state, CompressedInput& input, char* into, size_t count);
};

// The formats this build decodes, in the order their looks are tried (none
// when built with PARVEX_COMPRESSED off).
std::span<const DecoderFormat* const> DecoderFormats();

// The most first bytes any format looks at.
size_t LongestFormatStart();

// The format of a file that begins with `start` (LongestFormatStart bytes,
// or the whole file when it is shorter), or nullptr when none is.
const DecoderFormat* FormatOfStart(std::string_view start);
