// gzip: one or more members, each checked by its CRC and length (zlib's
// inflate does both); zero bytes after a member are passed over to the
// end, as gzip -dc does; any other bytes there are damage.
#include <zlib.h>

#include <algorithm>
#include <new>

#include "text/decode/decoder.h"

namespace {

struct GzipState : DecoderState {
  z_stream stream{};
  bool inMember = false;  // a member has begun and not ended
  bool padding = false;   // zero bytes follow the last member
  ~GzipState() override { inflateEnd(&stream); }
};

bool RecognisesGzip(std::string_view start) {
  return start.size() >= 2 && start[0] == '\x1F' && start[1] == '\x8B';
}

std::unique_ptr<DecoderState> StartGzip() {
  auto state = std::make_unique<GzipState>();
  // 15 + 16: a gzip wrapper only, with the largest window.
  if (inflateInit2(&state->stream, 15 + 16) != Z_OK) throw std::bad_alloc();
  return state;
}

// What follows a member: more members, zero bytes to the end, or damage.
DecodeStep AfterMember(GzipState& g, CompressedInput& input) {
  for (;;) {
    std::string_view bytes = UnreadInput(input);
    if (!g.padding && bytes.size() >= 2) {
      if (RecognisesGzip(bytes)) {
        g.inMember = true;
        return {};
      }
      if (bytes[0] != '\0') return FailedStep(kDamagedData);
      g.padding = true;
    }
    if (g.padding) {
      size_t zeros = 0;
      while (zeros < bytes.size() && bytes[zeros] == '\0') ++zeros;
      ConsumeInput(input, zeros);
      if (zeros < bytes.size()) return FailedStep(kDamagedData);
    }
    if (!ReadMoreInput(input)) {
      if (input.error != 0) return FailedStep(input.error);
      bytes = UnreadInput(input);
      if (bytes.empty()) return EndStep();
      if (bytes[0] != '\0') return FailedStep(kDamagedData);  // one byte, of no member
      g.padding = true;
    }
  }
}

DecodeStep DecodeGzip(DecoderState& state, CompressedInput& input, char* into, size_t count) {
  GzipState& g = static_cast<GzipState&>(state);
  if (!g.inMember) {
    DecodeStep after = AfterMember(g, input);
    if (!g.inMember) return after;
  }
  z_stream& z = g.stream;
  z.next_out = reinterpret_cast<Bytef*>(into);
  z.avail_out = static_cast<uInt>(std::min<size_t>(count, 1u << 30));
  for (;;) {
    if (UnreadInput(input).empty() && !ReadMoreInput(input))
      return FailedStep(input.error != 0 ? input.error : kCutData);
    std::string_view bytes = UnreadInput(input);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(std::min<size_t>(bytes.size(), 1u << 30));
    int result = inflate(&z, Z_NO_FLUSH);
    ConsumeInput(input,
                 static_cast<size_t>(reinterpret_cast<const char*>(z.next_in) - bytes.data()));
    size_t done = static_cast<size_t>(reinterpret_cast<char*>(z.next_out) - into);
    if (result == Z_STREAM_END) {
      g.inMember = false;
      inflateReset(&z);
      return TextStep(done, true);
    }
    if (result == Z_MEM_ERROR) throw std::bad_alloc();
    if (result != Z_OK && result != Z_BUF_ERROR) return FailedStep(kDamagedData);
    if (z.avail_out == 0) return TextStep(done);
  }
}

}  // namespace

extern const DecoderFormat kGzipFormat;
const DecoderFormat kGzipFormat = {"gzip", 2, RecognisesGzip, StartGzip, DecodeGzip};
