// The set of identities a run has written: every one added is found, no other is.
#include "actions/identity_set.h"

#include <gtest/gtest.h>

namespace {

FileIdentity Id(uint64_t device, uint64_t inode) {
  return {device, inode, true};
}

TEST(IdentitySet, AMillionIdentitiesAreFoundAndNoOther) {
  // Inodes handed out one after another on two devices, as a run's
  // destinations get them, and a sparse run of large ones.
  constexpr uint64_t kEach = 400000;
  IdentitySet set;
  for (uint64_t i = 0; i < kEach; ++i) {
    AddIdentity(set, Id(2049, 100000 + i));
    AddIdentity(set, Id(64768, 100000 + i));
    if (i % 2 == 0) AddIdentity(set, Id(1, (i << 40) | 7));
  }
  EXPECT_EQ(set.count, 1000000u);
  // An identity in memory, not a name: at most three slots of 16 bytes each.
  EXPECT_LE(set.slots.size(), 3 * set.count);

  size_t found = 0, strays = 0;
  for (uint64_t i = 0; i < kEach; ++i) {
    found += HoldsIdentity(set, Id(2049, 100000 + i)) + HoldsIdentity(set, Id(64768, 100000 + i));
    if (i % 2 == 0) found += HoldsIdentity(set, Id(1, (i << 40) | 7));
    // The same inodes on another device, past the end, device and inode
    // swapped, the odd ones of the sparse run, and a file that is none.
    strays += HoldsIdentity(set, Id(2050, 100000 + i)) +
              HoldsIdentity(set, Id(2049, 100000 + kEach + i)) +
              HoldsIdentity(set, Id(100000 + i, 2049)) +
              HoldsIdentity(set, Id(1, ((i | 1) << 40) | 7)) +
              HoldsIdentity(set, FileIdentity{2049, 100000 + i, false});
  }
  EXPECT_EQ(found, 1000000u);
  EXPECT_EQ(strays, 0u);
}

TEST(IdentitySet, HoldsEachFileOnceAndNoFileThatIsNone) {
  IdentitySet set;
  EXPECT_FALSE(HoldsIdentity(set, Id(0, 0)));
  EXPECT_FALSE(HoldsIdentity(set, Id(3, 4)));
  AddIdentity(set, FileIdentity{3, 4, false});
  EXPECT_EQ(set.count, 0u);
  EXPECT_FALSE(HoldsIdentity(set, Id(3, 4)));
  for (int twice = 0; twice < 2; ++twice) {
    AddIdentity(set, Id(3, 4));
    AddIdentity(set, Id(0, 0));  // the free slot's pattern is an identity too
  }
  EXPECT_EQ(set.count, 2u);
  EXPECT_TRUE(HoldsIdentity(set, Id(3, 4)));
  EXPECT_TRUE(HoldsIdentity(set, Id(0, 0)));
  EXPECT_FALSE(HoldsIdentity(set, FileIdentity{0, 0, false}));
  EXPECT_FALSE(HoldsIdentity(set, Id(4, 3)));
}

}  // namespace
