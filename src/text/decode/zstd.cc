// zstd: one or more frames, each checked by its checksum when it carries
// one; skippable frames are passed over wherever they stand. A frame whose
// window is over kLargestWindow is refused, with what it needs.
#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_getFrameHeader, to read a frame's window first
#include <zstd.h>
#include <zstd_errors.h>

#include <new>
#include <string>

#include "text/decode/decoder.h"

namespace {

constexpr unsigned kLargestWindowLog = 27;
constexpr unsigned long long kLargestWindow = 1ull << kLargestWindowLog;  // 128 MiB

struct ZstdState : DecoderState {
  ZSTD_DCtx* context = nullptr;
  bool atFrameStart = true;  // the next bytes begin a frame, or end the data
  std::string what;          // what a refused frame needs
  ~ZstdState() override { ZSTD_freeDCtx(context); }
};

bool StartsFrame(std::string_view start) {
  if (start.size() < 4) return false;
  unsigned magic = static_cast<unsigned char>(start[0]) |
                   static_cast<unsigned char>(start[1]) << 8 |
                   static_cast<unsigned char>(start[2]) << 16 |
                   static_cast<unsigned>(static_cast<unsigned char>(start[3])) << 24;
  return magic == ZSTD_MAGICNUMBER ||
         (magic & ZSTD_MAGIC_SKIPPABLE_MASK) == ZSTD_MAGIC_SKIPPABLE_START;
}

std::unique_ptr<DecoderState> StartZstd() {
  auto state = std::make_unique<ZstdState>();
  state->context = ZSTD_createDCtx();
  if (state->context == nullptr) throw std::bad_alloc();
  if (ZSTD_isError(ZSTD_DCtx_setParameter(state->context, ZSTD_d_windowLogMax, kLargestWindowLog)))
    throw std::bad_alloc();
  return state;
}

// Looks at the header of the frame that begins at the unread bytes, before
// any of it is decoded: the end of the data, damage, a refusal, or none.
DecodeStep LookAtFrame(ZstdState& z, CompressedInput& input, bool& ended) {
  ended = false;
  for (;;) {
    std::string_view bytes = UnreadInput(input);
    if (bytes.empty() && input.fileEnded) {
      ended = true;
      return EndStep();
    }
    ZSTD_frameHeader header;
    size_t result = ZSTD_getFrameHeader(&header, bytes.data(), bytes.size());
    if (ZSTD_isError(result)) return FailedStep(kDamagedData);  // not a frame: bytes after the last
    if (result == 0) {
      if (header.frameType == ZSTD_frame && header.windowSize > kLargestWindow) {
        z.what = " is zstd-compressed with a window of " + std::to_string(header.windowSize >> 20) +
                 " MiB, more than the 128 MiB Parvex decodes: decompress it first";
        return FailedStep(kRefusedData, z.what);
      }
      z.atFrameStart = false;
      return {};
    }
    if (!ReadMoreInput(input)) {
      if (input.error != 0) return FailedStep(input.error);
      if (!UnreadInput(input).empty()) return FailedStep(kCutData);  // a header cut short
      ended = true;
      return EndStep();
    }
  }
}

DecodeStep DecodeZstd(DecoderState& state, CompressedInput& input, char* into, size_t count) {
  ZstdState& z = static_cast<ZstdState&>(state);
  if (z.atFrameStart) {
    bool ended = false;
    DecodeStep look = LookAtFrame(z, input, ended);
    if (ended || look.error != 0) return look;
  }
  ZSTD_outBuffer out{into, count, 0};
  for (;;) {
    if (UnreadInput(input).empty() && !ReadMoreInput(input))
      return FailedStep(input.error != 0 ? input.error : kCutData);
    std::string_view bytes = UnreadInput(input);
    ZSTD_inBuffer in{bytes.data(), bytes.size(), 0};
    size_t result = ZSTD_decompressStream(z.context, &out, &in);
    ConsumeInput(input, in.pos);
    if (ZSTD_isError(result)) {
      ZSTD_ErrorCode code = ZSTD_getErrorCode(result);
      if (code == ZSTD_error_memory_allocation) throw std::bad_alloc();
      return FailedStep(kDamagedData);
    }
    if (result == 0) {
      z.atFrameStart = true;
      return TextStep(out.pos, true);
    }
    if (out.pos == out.size) return TextStep(out.pos);
  }
}

}  // namespace

extern const DecoderFormat kZstdFormat;
const DecoderFormat kZstdFormat = {"zstd", 4, StartsFrame, StartZstd, DecodeZstd};
