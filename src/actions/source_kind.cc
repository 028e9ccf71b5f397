#include "actions/source_kind.h"

namespace {

struct Signature {
  std::string_view start;  // the file's first bytes
  std::string_view what;   // what the file is, and what to do
};

using namespace std::string_view_literals;

constexpr std::string_view kUtf16 = " is UTF-16 text, not UTF-8: save it as UTF-8";
constexpr std::string_view kUtf32 = " is UTF-32 text, not UTF-8: save it as UTF-8";
// The kinds this build decodes never come here but as the text of another.
constexpr Signature kSignatures[] = {
    {"\x1F\x8B"sv, " is gzip-compressed, not text: decompress it first"},
    {"\xFD\x37\x7A\x58\x5A\x00"sv, " is xz-compressed, not text: decompress it first"},
    {"\x28\xB5\x2F\xFD"sv, " is zstd-compressed, not text: decompress it first"},
    // The skippable frame that a parallel compressor writes first.
    {"\x50\x2A\x4D\x18"sv, " is zstd-compressed, not text: decompress it first"},
    {"\x50\x4B\x03\x04"sv, " is a zip archive, not text: decompress it first"},
    {"\x37\x7A\xBC\xAF\x27\x1C"sv, " is a 7z archive, not text: decompress it first"},
    // UTF-32's little-endian mark begins with UTF-16's, so it is looked for first.
    {"\xFF\xFE\x00\x00"sv, kUtf32},
    {"\x00\x00\xFE\xFF"sv, kUtf32},
    {"\xFF\xFE"sv, kUtf16},
    {"\xFE\xFF"sv, kUtf16},
};

// The most bytes of a file's start that a kind is known by: bzip2's.
constexpr size_t kLongestStart = 10;
static_assert([] {
  for (const Signature& s : kSignatures)
    if (s.start.size() > kLongestStart) return false;
  return true;
}());

// A tar archive: "ustar" at byte 257 of its first header. It is looked for
// in what the first read brought (a whole buffer, but for a file that the
// system gives in pieces), never waited for.
constexpr size_t kTarMarkAt = 257;
constexpr std::string_view kTarMark = "ustar"sv;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF"sv;

// bzip2: "BZh", the block size as a digit from 1 to 9, then the magic of the
// first block, or that of the stream's end when the file holds nothing.
bool IsBzip2(std::string_view start) {
  return start.size() >= kLongestStart && start.starts_with("BZh") && start[3] >= '1' &&
         start[3] <= '9' &&
         (start.substr(4, 6) == "\x31\x41\x59\x26\x53\x59"sv ||
          start.substr(4, 6) == "\x17\x72\x45\x38\x50\x90"sv);
}

}  // namespace

std::string NotTextRefusal(std::string_view name, std::string_view start) {
  if (start.size() >= kTarMarkAt + kTarMark.size() &&
      start.substr(kTarMarkAt, kTarMark.size()) == kTarMark)
    return std::string(name).append(" is a tar archive, not text: unpack it first");
  if (IsBzip2(start))
    return std::string(name).append(" is bzip2-compressed, not text: decompress it first");
  for (const Signature& s : kSignatures)
    if (start.starts_with(s.start)) return std::string(name).append(s.what);
  return {};
}

std::string CheckSourceStart(std::string_view name, TextReader& reader) {
  std::string_view start = GatherText(reader, kLongestStart);
  if (start.empty() && !SourceRefusal(reader).empty())
    return std::string(name).append(SourceRefusal(reader));
  std::string refusal = NotTextRefusal(name, start);
  if (refusal.empty() && start.starts_with(kUtf8Mark)) ConsumeText(reader, kUtf8Mark.size());
  return refusal;
}
