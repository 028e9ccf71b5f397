/*
 * Routes the global operator new and delete forms through a few helpers. Allocate and
 * AllocateAligned consult AllocationFailsNow first and answer nullptr for both a refusal and a
 * real shortage; the throwing forms turn that into std::bad_alloc, the nothrow forms pass it on.
 * The two families must stay paired: memory from the align_val_t forms goes back through
 * FreeAligned, the rest through std::free, because on Windows a block of _aligned_malloc cannot be
 * given to free.
 */
#include "support/allocation/replaced_allocation.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

// GCC sees the frees below inlined where memory comes from operator new.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

void* Allocate(std::size_t size) noexcept {
  // Asked inside operator new, so an allocation made with new by AllocationFailsNow itself would
  // come back here.
  if (AllocationFailsNow()) return nullptr;
  // malloc(0) may return nullptr, which the callers would take for a failure, so an empty request
  // gets one byte.
  return std::malloc(size > 0 ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
  if (AllocationFailsNow()) return nullptr;
  // posix_memalign takes no alignment below the size of a pointer: with 8-byte pointers a request
  // for 4 is raised to 8, one for 64 stays.
  std::size_t align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
#if defined(_WIN32)
  return _aligned_malloc(size > 0 ? size : 1, align);
#else
  void* p = nullptr;
  // Failure is reported by the return value, not by p, so nullptr is given explicitly.
  return posix_memalign(&p, align, size > 0 ? size : 1) == 0 ? p : nullptr;
#endif
}

void FreeAligned(void* p) noexcept {
#if defined(_WIN32)
  _aligned_free(p);
#else
  std::free(p);
#endif
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* p = AllocateAligned(size, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  if (void* p = AllocateAligned(size, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
// The size is not needed, as free finds the block by its pointer alone.
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  FreeAligned(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  FreeAligned(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  FreeAligned(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  FreeAligned(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  FreeAligned(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  FreeAligned(p);
}
