/*
 * Pairs an aligned allocation with a deleter that passes the same alignment, as the language
 * requires of aligned new.
 */
#include "text/aligned_bytes.h"

#include <new>

namespace {

constexpr size_t kAlignment = 64;

}  // namespace

void AlignedBytes::Release::operator()(char* bytes) const {
  ::operator delete[](bytes, std::align_val_t{kAlignment});
}

AlignedBytes NewAlignedBytes(size_t size) {
  AlignedBytes b;
  b.bytes.reset(static_cast<char*>(::operator new[](size, std::align_val_t{kAlignment})));
  b.size = size;
  return b;
}
