// zip: an archive that holds exactly one file (directories are passed over),
// stored or deflated, zip64 included. From a file that can seek, the central
// directory at its end names the one file and gives its sizes and CRC; from
// one that cannot (standard input), the local headers are read in order and
// the records after the file are read to the end, so that an archive of more
// files is refused there too. The file's CRC and both its sizes are checked.
#include <zlib.h>

#include <algorithm>
#include <new>
#include <string>

#include "text/decode/decoder.h"
#include "text/decode/zip_records.h"

namespace {

constexpr size_t kWindowSize = 64 << 10;  // what one read of the central directory takes
constexpr uint64_t kAny = ~uint64_t{0};

enum class Phase { kStart, kSkip, kLocal, kData, kRecords, kChecked, kEnded };

struct ZipState : DecoderState {
  Phase phase = Phase::kStart;
  bool seeking = false;  // the central directory was read
  ZipEntry central;      // the one file, from the central directory
  uint64_t skip = 0;     // bytes before its local header
  uint64_t dataEnd = 0;  // where the central directory begins: no entry goes past it
  // The entry being read: its text is the source's (`kept`) or passed over.
  ZipEntry entry;
  bool kept = false;
  bool sizeKnown = false;   // its data ends after entry.packedSize bytes
  bool descriptor = false;  // a data descriptor after its data gives its sizes and CRC
  uint64_t packed = 0, written = 0;
  uint32_t crc = 0;
  z_stream stream{};
  // Without seeking: what the records read so far hold.
  uint64_t locals = 0, files = 0, centrals = 0, centralFiles = 0, zip64Entries = kAny;
  ZipEntry file;  // the one file as read: its central header must say the same
  std::string what;
  ~ZipState() override { inflateEnd(&stream); }
};

bool RecognisesZip(std::string_view start) {
  return start.starts_with(kZipLocalMark) || start.starts_with(kZipEndMark);
}

std::unique_ptr<DecoderState> StartZip() {
  auto state = std::make_unique<ZipState>();
  // A negative window: raw deflate, with no wrapper, as zip holds it.
  if (inflateInit2(&state->stream, -15) != Z_OK) throw std::bad_alloc();
  return state;
}

// The offset in the file of the first unread byte.
uint64_t Offset(const CompressedInput& input) {
  return input.taken - (input.end - input.pos);
}

// Makes `count` bytes (at most kInputBlock) unread: 0, or why they are not.
int Need(CompressedInput& input, size_t count) {
  while (UnreadInput(input).size() < count)
    if (!ReadMoreInput(input)) return input.error != 0 ? input.error : kCutData;
  return 0;
}

// Passes over `count` bytes.
int Skip(CompressedInput& input, uint64_t count) {
  for (;;) {
    size_t now = static_cast<size_t>(std::min<uint64_t>(count, UnreadInput(input).size()));
    ConsumeInput(input, now);
    count -= now;
    if (count == 0) return 0;
    if (!ReadMoreInput(input)) return input.error != 0 ? input.error : kCutData;
  }
}

DecodeStep Refuse(ZipState& z, std::string what) {
  z.what = std::move(what);
  return FailedStep(kRefusedData, z.what);
}

DecodeStep RefuseCount(ZipState& z, uint64_t files) {
  if (files == 0) return Refuse(z, " is a zip archive that holds no file");
  return Refuse(
      z, " is a zip archive of " + std::to_string(files) + " files, not of one: unpack it first");
}

DecodeStep RefuseEntry(ZipState& z, const std::string& refusal) {
  return Refuse(z, " is a zip archive whose file " + refusal + ": unpack it first");
}

// A part of the file read at an offset, so that the central directory is
// read a window at a time, not a record at a time.
struct FileWindow {
  RawFile* file;
  uint64_t size;
  std::string bytes;
  uint64_t at = 0;
};

// The `count` bytes at `offset`, which end within the file.
int BytesAt(FileWindow& w, uint64_t offset, size_t count, std::string_view& out) {
  if (offset < w.at || offset + count > w.at + w.bytes.size()) {
    size_t want =
        static_cast<size_t>(std::min<uint64_t>(std::max(count, kWindowSize), w.size - offset));
    w.bytes.assign(want, '\0');
    w.at = offset;
    for (size_t got = 0; got < want;) {
      size_t done = 0;
      if (int error = RawReadAt(*w.file, offset + got, w.bytes.data() + got, want - got, done))
        return error;
      if (done == 0) return kCutData;  // the file is shorter than it was
      got += done;
    }
  }
  out = std::string_view(w.bytes).substr(offset - w.at, count);
  return 0;
}

// Finds the one file by the central directory, or refuses the archive.
// Gives an empty step with z.phase at kSkip. A file that cannot seek (it
// has no size, or one smaller than what was read of it, as a pipe) is read
// without seeking, from z.phase kRecords.
DecodeStep ReadDirectory(ZipState& z, CompressedInput& input) {
  uint64_t size = 0;
  if (RawSize(*input.file, size) != 0 ||
      size < std::max<uint64_t>(input.taken, kZipLocalMark.size())) {
    z.phase = Phase::kRecords;
    return {};
  }
  z.seeking = true;
  FileWindow w{input.file, size, {}, 0};
  std::string_view bytes;
  uint64_t tailAt = size - std::min<uint64_t>(size, kZipEndReach);
  if (int error = BytesAt(w, tailAt, static_cast<size_t>(size - tailAt), bytes))
    return FailedStep(error);
  std::optional<size_t> found = FindZipEnd(bytes);
  if (!found) return FailedStep(kDamagedData);
  uint64_t endAt = tailAt + *found;
  ZipEnd end = ReadZipEnd(bytes.substr(*found));
  // A zip64 locator before the end record leads to the zip64 record, whose
  // values count, whether or not the end record's hold their largest values.
  uint64_t directoryEnd = endAt;
  std::optional<uint64_t> recordAt;
  if (endAt >= kZip64LocatorSize) {
    if (int error = BytesAt(w, endAt - kZip64LocatorSize, kZip64LocatorSize, bytes))
      return FailedStep(error);
    recordAt = ReadZip64Locator(bytes);
  }
  if (end.wantsZip64 && !recordAt) return FailedStep(kDamagedData);
  if (recordAt) {
    if (endAt < kZip64LocatorSize + kZip64EndSize ||
        *recordAt > endAt - kZip64LocatorSize - kZip64EndSize)
      return FailedStep(kDamagedData);
    if (int error = BytesAt(w, *recordAt, kZip64EndSize, bytes)) return FailedStep(error);
    if (!ReadZip64End(bytes, end)) return FailedStep(kDamagedData);
    directoryEnd = *recordAt;
  }
  if (end.spanned || end.directoryOffset > directoryEnd ||
      directoryEnd - end.directoryOffset != end.directorySize)
    return FailedStep(kDamagedData);
  uint64_t at = end.directoryOffset, files = 0;
  for (uint64_t i = 0; i < end.entries; ++i) {
    ZipEntry e;
    if (directoryEnd - at < kZipCentralSize) return FailedStep(kDamagedData);
    if (int error = BytesAt(w, at, kZipCentralSize, bytes)) return FailedStep(error);
    if (!ReadZipCentral(bytes, e)) return FailedStep(kDamagedData);
    at += kZipCentralSize;
    size_t rest = e.nameSize + e.extraSize + e.commentSize;
    if (directoryEnd - at < rest) return FailedStep(kDamagedData);
    if (int error = BytesAt(w, at, rest, bytes)) return FailedStep(error);
    if (!FinishZipEntry(bytes, true, e)) return FailedStep(kDamagedData);
    at += rest;
    if (!e.directory && ++files == 1) z.central = e;
  }
  if (at != directoryEnd) return FailedStep(kDamagedData);
  if (files != 1) return RefuseCount(z, files);
  if (std::string refusal = ZipEntryRefusal(z.central); !refusal.empty())
    return RefuseEntry(z, refusal);
  if (z.central.localOffset < Offset(input) || z.central.localOffset > end.directoryOffset)
    return FailedStep(kDamagedData);
  z.skip = z.central.localOffset - Offset(input);
  z.dataEnd = end.directoryOffset;
  z.phase = Phase::kSkip;
  return {};
}

// Reads the local header that the unread bytes begin with, and readies the
// reading of its entry's data. An empty step when it can be read.
DecodeStep ReadLocal(ZipState& z, CompressedInput& input) {
  ZipEntry e;
  if (int error = Need(input, kZipLocalSize)) return FailedStep(error);
  if (!ReadZipLocal(UnreadInput(input), e)) return FailedStep(kDamagedData);
  if (int error = Need(input, kZipLocalSize + e.nameSize + e.extraSize)) return FailedStep(error);
  if (!FinishZipEntry(UnreadInput(input).substr(kZipLocalSize), false, e))
    return FailedStep(kDamagedData);
  ConsumeInput(input, kZipLocalSize + e.nameSize + e.extraSize);
  z.packed = z.written = 0;
  z.crc = 0;
  if (inflateReset(&z.stream) != Z_OK) return FailedStep(kDamagedData);
  if (z.seeking) {
    // The central directory's record of the entry is the one that counts.
    if (e.method != z.central.method ||
        (e.flags & kZipEncrypted) != (z.central.flags & kZipEncrypted) ||
        Offset(input) > z.dataEnd || z.dataEnd - Offset(input) < z.central.packedSize)
      return FailedStep(kDamagedData);
    z.entry = z.central;
    z.kept = z.sizeKnown = true;
    z.descriptor = false;
    z.phase = Phase::kData;
    return {};
  }
  ++z.locals;
  if (!e.directory) ++z.files;
  z.kept = !e.directory && z.files == 1;
  z.descriptor = (e.flags & kZipDescriptor) != 0;
  z.sizeKnown = !z.descriptor;
  if (z.kept) {
    if (std::string refusal = ZipEntryRefusal(e); !refusal.empty()) return RefuseEntry(z, refusal);
    if (e.method == kZipStored && z.descriptor)
      return Refuse(z,
                    " is a zip archive whose stored file gives its size only after it, which "
                    "cannot be read without seeking: unpack it first");
  } else if (z.descriptor && e.method == kZipStored && e.directory) {
    e.packedSize = e.size = 0;  // a directory holds no data, whatever comes after it
    z.sizeKnown = true;
  } else if (z.descriptor && (e.method != kZipDeflated || (e.flags & kZipEncrypted) != 0)) {
    // Where this entry ends only its descriptor says; nothing after it can be counted.
    if (z.files > 1) return Refuse(z, " is a zip archive of more than one file: unpack it first");
    return FailedStep(kDamagedData);
  }
  z.entry = e;
  if (!z.kept && z.sizeKnown && !z.descriptor) {
    // Passed over unread: nothing of it is handed on.
    if (int error = Skip(input, e.packedSize)) return FailedStep(error);
    z.phase = Phase::kRecords;
    return {};
  }
  z.phase = Phase::kData;
  return {};
}

// Reads the entry's data into `into`: `done` bytes, `finished` once it has ended.
int ReadData(ZipState& z, CompressedInput& input, char* into, size_t count, size_t& done,
             bool& finished) {
  done = 0;
  finished = false;
  const uint64_t limit = uint64_t{1} << 30;
  if (z.entry.method == kZipStored) {
    for (;;) {
      uint64_t left = z.entry.packedSize - z.packed;
      if (left == 0) {
        finished = true;
        return 0;
      }
      if (done == count) return 0;
      if (UnreadInput(input).empty() && !ReadMoreInput(input))
        return input.error != 0 ? input.error : kCutData;
      std::string_view bytes = UnreadInput(input);
      size_t now =
          static_cast<size_t>(std::min<uint64_t>({left, bytes.size(), count - done, limit}));
      std::copy_n(bytes.data(), now, into + done);
      z.crc = static_cast<uint32_t>(
          crc32(z.crc, reinterpret_cast<const Bytef*>(into + done), static_cast<uInt>(now)));
      ConsumeInput(input, now);
      z.packed += now;
      z.written += now;
      done += now;
    }
  }
  z_stream& s = z.stream;
  s.next_out = reinterpret_cast<Bytef*>(into);
  s.avail_out = static_cast<uInt>(std::min<uint64_t>(count, limit));
  for (;;) {
    uint64_t left = z.sizeKnown ? z.entry.packedSize - z.packed : kAny;
    if (UnreadInput(input).empty() && left > 0 && !ReadMoreInput(input))
      return input.error != 0 ? input.error : kCutData;
    std::string_view bytes = UnreadInput(input);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    s.avail_in = static_cast<uInt>(std::min<uint64_t>({bytes.size(), left, limit}));
    uInt inBefore = s.avail_in;
    char* outBefore = reinterpret_cast<char*>(s.next_out);
    int result = inflate(&s, Z_NO_FLUSH);
    ConsumeInput(input, inBefore - s.avail_in);
    z.packed += inBefore - s.avail_in;
    size_t made = static_cast<size_t>(reinterpret_cast<char*>(s.next_out) - outBefore);
    z.crc = static_cast<uint32_t>(
        crc32(z.crc, reinterpret_cast<const Bytef*>(outBefore), static_cast<uInt>(made)));
    z.written += made;
    done += made;
    if (result == Z_STREAM_END) {
      finished = true;
      return 0;
    }
    if (result == Z_MEM_ERROR) throw std::bad_alloc();
    if (result == Z_BUF_ERROR && s.avail_in == 0 && left == 0)
      return kDamagedData;  // data cut short
    if (result != Z_OK && result != Z_BUF_ERROR) return kDamagedData;
    if (s.avail_out == 0) return 0;
  }
}

// Reads the data descriptor after an entry's data, in any of its forms (with
// or without its signature, sizes of 4 or 8 bytes), and takes its values as
// the entry's. Only a form whose values are those of the data read counts.
int ReadDescriptor(ZipState& z, CompressedInput& input) {
  const size_t widths[] = {z.entry.zip64 ? 8u : 4u, z.entry.zip64 ? 4u : 8u};
  for (bool marked : {true, false}) {
    for (size_t width : widths) {
      size_t at = marked ? 4 : 0, size = at + 4 + 2 * width;
      if (int error = Need(input, size)) {
        if (error == kCutData) continue;
        return error;
      }
      std::string_view bytes = UnreadInput(input);
      if (marked && !bytes.starts_with(kZipDescriptorMark)) continue;
      if (ZipNumber(bytes, at, 4) == z.crc && ZipNumber(bytes, at + 4, width) == z.packed &&
          ZipNumber(bytes, at + 4 + width, width) == z.written) {
        ConsumeInput(input, size);
        z.entry.crc = z.crc;
        z.entry.packedSize = z.packed;
        z.entry.size = z.written;
        return 0;
      }
    }
  }
  int error = Need(input, 12);
  return error != 0 ? error : kDamagedData;
}

// The data of the entry read: text when it is the one file's.
DecodeStep DecodeData(ZipState& z, CompressedInput& input, char* into, size_t count) {
  for (;;) {
    size_t done = 0;
    bool finished = false;
    if (int error = ReadData(z, input, into, count, done, finished)) return FailedStep(error);
    if (finished) {
      if (z.descriptor)
        if (int error = ReadDescriptor(z, input)) return FailedStep(error);
      if (z.crc != z.entry.crc || z.packed != z.entry.packedSize || z.written != z.entry.size)
        return FailedStep(kDamagedData);
      z.phase = z.seeking ? Phase::kChecked : Phase::kRecords;
      if (z.kept) z.file = z.entry;
    }
    // From a file that seeks, the archive was checked before; without
    // seeking the text is checked once the records after it are read.
    if (z.kept) return TextStep(done, z.seeking && finished);
    if (finished) return {};
  }
}

// Without seeking: the records after an entry, up to the end record, which
// ends the file. Gives an empty step when the next entry is to be read.
DecodeStep ReadRecords(ZipState& z, CompressedInput& input) {
  for (;;) {
    if (int error = Need(input, 4)) return FailedStep(error);
    std::string_view mark = UnreadInput(input).substr(0, 4);
    if (mark == kZipLocalMark) {
      z.phase = Phase::kLocal;
      return {};
    }
    if (mark == kZipCentralMark) {
      ZipEntry e;
      if (int error = Need(input, kZipCentralSize)) return FailedStep(error);
      if (!ReadZipCentral(UnreadInput(input), e)) return FailedStep(kDamagedData);
      size_t size = kZipCentralSize + e.nameSize + e.extraSize + e.commentSize;
      if (int error = Need(input, size)) return FailedStep(error);
      if (!FinishZipEntry(UnreadInput(input).substr(kZipCentralSize), true, e))
        return FailedStep(kDamagedData);
      ConsumeInput(input, size);
      ++z.centrals;
      if (!e.directory && ++z.centralFiles == 1 &&
          (e.crc != z.file.crc || e.size != z.file.size || e.packedSize != z.file.packedSize ||
           e.method != z.file.method))
        return FailedStep(kDamagedData);
    } else if (mark == kZip64EndMark) {
      if (int error = Need(input, kZip64EndSize)) return FailedStep(error);
      ZipEnd end;
      if (!ReadZip64End(UnreadInput(input), end)) return FailedStep(kDamagedData);
      z.zip64Entries = end.entries;
      if (int error = Skip(input, 12 + ZipNumber(UnreadInput(input), 4, 8)))
        return FailedStep(error);
    } else if (mark == kZip64LocatorMark) {
      if (int error = Skip(input, kZip64LocatorSize)) return FailedStep(error);
    } else if (mark == kZipEndMark) {
      if (int error = Need(input, kZipEndSize)) return FailedStep(error);
      ZipEnd end = ReadZipEnd(UnreadInput(input));
      if (int error = Skip(input, kZipEndSize + ZipNumber(UnreadInput(input), 20, 2)))
        return FailedStep(error);
      int after = Need(input, 1);
      if (after != 0 && after != kCutData) return FailedStep(after);
      uint64_t entries = z.zip64Entries != kAny || end.wantsZip64 ? z.zip64Entries : end.entries;
      if (after == 0 || end.spanned || entries != z.centrals || z.locals != z.centrals ||
          z.files != z.centralFiles)
        return FailedStep(kDamagedData);
      if (z.files != 1) return RefuseCount(z, z.files);
      z.phase = Phase::kChecked;
      return TextStep(0, true);
    } else {
      return FailedStep(kDamagedData);
    }
  }
}

DecodeStep DecodeZip(DecoderState& state, CompressedInput& input, char* into, size_t count) {
  ZipState& z = static_cast<ZipState&>(state);
  for (;;) {
    DecodeStep step;
    switch (z.phase) {
      case Phase::kStart:
        step = ReadDirectory(z, input);
        break;
      case Phase::kSkip:
        if (int error = Skip(input, z.skip)) return FailedStep(error);
        z.phase = Phase::kLocal;
        break;
      case Phase::kLocal:
        step = ReadLocal(z, input);
        break;
      case Phase::kData:
        step = DecodeData(z, input, into, count);
        break;
      case Phase::kRecords:
        step = ReadRecords(z, input);
        break;
      case Phase::kChecked:
        z.phase = Phase::kEnded;
        return EndStep();
      case Phase::kEnded:
        return EndStep();
    }
    if (step.error != 0 || step.checked || step.done > 0) return step;
  }
}

}  // namespace

extern const DecoderFormat kZipFormat;
const DecoderFormat kZipFormat = {"zip", 4, RecognisesZip, StartZip, DecodeZip};
