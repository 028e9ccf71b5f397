#include "platform/interruption.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/characters.h"

// A slot goes from free to filling (its text being written) to held, and
// back to free when its mark is released; an interruption takes a held one,
// after which it is never changed again.
struct InterruptionSlot {
  enum State : int { kFree, kFilling, kHeld, kTaken };
  enum Kind : int { kReport, kRemoval, kCut };
  std::atomic<int> state{kFree};
  Kind kind = kReport;
  unsigned long order = 0;  // when it was made
  intptr_t handle = -1;     // the file to cut
  size_t size = 0;
  char text[4160];  // a path of any length the system takes, with room for the words
};

namespace {

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Two writers (one working ahead), each with a file to cut, and a save's
// work file, with room to spare.
constexpr int kSlots = 12;
InterruptionSlot slots[kSlots];
std::atomic<unsigned long> made{0};
std::atomic<bool> taking{false};
// File changes under way on every thread, and on this one (which the
// handler may have interrupted in one: it never goes on, so it is no hindrance).
std::atomic<int> changing{0};
thread_local int changingHere = 0;
// How many brief pauses the cuts wait for the other threads' file changes.
constexpr int kCutWaits = 2000;

void Append(InterruptionSlot& slot, std::string_view text) {
  // A text the slot cannot hold is cut: the report of a name stays readable.
  size_t n = std::min(text.size(), sizeof slot.text - 1 - slot.size);
  std::memcpy(slot.text + slot.size, text.data(), n);
  slot.size += n;
  slot.text[slot.size] = '\0';
}

InterruptionMark Mark(InterruptionSlot::Kind kind, std::string_view before, std::string_view name,
                      std::string_view after, intptr_t handle = -1) {
  for (InterruptionSlot& slot : slots) {
    int expected = InterruptionSlot::kFree;
    if (!slot.state.compare_exchange_strong(expected, InterruptionSlot::kFilling)) continue;
    slot.kind = kind;
    slot.order = ++made;
    slot.handle = handle;
    slot.size = 0;
    Append(slot, before);
    Append(slot, name);
    Append(slot, after);
    slot.state.store(InterruptionSlot::kHeld);
    InterruptionMark mark;
    mark.slot.reset(&slot);
    return mark;
  }
  return {};
}

}  // namespace

void InterruptionMark::Release::operator()(InterruptionSlot* slot) const {
  int expected = InterruptionSlot::kHeld;
  if (slot->state.compare_exchange_strong(expected, InterruptionSlot::kFree)) return;
  // An interruption took it and is ending the process: this thread waits for
  // the end rather than go on past a file that is being reported.
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

InterruptionMark MarkIncomplete(std::string_view name) {
  // The handler writes the line raw, so the name's control characters are
  // shown as the console shows them everywhere else.
  return Mark(InterruptionSlot::kReport, " Run interrupted: ", ShownText(name), " is incomplete");
}

InterruptionMark MarkForRemoval(std::string_view path) {
  return Mark(InterruptionSlot::kRemoval, "", path, "");
}

InterruptionMark MarkForCut(intptr_t handle) {
  return Mark(InterruptionSlot::kCut, "", "", "", handle);
}

void BeginFileChange() {
  changing.fetch_add(1);
  ++changingHere;
  if (!taking.load()) return;
  EndFileChange();
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void EndFileChange() {
  --changingHere;
  changing.fetch_sub(1);
}

void TakeInterruptionMarks(void (*remove)(const char* path),
                           void (*report)(const char* line, size_t size),
                           void (*cut)(intptr_t handle), void (*pauseBriefly)()) {
  taking.store(true);
  InterruptionSlot* taken[kSlots];
  int count = 0;
  for (InterruptionSlot& slot : slots) {
    int expected = InterruptionSlot::kHeld;
    if (slot.state.compare_exchange_strong(expected, InterruptionSlot::kTaken))
      taken[count++] = &slot;
  }
  // Few enough for a sort by insertion, which needs nothing but the array.
  for (int i = 1; i < count; ++i)
    for (int j = i; j > 0 && taken[j]->order < taken[j - 1]->order; --j)
      std::swap(taken[j], taken[j - 1]);
  for (int i = 0; i < count; ++i)
    if (taken[i]->kind == InterruptionSlot::kRemoval) remove(taken[i]->text);
  for (int i = 0; i < count; ++i)
    if (taken[i]->kind == InterruptionSlot::kReport) report(taken[i]->text, taken[i]->size);
  // Last, once no other thread is in a file change (none begins now): while
  // the report waited for the console, a write in hand may have ended.
  bool cuts = false;
  for (int i = 0; i < count; ++i) cuts = cuts || taken[i]->kind == InterruptionSlot::kCut;
  for (int waits = 0; cuts && changing.load() != changingHere; ++waits) {
    if (waits == kCutWaits) return;
    pauseBriefly();
  }
  for (int i = 0; i < count; ++i)
    if (taken[i]->kind == InterruptionSlot::kCut) cut(taken[i]->handle);
}

size_t IncompleteNames(std::string_view* names, size_t room) {
  // The words around the name, as MarkIncomplete puts them.
  constexpr std::string_view kBefore = " Run interrupted: ", kAfter = " is incomplete";
  const InterruptionSlot* held[kSlots];
  size_t count = 0;
  for (const InterruptionSlot& slot : slots)
    if (slot.state.load() == InterruptionSlot::kHeld && slot.kind == InterruptionSlot::kReport)
      held[count++] = &slot;
  for (size_t i = 1; i < count; ++i)
    for (size_t j = i; j > 0 && held[j]->order < held[j - 1]->order; --j)
      std::swap(held[j], held[j - 1]);
  count = std::min(count, room);
  for (size_t i = 0; i < count; ++i) {
    std::string_view text(held[i]->text, held[i]->size);
    text.remove_prefix(std::min(text.size(), kBefore.size()));
    if (text.ends_with(kAfter)) text.remove_suffix(kAfter.size());
    names[i] = text;
  }
  return count;
}
