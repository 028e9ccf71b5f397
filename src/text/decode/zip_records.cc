/*
 * Turns the bytes of a zip archive's records into ZipEnd and ZipEntry values, keeping no state
 * between calls. FindZipEnd gives the offset from which ReadZipEnd must be handed its bytes; when
 * that sets wantsZip64, the locator leads to the record with which ReadZip64End overwrites the
 * result. A header takes two steps: ReadZipCentral or ReadZipLocal resets the entry and fills it
 * from the fixed part, then FinishZipEntry uses the sizes left there to split name from extra
 * field.
 */
#include "text/decode/zip_records.h"

namespace {

uint64_t Le(std::string_view bytes, size_t at, size_t width) {
  return ZipNumber(bytes, at, width);
}
uint16_t Le16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(Le(bytes, at, 2));
}
uint32_t Le32(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(Le(bytes, at, 4));
}

constexpr uint32_t kFull32 = 0xFFFFFFFF;
constexpr uint16_t kFull16 = 0xFFFF;
constexpr uint16_t kZip64Field = 0x0001;

}  // namespace

uint64_t ZipNumber(std::string_view bytes, size_t at, size_t width) {
  uint64_t value = 0;
  // Goes from the last byte down: 34 12 (hex) gives 0x12, then 0x1234. The cast keeps bytes above
  // 0x7F from being sign-extended. Nothing is bounds-checked, so callers check the length first.
  for (size_t i = width; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::optional<size_t> FindZipEnd(std::string_view tail) {
  if (tail.size() < kZipEndSize) return std::nullopt;
  // Starts at the last offset where a whole record fits, so the comment length at + 20 is always
  // within `tail`. With 30 bytes it tries 8 down to 0; a record at 3 matches when its comment has
  // 5 bytes (3 + 22 + 5).
  for (size_t at = tail.size() - kZipEndSize + 1; at-- > 0;)
    if (tail.substr(at, 4) == kZipEndMark && at + kZipEndSize + Le16(tail, at + 20) == tail.size())
      return at;
  return std::nullopt;
}

ZipEnd ReadZipEnd(std::string_view bytes) {
  ZipEnd end;
  uint16_t disk = Le16(bytes, 4), directoryDisk = Le16(bytes, 6);
  uint16_t here = Le16(bytes, 8), entries = Le16(bytes, 10);
  end.entries = entries;
  end.directorySize = Le32(bytes, 12);
  end.directoryOffset = Le32(bytes, 16);
  end.wantsZip64 = disk == kFull16 || directoryDisk == kFull16 || here == kFull16 ||
                   entries == kFull16 || end.directorySize == kFull32 ||
                   end.directoryOffset == kFull32;
  // Disk numbers and counts are judged only when no field holds its largest value, since such a
  // field is a placeholder; ReadZip64End judges the real ones.
  end.spanned = !end.wantsZip64 && (disk != 0 || directoryDisk != 0 || here != entries);
  return end;
}

std::optional<uint64_t> ReadZip64Locator(std::string_view bytes) {
  if (bytes.size() < kZip64LocatorSize || bytes.substr(0, 4) != kZip64LocatorMark)
    return std::nullopt;
  return Le(bytes, 8, 8);
}

bool ReadZip64End(std::string_view bytes, ZipEnd& end) {
  if (bytes.size() < kZip64EndSize || bytes.substr(0, 4) != kZip64EndMark) return false;
  // The record's own size field leaves out the 12 bytes of signature and size, so it must be at
  // least 44.
  if (Le(bytes, 4, 8) < kZip64EndSize - 12) return false;
  // An archive on several disks fails here, before `end` is changed.
  if (Le32(bytes, 16) != 0 || Le32(bytes, 20) != 0 || Le(bytes, 24, 8) != Le(bytes, 32, 8))
    return false;
  end.spanned = false;
  end.entries = Le(bytes, 32, 8);
  end.directorySize = Le(bytes, 40, 8);
  end.directoryOffset = Le(bytes, 48, 8);
  end.wantsZip64 = false;
  return true;
}

bool ReadZipCentral(std::string_view bytes, ZipEntry& entry) {
  if (bytes.size() < kZipCentralSize || bytes.substr(0, 4) != kZipCentralMark) return false;
  // Clears `zip64` too, which FinishZipEntry must find false to take the field.
  entry = {};
  entry.flags = Le16(bytes, 8);
  entry.method = Le16(bytes, 10);
  entry.crc = Le32(bytes, 16);
  entry.packedSize = Le32(bytes, 20);
  entry.size = Le32(bytes, 24);
  entry.nameSize = Le16(bytes, 28);
  entry.extraSize = Le16(bytes, 30);
  entry.commentSize = Le16(bytes, 32);
  entry.localOffset = Le32(bytes, 42);
  // The disk it starts on: 0xFFFF only with a zip64 field, which is not looked at.
  return Le16(bytes, 34) == 0 || Le16(bytes, 34) == kFull16;
}

bool ReadZipLocal(std::string_view bytes, ZipEntry& entry) {
  if (bytes.size() < kZipLocalSize || bytes.substr(0, 4) != kZipLocalMark) return false;
  entry = {};
  entry.flags = Le16(bytes, 6);
  entry.method = Le16(bytes, 8);
  entry.crc = Le32(bytes, 14);
  entry.packedSize = Le32(bytes, 18);
  entry.size = Le32(bytes, 22);
  entry.nameSize = Le16(bytes, 26);
  entry.extraSize = Le16(bytes, 28);
  return true;
}

bool FinishZipEntry(std::string_view nameAndExtra, bool central, ZipEntry& entry) {
  // Both sizes come from 16-bit fields, so the sum cannot overflow.
  if (nameAndExtra.size() < entry.nameSize + entry.extraSize) return false;
  entry.directory = entry.nameSize > 0 && nameAndExtra[entry.nameSize - 1] == '/';
  std::string_view extra = nameAndExtra.substr(entry.nameSize, entry.extraSize);
  // Each field is an id, a size and its data; one to three bytes left over fail the entry.
  while (!extra.empty()) {
    if (extra.size() < 4) return false;
    size_t size = Le16(extra, 2);
    if (extra.size() < 4 + size) return false;
    if (Le16(extra, 0) == kZip64Field && !entry.zip64) {
      entry.zip64 = true;
      std::string_view field = extra.substr(4, size);
      size_t at = 0;
      // Each value that holds its largest 32-bit value is in the field, in this order.
      for (uint64_t* value :
           {&entry.size, &entry.packedSize, central ? &entry.localOffset : nullptr}) {
        // A value that is not full takes no room: with `size` and `localOffset` full but not
        // `packedSize`, the offset is read at 8, not 16.
        if (value == nullptr || *value != kFull32) continue;
        if (field.size() < at + 8) return false;
        *value = Le(field, at, 8);
        at += 8;
      }
    }
    extra.remove_prefix(4 + size);
  }
  // Every full value was replaced above, or the entry already failed.
  if (entry.zip64) return true;
  // Without a zip64 field no value may hold its largest value, but the sizes
  // of a local header that a data descriptor gives.
  if (central)
    return entry.size != kFull32 && entry.packedSize != kFull32 && entry.localOffset != kFull32;
  return (entry.flags & kZipDescriptor) != 0 ||
         (entry.size != kFull32 && entry.packedSize != kFull32);
}

std::string ZipEntryRefusal(const ZipEntry& entry) {
  // 99 is the method that strong encryption gives.
  if ((entry.flags & kZipEncrypted) != 0 || entry.method == 99) return "is encrypted";
  if (entry.method == kZipStored || entry.method == kZipDeflated) return {};
  switch (entry.method) {
    case 9:
      return "is packed by deflate64";
    case 12:
      return "is packed by bzip2";
    case 14:
      return "is packed by lzma";
    case 20:
    case 93:
      return "is packed by zstd";
    case 95:
      return "is packed by xz";
    case 98:
      return "is packed by ppmd";
    default:
      return "is packed by method " + std::to_string(entry.method);
  }
}
