// xz: one or more streams, each checked by its own check and index, with
// stream padding (zero bytes, four at a time) between and after them. A
// stream that needs more than kMemoryLimit to decode is refused, with what
// it needs.
#include <lzma.h>

#include <new>
#include <string>

#include "text/decode/decoder.h"

namespace {

constexpr uint64_t kMemoryLimit = uint64_t{256} << 20;

struct XzState : DecoderState {
  lzma_stream stream = LZMA_STREAM_INIT;
  bool open = false;  // a stream is being decoded
  std::string what;   // what a refused stream needs
  ~XzState() override { lzma_end(&stream); }
};

bool RecognisesXz(std::string_view start) {
  using namespace std::string_view_literals;
  return start.starts_with("\xFD\x37\x7A\x58\x5A\x00"sv);
}

std::unique_ptr<DecoderState> StartXz() {
  return std::make_unique<XzState>();
}

// Passes over stream padding and begins the stream after it: the end of
// the data, damage, or none.
DecodeStep BeginStream(XzState& x, CompressedInput& input, bool& ended) {
  ended = false;
  size_t zeros = 0;  // padding passed over
  for (;;) {
    std::string_view bytes = UnreadInput(input);
    size_t n = 0;
    while (n < bytes.size() && bytes[n] == '\0') ++n;
    ConsumeInput(input, n);
    zeros += n;
    bytes.remove_prefix(n);
    if (bytes.size() >= 6 || input.fileEnded || input.error != 0) {
      if (input.error != 0 && bytes.size() < 6) return FailedStep(input.error);
      if (zeros % 4 != 0) return FailedStep(kDamagedData);
      if (bytes.empty()) {
        ended = true;
        return EndStep();
      }
      if (!RecognisesXz(bytes)) return FailedStep(kDamagedData);
      lzma_ret result = lzma_stream_decoder(&x.stream, kMemoryLimit, 0);
      if (result == LZMA_MEM_ERROR) throw std::bad_alloc();
      if (result != LZMA_OK) return FailedStep(kDamagedData);
      x.open = true;
      return {};
    }
    ReadMoreInput(input);
  }
}

DecodeStep DecodeXz(DecoderState& state, CompressedInput& input, char* into, size_t count) {
  XzState& x = static_cast<XzState&>(state);
  if (!x.open) {
    bool ended = false;
    DecodeStep begin = BeginStream(x, input, ended);
    if (ended || begin.error != 0) return begin;
  }
  lzma_stream& z = x.stream;
  z.next_out = reinterpret_cast<uint8_t*>(into);
  z.avail_out = count;
  for (;;) {
    if (UnreadInput(input).empty() && !ReadMoreInput(input))
      return FailedStep(input.error != 0 ? input.error : kCutData);
    std::string_view bytes = UnreadInput(input);
    z.next_in = reinterpret_cast<const uint8_t*>(bytes.data());
    z.avail_in = bytes.size();
    lzma_ret result = lzma_code(&z, LZMA_RUN);
    ConsumeInput(input, bytes.size() - z.avail_in);
    size_t done = count - z.avail_out;
    if (result == LZMA_STREAM_END) {
      x.open = false;
      return TextStep(done, true);
    }
    if (result == LZMA_MEM_ERROR) throw std::bad_alloc();
    if (result == LZMA_MEMLIMIT_ERROR) {
      x.what = " is xz-compressed and needs " +
               std::to_string((lzma_memusage(&z) + (1 << 20) - 1) >> 20) +
               " MiB to decode, more than the 256 MiB Parvex gives: decompress it first";
      return FailedStep(kRefusedData, x.what);
    }
    if (result != LZMA_OK) return FailedStep(kDamagedData);
    if (z.avail_out == 0) return TextStep(done);
  }
}

}  // namespace

extern const DecoderFormat kXzFormat;
const DecoderFormat kXzFormat = {"xz", 6, RecognisesXz, StartXz, DecodeXz};
