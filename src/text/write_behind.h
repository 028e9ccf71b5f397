// The text writer's second thread, which writes the buffers handed on to it
// while the writer fills the next, and the routines that write, reserve and
// close, which the writer also calls itself while it has no thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/directory.h"
#include "platform/interruption.h"
#include "platform/raw_file.h"
#include "text/aligned_bytes.h"
#include "text/text_writer.h"

// The writer's second thread. The buffers handed on wait in order and are
// written one after another, while the writer fills another; the writer
// waits only when all kWriteBuffers are handed on. Every field but `thread`
// is shared, under `mutex`.
constexpr size_t kWriteBuffers = 4;

struct WriteBehind {
  // A buffer to write, the close of the file written before a change, or the
  // open of the file after it.
  struct Piece {
    AlignedBytes bytes;
    size_t size = 0;
    RawFile file;     // the file it goes to
    uint64_t at = 0;  // where in the file it goes; for a close, where the writer's text began
    bool close = false;
    // The piece goes to the file this thread opened (`file` below): `at`
    // then counts from where the writer's text begins in it.
    bool toOpened = false;
    // An open: of `path`, for appending when `append`, refused when not
    // appending and the file is one of `before` or of `opened`.
    bool open = false;
    bool append = false;
    std::string path;
    std::vector<FileIdentity> before;
  };
  // Disk space reserved ahead of the writes, which costs the kernel less than
  // finding it a page at a time. Used by whoever writes: the thread, or the
  // writer while it has none.
  struct Reserve {
    uint64_t end = 0;      // reserved up to here
    bool tried = false;    // space was asked for: the file may hold some past its end
    bool refused = false;  // the file system refused, or gains nothing by it: writes go on without
    InterruptionMark cut;  // from before the first reservation until the file is closed
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Piece> queue;           // handed on, not yet written; the first is being written
  std::vector<AlignedBytes> spares;  // written buffers, for the writer to fill again
  bool ending = false;               // the thread is to end when the queue is empty
  bool wantsBuffer = false;          // the writer waits for a buffer to be written
  int error = 0;         // the first failure since the writer's last open; later writes are dropped
  uint64_t written = 0;  // bytes written to the file now written since it was opened
  uint32_t closed =
      0;  // files closed by changes, each after all its writes and its close succeeded
  Reserve reserve;
  // The file this thread opened for a change, until it is closed or the
  // writer takes it back (when the queue is empty); where the writer's text
  // begins in it; whether the last failure was an open.
  RawFile file;
  uint64_t startSize = 0;
  bool openFailed = false;
  // The files this thread opened since the writer's last open; the writer
  // makes room for each before it asks for the open.
  std::vector<FileIdentity> opened;
  size_t opensAsked = 0;  // opens queued since the writer's last open: the room `opened` needs
  std::thread thread;     // not running when it could not be started: writes are made in place

  // The thread adds to `spares` without ever allocating: an allocation that
  // failed there could only end the program.
  WriteBehind() { spares.reserve(kWriteBuffers); }
};

// Writes `size` bytes, counting into `written` those that reached the file.
int WriteOut(RawFile& file, const char* data, size_t size, uint64_t& written);

// Makes the file just opened (RawOpen) ready for the writer: emptied, or
// (`append`) cut at the first character 26 within its last 128 bytes;
// `startSize` then tells where the writer's text begins. On failure the file
// is closed, and the result is that of the step that failed.
int PrepareForWriter(RawFile& file, bool append, uint64_t& startSize);

// Whether `id` is one of `files`.
bool AnyFileIs(const std::vector<FileIdentity>& files, const FileIdentity& id);

// A file reserves space only once it holds this much: below it reserving
// costs more than it gains (see write_behind.cc).
constexpr uint64_t kReserveFrom = 32 << 20;

// Reserves space ahead of the write of `size` bytes at `at` when it is not
// reserved yet, on a file system where that pays (see write_behind.cc).
void ReserveFor(WriteBehind::Reserve& r, RawFile& file, uint64_t at, size_t size);

// Closes a file the writer is done with, its size first set to the `size`
// bytes it holds when space was reserved past them (`reserve`: none when the
// writer has no worker, which reserves nothing). Returns the first failure.
int CloseWritten(RawFile& file, WriteBehind::Reserve* reserve, uint64_t size);

// The close of a file after a change, counted as the writer's thread counts
// it: after the first failure the counts stand still, so that they tell
// which file failed. Called under the worker's mutex; `closed` is the result.
void CountClose(WriteBehind& b, int closed);

// The thread's loop: writes and closes what is handed on, in order.
void WriteBehindLoop(WriteBehind& b);
