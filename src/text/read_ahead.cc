/*
 * Serves one read at a time on a second thread: `busy`, set under the mutex, hands it the source
 * and buffer, and clearing it hands them back with the result.
 */
#include "text/read_ahead.h"

#include <new>

#include "text/worker.h"

void ReadAheadLoop(ReadAhead& a) {
  std::unique_lock lock(a.mutex);
  for (;;) {
    a.changed.wait(lock, [&] { return a.busy || a.ending; });
    // Ends only when idle, so a read already asked for is still done.
    if (!a.busy) return;
    TextSource& source = *a.source;
    char* into = a.bytes.data();
    size_t count = a.count, done = 0;
    int error = 0;
    bool outOfMemory = false;
    lock.unlock();
    try {
      error = ReadSourceText(source, into, count, done);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;  // the reader meets it when it takes the read
    }
    lock.lock();
    a.done = done;
    a.error = error;
    a.outOfMemory = outOfMemory;
    a.busy = false;
    a.changed.notify_all();
  }
}

void ReadAheadEnd::operator()(ReadAhead* a) const {
  EndWorker(a);
}
