/*
 * Builds zip archives in memory for builds that have zlib. `Archive` appends each member's local
 * header, data and optional descriptor to one string while it gathers the matching directory
 * entries in a second, which follows the last member and precedes the end records. Offsets are the
 * output's size at the moment a part begins, so the order of the appends decides whether they are
 * right. A failure in zlib's deflating shows as a failed test expectation.
 */
#include "support/zip_archives.h"

#include <gtest/gtest.h>

// Only a build that decodes zip has zlib.
#ifdef PARVEX_COMPRESSED
#include <zlib.h>

using namespace std::string_literals;

// Low byte first, so 45 in width 2 gives 2D 00. Higher bytes that do not fit are dropped silently;
// `width` may be at most 8, the bytes of the value.
void PutNumber(std::string& s, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) s += static_cast<char>(value >> (8 * i) & 0xFF);
}

namespace {

std::string Deflate(const std::string& text) {
  z_stream z{};
  // The negative window size asks for raw deflate data, without zlib's header and checksum, as zip
  // entries hold it.
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // `deflateBound` is the worst case, so a single call with `Z_FINISH` can take all the input.
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

uint32_t Crc(const std::string& text) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

}  // namespace

// The archive of `members`.
std::string Archive(const std::vector<Member>& members, Ending ending) {
  // `zip64End` decides whether the zip64 records are written, `full` whether the end record defers
  // to them. `kZip64AndPlain` sets only the first.
  const bool zip64End = ending != Ending::kPlain, full = ending == Ending::kZip64;
  std::string out, directory;
  for (const Member& m : members) {
    std::string data = m.method == kZipDeflated ? Deflate(m.text) : m.text;
    uint16_t flags = m.flags | (m.descriptor ? kZipDescriptor : 0);
    // Taken over the original text, not the packed data.
    uint32_t crc = Crc(m.text);
    // Noted before the local header is appended, since the directory must point at that header.
    uint64_t offset = out.size();
    std::string local = "PK\x03\x04"s;
    PutNumber(local, m.zip64 ? 45 : 20, 2);
    PutNumber(local, flags, 2);
    PutNumber(local, m.method, 2);
    PutNumber(local, 0, 2);
    PutNumber(local, 0x21, 2);
    PutNumber(local, m.descriptor ? 0 : crc, 4);
    // zip64 wins over the descriptor here: the field holds its largest value, and the zeros move
    // to the extra field.
    PutNumber(local, m.zip64 ? 0xFFFFFFFF : m.descriptor ? 0 : data.size(), 4);
    PutNumber(local, m.zip64 ? 0xFFFFFFFF : m.descriptor ? 0 : m.text.size(), 4);
    PutNumber(local, m.name.size(), 2);
    // The extra field's 20 bytes: 2 for the tag, 2 for the length, and two sizes of 8.
    PutNumber(local, m.zip64 ? 20 : 0, 2);
    local += m.name;
    if (m.zip64) {
      PutNumber(local, 1, 2);
      PutNumber(local, 16, 2);
      // In the extra field the text's size comes before the packed size, the reverse of the
      // header's fixed fields.
      PutNumber(local, m.descriptor ? 0 : m.text.size(), 8);
      PutNumber(local, m.descriptor ? 0 : data.size(), 8);
    }
    out += local + data;
    if (m.descriptor) {
      out += "PK\x07\x08"s;
      PutNumber(out, crc, 4);
      // The descriptor's sizes widen to 8 bytes with zip64; the CRC stays at 4.
      PutNumber(out, data.size(), m.zip64 ? 8 : 4);
      PutNumber(out, m.text.size(), m.zip64 ? 8 : 4);
    }
    directory += "PK\x01\x02"s;
    PutNumber(directory, 0x031E, 2);
    PutNumber(directory, m.zip64 ? 45 : 20, 2);
    PutNumber(directory, flags, 2);
    PutNumber(directory, m.method, 2);
    PutNumber(directory, 0, 2);
    PutNumber(directory, 0x21, 2);
    // The directory carries the real CRC and sizes even when the local header left them to a
    // descriptor.
    PutNumber(directory, crc, 4);
    PutNumber(directory, m.zip64 ? 0xFFFFFFFF : data.size(), 4);
    PutNumber(directory, m.zip64 ? 0xFFFFFFFF : m.text.size(), 4);
    PutNumber(directory, m.name.size(), 2);
    // Tag, length and three numbers of 8 bytes: 2 + 2 + 24 = 28.
    PutNumber(directory, m.zip64 ? 28 : 0, 2);
    PutNumber(directory, 0, 2);  // comment
    PutNumber(directory, 0, 2);  // disk
    PutNumber(directory, 0, 2);
    PutNumber(directory, 0, 4);
    PutNumber(directory, m.zip64 ? 0xFFFFFFFF : offset, 4);
    directory += m.name;
    if (m.zip64) {
      PutNumber(directory, 1, 2);
      PutNumber(directory, 24, 2);
      PutNumber(directory, m.text.size(), 8);
      PutNumber(directory, data.size(), 8);
      PutNumber(directory, offset, 8);
    }
  }
  uint64_t directoryAt = out.size();
  out += directory;
  if (zip64End) {
    uint64_t recordAt = out.size();
    out += "PK\x06\x06"s;
    // The record's size without its signature and this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
    PutNumber(out, 44, 8);
    PutNumber(out, 45, 2);
    PutNumber(out, 45, 2);
    PutNumber(out, 0, 4);
    PutNumber(out, 0, 4);
    PutNumber(out, members.size(), 8);
    PutNumber(out, members.size(), 8);
    PutNumber(out, directory.size(), 8);
    PutNumber(out, directoryAt, 8);
    out += "PK\x06\x07"s;
    PutNumber(out, 0, 4);
    // The locator leads a reader from the end of the file back to the zip64 record.
    PutNumber(out, recordAt, 8);
    PutNumber(out, 1, 4);
  }
  out += "PK\x05\x06"s;
  PutNumber(out, 0, 4);
  // The largest values send the reader to the zip64 record for the real ones.
  PutNumber(out, full ? 0xFFFF : members.size(), 2);
  PutNumber(out, full ? 0xFFFF : members.size(), 2);
  PutNumber(out, full ? 0xFFFFFFFF : directory.size(), 4);
  PutNumber(out, full ? 0xFFFFFFFF : directoryAt, 4);
  PutNumber(out, 0, 2);
  return out;
}

#endif  // PARVEX_COMPRESSED
