#include "text/write_behind.h"

#include <algorithm>
#include <cstring>

#include "text/worker.h"

namespace {

// Reserved space reaches this far past the end of what is written, at most;
// a file reserves about as much again as it holds up to this.
constexpr uint64_t kReserveAhead = 16 << 20;

// Whether reserving space ahead pays on the file system: only on xfs, and
// there only from kReserveFrom on. Time reserving over time without, fastest
// of 7-9 alternating runs of 512 MiB on all cores and on one, CR LF and LF
// input, on one machine (xfs and btrfs on a loop image, the others its own):
//   xfs:   Combine (one file) 0.40-0.59. Reserving from the first MiB on,
//          Split at 16000 games (50 files of 10 MiB) 1.14-2.66 and Custom
//          Split (81 files of 7 MiB) 1.55-3.51: xfs starts writing a file
//          out at its close when its size was cut, as it is after each
//          reservation. From 32 MiB on, those files reserve nothing
//          (0.87-1.20, the spread of two runs of the same work).
//   ext4:  0.84-1.39, no action gaining in every round.
//   btrfs: 0.99-1.20.  tmpfs: 1.01-1.20, where reserving is allocating.
// A kind not measured (and every Windows file system) is written without.
bool ReservingPays(RawFileSystem kind) {
  return kind == RawFileSystem::kXfs;
}

}  // namespace

namespace {

// Empties the file just opened. Only now that it is known to be a regular
// file, and only when it holds something: on ext4 a file cut to nothing has
// all its new content handed to the disk when it is closed (0.16 s of a
// 544 MiB Combine).
// The size of the file just opened: the open's own when it learnt it.
int SizeJustOpened(RawFile& file, uint64_t& size) {
  if (!file.atOpen.exists) return RawSize(file, size);
  size = file.sizeAtOpen;
  return 0;
}

int EmptyOpenedFile(RawFile& file, uint64_t& startSize) {
  uint64_t size = 0;
  int result = SizeJustOpened(file, size);
  if (result == 0 && size > 0) result = RawTruncate(file, 0);
  startSize = 0;
  return result;
}

// Cuts the file just opened for appending at the first character 26 within
// its last 128 bytes. Every write goes to the end of the file, wherever the
// cut leaves it.
int CutOpenedFile(RawFile& file, uint64_t& startSize) {
  uint64_t size = 0;
  int result = SizeJustOpened(file, size);
  if (result == 0 && size > 0) {
    uint64_t from = size > 128 ? size - 128 : 0;
    char tail[128];
    size_t n = 0;
    result = RawReadAt(file, from, tail, size - from, n);
    const void* mark = n > 0 ? std::memchr(tail, 26, n) : nullptr;
    if (result == 0 && mark != nullptr) {
      size = from + (static_cast<const char*>(mark) - tail);
      result = RawTruncate(file, size);
    }
  }
  startSize = size;
  return result;
}

// The open of a file for a change, which the writer asked for after the
// close of the file before it: nothing is opened after a failure.
void OpenForChange(WriteBehind& b, WriteBehind::Piece& piece, std::unique_lock<std::mutex>& lock) {
  if (b.error != 0) return;
  lock.unlock();
  RawFile file;
  int result = RawOpen(piece.path, piece.append ? RawOpenMode::kAppend : RawOpenMode::kWrite, file);
  const FileIdentity id = result == 0 ? IdentityOfOpen(file) : FileIdentity{};
  lock.lock();
  // A file the writer wrote earlier is not emptied again.
  if (result == 0 && !piece.append && (AnyFileIs(piece.before, id) || AnyFileIs(b.opened, id))) {
    (void)RawClose(file);  // the failure reported is the refusal
    file = {};
    result = kOpenedEarlier;
  }
  lock.unlock();
  uint64_t startSize = 0;
  if (result == 0) result = PrepareForWriter(file, piece.append, startSize);
  lock.lock();
  if (result != 0) {
    b.error = result;
    b.openFailed = true;
    return;
  }
  b.file = file;
  b.startSize = startSize;
  b.written = 0;
  b.opened.push_back(id);  // within the room the writer made
}

}  // namespace

bool AnyFileIs(const std::vector<FileIdentity>& files, const FileIdentity& id) {
  for (const FileIdentity& f : files)
    if (SameFile(f, id)) return true;
  return false;
}

int PrepareForWriter(RawFile& file, bool append, uint64_t& startSize) {
  int result = append ? CutOpenedFile(file, startSize) : EmptyOpenedFile(file, startSize);
  if (result != 0) {
    (void)RawClose(file);  // the failure reported is the step's
    file = {};
  }
  return result;
}

