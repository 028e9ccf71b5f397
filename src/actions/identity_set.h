// A set of file identities that answers "is this file in it?" in the same
// time however many it holds: the files a run has written, which each new
// destination is checked against. It keeps the identities alone (16 bytes a
// slot, at most three quarters of its slots in use), never the names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/directory.h"

struct IdentitySlot {
  uint64_t device = 0, inode = 0;  // both 0: a free slot
};

struct IdentitySet {
  std::vector<IdentitySlot> slots;  // open addressing; empty, or a power of two in size
  size_t count = 0;                 // identities held, the one of both 0 among them
  bool holdsZero = false;           // the identity of device 0 and inode 0, which no slot can hold
};

// Adds the identity of an existing file; one that does not exist (no file)
// is not added, as it is the same file as none.
void AddIdentity(IdentitySet& set, const FileIdentity& id);
// True when the set holds a file that is the same file as `id` (see SameFile).
bool HoldsIdentity(const IdentitySet& set, const FileIdentity& id);
