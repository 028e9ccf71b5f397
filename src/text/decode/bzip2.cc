// bzip2: one or more streams, each checked by its blocks' CRCs and its own.
// Bytes after the last stream that begin no other are damage.
#include <bzlib.h>

#include <algorithm>
#include <new>

#include "text/decode/decoder.h"

namespace {

struct Bzip2State : DecoderState {
  bz_stream stream{};
  bool open = false;  // a stream is being decoded
  ~Bzip2State() override {
    if (open) BZ2_bzDecompressEnd(&stream);
  }
};

// "BZh", the block size as a digit from 1 to 9, then the magic of the first
// block, or that of the stream's end when it holds nothing.
bool RecognisesBzip2(std::string_view start) {
  using namespace std::string_view_literals;
  return start.size() >= 10 && start.starts_with("BZh") && start[3] >= '1' && start[3] <= '9' &&
         (start.substr(4, 6) == "\x31\x41\x59\x26\x53\x59"sv ||
          start.substr(4, 6) == "\x17\x72\x45\x38\x50\x90"sv);
}

std::unique_ptr<DecoderState> StartBzip2() {
  return std::make_unique<Bzip2State>();
}

// Begins the stream at the unread bytes: the end of the data, damage, or none.
DecodeStep BeginStream(Bzip2State& b, CompressedInput& input, bool& ended) {
  ended = false;
  for (;;) {
    std::string_view bytes = UnreadInput(input);
    if (bytes.size() >= 10 || input.fileEnded || input.error != 0) {
      if (bytes.empty() && input.fileEnded) {
        ended = true;
        return EndStep();
      }
      if (input.error != 0 && bytes.size() < 10) return FailedStep(input.error);
      if (!RecognisesBzip2(bytes)) return FailedStep(kDamagedData);
      b.stream = bz_stream{};
      int result = BZ2_bzDecompressInit(&b.stream, 0, 0);
      if (result == BZ_MEM_ERROR) throw std::bad_alloc();
      if (result != BZ_OK) return FailedStep(kDamagedData);
      b.open = true;
      return {};
    }
    ReadMoreInput(input);
  }
}

DecodeStep DecodeBzip2(DecoderState& state, CompressedInput& input, char* into, size_t count) {
  Bzip2State& b = static_cast<Bzip2State&>(state);
  if (!b.open) {
    bool ended = false;
    DecodeStep begin = BeginStream(b, input, ended);
    if (ended || begin.error != 0) return begin;
  }
  bz_stream& z = b.stream;
  z.next_out = into;
  z.avail_out = static_cast<unsigned>(std::min<size_t>(count, 1u << 30));
  for (;;) {
    if (UnreadInput(input).empty() && !ReadMoreInput(input))
      return FailedStep(input.error != 0 ? input.error : kCutData);
    std::string_view bytes = UnreadInput(input);
    z.next_in = const_cast<char*>(bytes.data());
    z.avail_in = static_cast<unsigned>(std::min<size_t>(bytes.size(), 1u << 30));
    int result = BZ2_bzDecompress(&z);
    ConsumeInput(input, static_cast<size_t>(z.next_in - bytes.data()));
    size_t done = static_cast<size_t>(z.next_out - into);
    if (result == BZ_STREAM_END) {
      BZ2_bzDecompressEnd(&z);
      b.open = false;
      return TextStep(done, true);
    }
    if (result == BZ_MEM_ERROR) throw std::bad_alloc();
    if (result != BZ_OK) return FailedStep(kDamagedData);
    if (z.avail_out == 0) return TextStep(done);
  }
}

}  // namespace

extern const DecoderFormat kBzip2Format;
const DecoderFormat kBzip2Format = {"bzip2", 10, RecognisesBzip2, StartBzip2, DecodeBzip2};