// Writes `size` bytes, counting into `written` those that reached the file.
int WriteOut(RawFile& file, const char* data, size_t size, uint64_t& written) {
  int error = 0;
  BeginFileChange();
  while (size > 0 && error == 0) {
    size_t n = 0;
    error = RawWrite(file, data, size, n);
    written += n;
    data += n;
    size -= n;
  }
  EndFileChange();
  return error;
}

// Reserves space ahead of the write of `size` bytes at `at` when it is not
// reserved yet, once the file reaches kReserveFrom on a file system where it
// pays. Only full buffers reserve: a shorter piece is most likely the last.
// A file appended to reserves nothing: one marked append-only takes the
// reservation but could not have its size set at close. A refusal is no
// failure: the writes find their space as they go, and a full disk is
// reported by the write that meets it.
void ReserveFor(WriteBehind::Reserve& r, RawFile& file, uint64_t at, size_t size) {
  if (r.refused || file.appending || size < kWriteSize || at + size <= r.end) return;
  if (at + size < kReserveFrom) return;
  if (!r.tried && !ReservingPays(RawFileSystemOf(file))) {
    r.refused = true;  // asked once a file
    return;
  }
  uint64_t from = std::max(r.end, at), to = at + size + std::min(kReserveAhead, at + size);
  if (!r.cut.slot) r.cut = MarkForCut(file.handle);  // an interruption now gives the space back
  r.tried = true;
  BeginFileChange();
  if (RawReserve(file, from, to - from) != 0)
    r.refused = true;
  else
    r.end = to;
  EndFileChange();
}

// Closes a file the writer is done with, its size first set to the `size`
// bytes it holds when space was reserved past them (`reserve`: none when the
// writer has no worker, which reserves nothing). Returns the first failure.
int CloseWritten(RawFile& file, WriteBehind::Reserve* reserve, uint64_t size) {
  BeginFileChange();
  int fixed = reserve != nullptr && reserve->tried ? RawTruncate(file, size) : 0;
  if (reserve != nullptr) reserve->cut = {};  // before the handle is closed and maybe reused
  int closed = RawClose(file);
  EndFileChange();
  return fixed != 0 ? fixed : closed;
}

// The close of a file after a change, counted as the writer's thread counts
// it: after the first failure the counts stand still, so that they tell
// which file failed. Called under the worker's mutex; `closed` is the result.
void CountClose(WriteBehind& b, int closed) {
  if (b.error == 0) b.error = closed;
  if (b.error == 0) {
    ++b.closed;
    b.written = 0;
  }
  b.reserve = {};
}

namespace {

// Ends the piece at the front of the queue. The writer is woken only for
// what it may be waiting for: an empty queue, a failure, a close, or a
// buffer while it wants one; and after the lock is let go, so that it
// does not wake only to wait for the lock.
void EndPiece(WriteBehind& b, std::unique_lock<std::mutex>& lock, bool closed, bool spare) {
  b.queue.pop_front();
  const bool wake = b.queue.empty() || b.error != 0 || closed || (spare && b.wantsBuffer);
  if (!wake) return;
  lock.unlock();
  b.changed.notify_all();
  lock.lock();
}

}  // namespace

void WriteBehindLoop(WriteBehind& b) {
  std::unique_lock lock(b.mutex);
  for (;;) {
    b.changed.wait(lock, [&] { return !b.queue.empty() || b.ending; });
    if (b.queue.empty()) return;
    // Used unlocked: only this thread pops the queue, and a deque's push_back
    // leaves references to the elements already in it valid.
    WriteBehind::Piece& piece = b.queue.front();
    if (piece.open) {
      OpenForChange(b, piece, lock);
      EndPiece(b, lock, false, false);
      continue;
    }
    // The file this thread opened is its own until the writer takes it
    // back, which it does only once the queue is empty.
    RawFile& file = piece.toOpened ? b.file : piece.file;
    const uint64_t at = piece.toOpened ? b.startSize + piece.at : piece.at;
    if (piece.close) {  // a file is closed whatever went before
      const uint64_t size = at + b.written;
      if (!IsOpen(file)) {  // its open failed or was never made: the failure is counted
        b.reserve = {};
      } else {
        lock.unlock();
        // The reservation, as the writes, is this thread's alone while it runs.
        int closed = CloseWritten(file, &b.reserve, size);
        lock.lock();
        CountClose(b, closed);
      }
      if (piece.toOpened) b.file = {};
      EndPiece(b, lock, true, false);
      continue;
    }
    uint64_t written = 0;
    int error = b.error;
    lock.unlock();
    if (error == 0) {
      ReserveFor(b.reserve, file, at, piece.size);
      error = WriteOut(file, piece.bytes.data(), piece.size, written);
    }
    lock.lock();
    b.written += written;
    b.error = error;
    b.spares.push_back(std::move(piece.bytes));
    EndPiece(b, lock, false, true);
  }
}

void WriteBehindEnd::operator()(WriteBehind* b) const {
  EndWorker(b);
}
