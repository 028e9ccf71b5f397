/*
 * Turns a text into compressed bytes held in a string; Pack picks the format by the enum value.
 * The packers here size their output for the worst case, compress into that one buffer and then
 * cut the string to the length the library reports, and a failed compression is thrown as
 * std::runtime_error. Without PARVEX_COMPRESSED the list of kinds is empty and both packing calls
 * throw, while PackingName and SkippableFrame work in either build.
 */
#include "support/packing.h"

#ifdef PARVEX_COMPRESSED
#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>
#endif

#include <stdexcept>

#include "support/zip_archives.h"

std::vector<Packing> AllPackings() {
#ifdef PARVEX_COMPRESSED
  return {Packing::kGzip, Packing::kZstd, Packing::kBzip2, Packing::kXz, Packing::kZip};
#else
  return {};
#endif
}

std::string PackingName(Packing packing) {
  switch (packing) {
    case Packing::kGzip:
      return "gzip";
    case Packing::kZstd:
      return "zstd";
    case Packing::kBzip2:
      return "bzip2";
    case Packing::kXz:
      return "xz";
    case Packing::kZip:
      return "zip";
  }
  return "?";
}

std::string SkippableFrame(std::string_view payload) {
  std::string frame = "\x50\x2A\x4D\x18";
  // The payload's length follows as 32 bits, lowest byte first: 300 bytes of payload give 2C 01 00
  // 00.
  for (int i = 0; i < 4; ++i) frame += static_cast<char>((payload.size() >> (8 * i)) & 0xFF);
  return frame.append(payload);
}

#ifdef PARVEX_COMPRESSED
namespace {

std::string PackGzip(std::string_view text) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::string out(deflateBound(&z, text.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // All input is given at once, so this one call must reach the stream's end; Z_OK would mean the
  // output ran out of room.
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string PackZstd(std::string_view text) {
  ZSTD_CCtx* c = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1);
  std::string out(ZSTD_compressBound(text.size()), '\0');
  // ZSTD_compress2 honours the parameters set on the context, so the checksum flag takes effect.
  size_t n = ZSTD_compress2(c, out.data(), out.size(), text.data(), text.size());
  ZSTD_freeCCtx(c);
  if (ZSTD_isError(n)) throw std::runtime_error("ZSTD_compress2");
  out.resize(n);
  return out;
}

std::string PackBzip2(std::string_view text) {
  // Room for text that does not shrink: 1000 bytes get 1000 + 10 + 700 = 1710. `size` goes in as
  // that room and comes back as the length used.
  std::string out(text.size() + text.size() / 100 + 700, '\0');
  unsigned size = static_cast<unsigned>(out.size());
  if (BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(text.data()),
                               static_cast<unsigned>(text.size()), 1, 0, 0) != BZ_OK)
    throw std::runtime_error("BZ2_bzBuffToBuffCompress");
  out.resize(size);
  return out;
}

std::string PackXz(std::string_view text) {
  std::string out(lzma_stream_buffer_bound(text.size()), '\0');
  size_t size = 0;
  if (lzma_easy_buffer_encode(1, LZMA_CHECK_CRC64, nullptr,
                              reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                              reinterpret_cast<uint8_t*>(out.data()), &size, out.size()) != LZMA_OK)
    throw std::runtime_error("lzma_easy_buffer_encode");
  out.resize(size);
  return out;
}

}  // namespace

std::string PackZstdWindow(std::string_view text, int windowLog) {
  ZSTD_CCtx* c = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(c, ZSTD_c_windowLog, windowLog);
  // Without a content size in it, the header has to state the window itself.
  ZSTD_CCtx_setParameter(c, ZSTD_c_contentSizeFlag, 0);
  std::string out(ZSTD_compressBound(text.size()) + 64, '\0');
  ZSTD_inBuffer in{text.data(), text.size(), 0};
  ZSTD_outBuffer to{out.data(), out.size(), 0};
  // Fed in two steps, so that the frame's size is not known when its header is written.
  ZSTD_compressStream2(c, &to, &in, ZSTD_e_continue);
  // Zero means the frame is ended and fully flushed; a positive value means bytes still wait for
  // room.
  size_t left = ZSTD_compressStream2(c, &to, &in, ZSTD_e_end);
  ZSTD_freeCCtx(c);
  if (ZSTD_isError(left) || left != 0) throw std::runtime_error("ZSTD_compressStream2");
  out.resize(to.pos);
  return out;
}

std::string Pack(Packing packing, std::string_view text) {
  switch (packing) {
    case Packing::kGzip:
      return PackGzip(text);
    case Packing::kZstd:
      return PackZstd(text);
    case Packing::kBzip2:
      return PackBzip2(text);
    case Packing::kXz:
      return PackXz(text);
    case Packing::kZip:
      return Archive({{"games.pgn", std::string(text)}});
  }
  return {};
}
#else
// AllPackings is empty in this build, so a loop over it never gets here.
std::string Pack(Packing, std::string_view) {
  throw std::logic_error("built without decompression");
}
std::string PackZstdWindow(std::string_view, int) {
  throw std::logic_error("built without decompression");
}
#endif
