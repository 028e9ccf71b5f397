// The records of a zip archive that Parvex reads, taken from their bytes:
// the end of the central directory (with its zip64 locator and record), the
// central directory's file headers and the local headers before each entry's
// data. Pure functions: the callers read the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The fixed parts of the records, in bytes, signature included.
inline constexpr size_t kZipEndSize = 22;
inline constexpr size_t kZip64LocatorSize = 20;
inline constexpr size_t kZip64EndSize = 56;
inline constexpr size_t kZipCentralSize = 46;
inline constexpr size_t kZipLocalSize = 30;
// The end record stands within this many bytes of the end: itself and a comment.
inline constexpr size_t kZipEndReach = kZipEndSize + 0xFFFF;

// The signatures, as they stand in the file.
inline constexpr std::string_view kZipLocalMark{"PK\x03\x04", 4};
inline constexpr std::string_view kZipCentralMark{"PK\x01\x02", 4};
inline constexpr std::string_view kZipEndMark{"PK\x05\x06", 4};
inline constexpr std::string_view kZip64EndMark{"PK\x06\x06", 4};
inline constexpr std::string_view kZip64LocatorMark{"PK\x06\x07", 4};
inline constexpr std::string_view kZipDescriptorMark{"PK\x07\x08", 4};

inline constexpr uint16_t kZipEncrypted = 1;   // general purpose flag: bit 0
inline constexpr uint16_t kZipDescriptor = 8;  // bit 3: sizes and CRC follow the data
inline constexpr uint16_t kZipStored = 0;
inline constexpr uint16_t kZipDeflated = 8;

// Where the central directory is, and how many entries it holds.
struct ZipEnd {
  uint64_t entries = 0;
  uint64_t directorySize = 0;
  uint64_t directoryOffset = 0;
  bool wantsZip64 = false;  // a field holds its largest value: the zip64 record gives it
  bool spanned = false;     // a disk number is not 0: one part of an archive on several
};

// One entry, from its central or its local header.
struct ZipEntry {
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t packedSize = 0;
  uint64_t size = 0;
  uint64_t localOffset = 0;  // central headers only
  size_t nameSize = 0;
  size_t extraSize = 0;
  size_t commentSize = 0;  // central headers only
  bool zip64 = false;      // a zip64 extra field gave a value
  bool directory = false;  // its name ends in "/"
};

// The little-endian number of `width` bytes (at most 8) at `at` in `bytes`.
uint64_t ZipNumber(std::string_view bytes, size_t at, size_t width);

// The offset in `tail` (the last bytes of a file, at most kZipEndReach of
// them) of its end record: the last signature whose record and comment end
// exactly where `tail` ends. None when there is none.
std::optional<size_t> FindZipEnd(std::string_view tail);

// The end record at the start of `bytes` (kZipEndSize of them at least).
ZipEnd ReadZipEnd(std::string_view bytes);

// The zip64 record's offset from the locator at the start of `bytes`, or
// none when they are not a locator.
std::optional<uint64_t> ReadZip64Locator(std::string_view bytes);

// The zip64 end record at the start of `bytes` (kZip64EndSize); false when
// they are not one.
bool ReadZip64End(std::string_view bytes, ZipEnd& end);

// The fixed part of a central header at the start of `bytes`
// (kZipCentralSize); false when they are not one. The name and the extra
// field follow: see FinishZipEntry.
bool ReadZipCentral(std::string_view bytes, ZipEntry& entry);

// The same for a local header (kZipLocalSize).
bool ReadZipLocal(std::string_view bytes, ZipEntry& entry);

// Takes the name and the extra field that follow a header (nameSize +
// extraSize bytes): whether it is a directory, and the values that a zip64
// extra field gives in place of those that hold their largest value. False
// when a zip64 field is too short for them, or the extra field is cut.
bool FinishZipEntry(std::string_view nameAndExtra, bool central, ZipEntry& entry);

// What stops an entry from being read (empty when it can be): "is encrypted",
// or "is packed by " and the name of its method.
std::string ZipEntryRefusal(const ZipEntry& entry);
