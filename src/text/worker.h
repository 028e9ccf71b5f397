// The worker that the text reader and the text writer each have: a thread
// and what it shares with them.
#pragma once

#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "platform/processors.h"

// The reader and the writer each have a worker: a thread and what it shares
// under `mutex`. Starts one on `loop`. Where the process may use one
// processor only, or no thread can be had, the worker has none, and its work
// is done in place; nullptr when not even the worker could be had.
template <class Worker>
Worker* StartWorker(void (*loop)(Worker&)) {
  Worker* w = nullptr;
  try {
    w = new Worker;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (UsableProcessors() < 2) return w;  // a second thread would only wait for the first
  try {
    w->thread = std::thread(loop, std::ref(*w));
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  return w;
}

// Lets the worker's thread finish what it has in hand, ends it, and frees
// the worker.
template <class Worker>
void EndWorker(Worker* w) {
  {
    std::lock_guard lock(w->mutex);
    w->ending = true;
  }
  w->changed.notify_all();
  if (w->thread.joinable()) w->thread.join();
  delete w;
}
