#include "actions/identity_set.h"

namespace {

// Spreads device and inode over all bits, as inodes given one after another
// differ only in their low bits.
size_t Hash(uint64_t device, uint64_t inode) {
  uint64_t h = inode ^ (device * 0x9E3779B97F4A7C15u);
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
  return static_cast<size_t>(h ^ (h >> 31));
}

bool IsFree(const IdentitySlot& slot) {
  return slot.device == 0 && slot.inode == 0;
}

// The slot that holds the identity, or the free one where it would go.
size_t SlotOf(const std::vector<IdentitySlot>& slots, uint64_t device, uint64_t inode) {
  const size_t mask = slots.size() - 1;
  size_t at = Hash(device, inode) & mask;
  while (!IsFree(slots[at]) && (slots[at].device != device || slots[at].inode != inode))
    at = (at + 1) & mask;
  return at;
}

void Grow(IdentitySet& set) {
  std::vector<IdentitySlot> old;
  old.swap(set.slots);
  set.slots.resize(old.empty() ? 16 : old.size() * 2);
  for (const IdentitySlot& slot : old)
    if (!IsFree(slot)) set.slots[SlotOf(set.slots, slot.device, slot.inode)] = slot;
}

}  // namespace

void AddIdentity(IdentitySet& set, const FileIdentity& id) {
  if (!id.exists) return;
  if (id.device == 0 && id.inode == 0) {
    set.count += set.holdsZero ? 0 : 1;
    set.holdsZero = true;
    return;
  }
  if ((set.count + 1) * 4 > set.slots.size() * 3) Grow(set);
  IdentitySlot& slot = set.slots[SlotOf(set.slots, id.device, id.inode)];
  if (!IsFree(slot)) return;
  slot = {id.device, id.inode};
  ++set.count;
}

bool HoldsIdentity(const IdentitySet& set, const FileIdentity& id) {
  if (!id.exists) return false;
  if (id.device == 0 && id.inode == 0) return set.holdsZero;
  return !set.slots.empty() && !IsFree(set.slots[SlotOf(set.slots, id.device, id.inode)]);
}
