// The text reader's second thread, which reads the next part of the file
// while the reader takes its lines from the part before.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

#include "text/aligned_bytes.h"
#include "text/decode/text_source.h"

// The reader's second thread: one read (and its decoding) at a time, into the buffer the reader
// is not using; the reader takes the result in place of a read of its own.
// Every field but `thread` is shared, under `mutex`.
struct ReadAhead {
  std::mutex mutex;
  std::condition_variable changed;
  AlignedBytes bytes;            // the buffer read into
  TextSource* source = nullptr;  // the file read from (and decoded)
  size_t count = 0;              // bytes asked for
  bool busy = false;             // a read is in hand
  bool ending = false;           // the thread is to end when idle
  size_t done = 0;               // the bytes the last read gave
  int error = 0;                 // its result code
  bool outOfMemory = false;      // it failed for want of memory
  std::thread thread;            // not running when it could not be started
};

struct ReadAheadEnd {
  void operator()(ReadAhead* a) const;  // lets a read in hand finish, then ends the thread
};

// The thread's loop: one read each time it is asked.
void ReadAheadLoop(ReadAhead& a);
