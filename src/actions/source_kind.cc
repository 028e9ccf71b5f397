#include "actions/source_kind.h"

namespace {

struct Signature {
  std::string_view start;  // the file's first bytes
  std::string_view what;   // what the file is, and what to do
};

using namespace std::string_view_literals;

constexpr std::string_view kUtf16 = " is UTF-16 text, not UTF-8: save it as UTF-8";
constexpr Signature kSignatures[] = {
    {"\x1F\x8B"sv, " is gzip-compressed, not text: decompress it first"},
    {"\xFD\x37\x7A\x58\x5A\x00"sv, " is xz-compressed, not text: decompress it first"},
    {"\x28\xB5\x2F\xFD"sv, " is zstd-compressed, not text: decompress it first"},
    {"\x50\x4B\x03\x04"sv, " is a zip archive, not text: decompress it first"},
    {"\x37\x7A\xBC\xAF\x27\x1C"sv, " is a 7z archive, not text: decompress it first"},
    {"\xFF\xFE"sv, kUtf16},
    {"\xFE\xFF"sv, kUtf16},
};

// bzip2: "BZh", the block size as a digit from 1 to 9, then the magic of the
// first block, or that of the stream's end when the file holds nothing.
bool IsBzip2(std::string_view start) {
  return start.size() >= 10 && start.starts_with("BZh") && start[3] >= '1' && start[3] <= '9' &&
         (start.substr(4, 6) == "\x31\x41\x59\x26\x53\x59"sv ||
          start.substr(4, 6) == "\x17\x72\x45\x38\x50\x90"sv);
}

}  // namespace

std::string NotTextRefusal(std::string_view name, std::string_view start) {
  if (IsBzip2(start))
    return std::string(name).append(" is bzip2-compressed, not text: decompress it first");
  for (const Signature& s : kSignatures)
    if (start.starts_with(s.start)) return std::string(name).append(s.what);
  return {};
}
