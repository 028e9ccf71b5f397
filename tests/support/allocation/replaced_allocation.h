// The allocation functions, replaced for the tests that make an allocation
// fail: every operator new and delete of a program that links
// replaced_allocation.cc (or has it loaded, as a library) comes there. The
// memory is malloc's, aligned where asked; before each allocation the
// program's AllocationFailsNow is asked, and when it says so the allocation
// fails as on a machine out of memory (bad_alloc, or nullptr for nothrow).
#pragma once

// Defined by the program or library that links replaced_allocation.cc; asked
// once for every allocation.
bool AllocationFailsNow();
