#include "text/read_ahead.h"

#include "text/worker.h"

void ReadAheadLoop(ReadAhead& a) {
  std::unique_lock lock(a.mutex);
  for (;;) {
    a.changed.wait(lock, [&] { return a.busy || a.ending; });
    if (!a.busy) return;
    RawFile file = a.file;
    char* into = a.bytes.data();
    size_t count = a.count, done = 0;
    lock.unlock();
    int error = RawRead(file, into, count, done);
    lock.lock();
    a.done = done;
    a.error = error;
    a.busy = false;
    a.changed.notify_all();
  }
}

void ReadAheadEnd::operator()(ReadAhead* a) const {
  EndWorker(a);
}
