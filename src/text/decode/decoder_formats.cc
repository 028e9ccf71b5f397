/*
 * Callers size their first read by the longest look in one table, then pass those bytes back to
 * find the matching row.
 */
#include <algorithm>

#include "text/decode/decoder.h"

// Each format's row, defined in its own file.
#ifdef PARVEX_COMPRESSED
extern const DecoderFormat kGzipFormat;
extern const DecoderFormat kZstdFormat;
extern const DecoderFormat kBzip2Format;
extern const DecoderFormat kXzFormat;
#endif

namespace {

const DecoderFormat* const kFormats[] = {
#ifdef PARVEX_COMPRESSED
    &kGzipFormat, &kZstdFormat, &kBzip2Format, &kXzFormat,
#endif
    nullptr,  // so that the table is never empty
};

}  // namespace

std::span<const DecoderFormat* const> DecoderFormats() {
  // Leaves out the closing nullptr, which the loops below would dereference; with no formats, 1 -
  // 1 gives an empty span.
  return std::span(kFormats, std::size(kFormats) - 1);
}

size_t LongestFormatStart() {
  // Stays 0 for an empty table, so StartTextSource reads nothing ahead.
  size_t longest = 0;
  for (const DecoderFormat* f : DecoderFormats()) longest = std::max(longest, f->startSize);
  return longest;
}

const DecoderFormat* FormatOfStart(std::string_view start) {
  for (const DecoderFormat* f : DecoderFormats())
    if (f->recognises(start)) return f;
  return nullptr;
}
