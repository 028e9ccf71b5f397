#include "text/text_writer.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/standard_streams.h"
#include "text/worker.h"
#include "text/write_behind.h"

// The writer's fields, which only the writer's own code reaches.
struct WriterFields {
  static TextWriter::Fields& Of(TextWriter& writer) { return writer.fields_; }
  static const TextWriter::Fields& Of(const TextWriter& writer) { return writer.fields_; }
};

namespace {

auto& Own(TextWriter& writer) {
  return WriterFields::Of(writer);
}
const auto& Own(const TextWriter& writer) {
  return WriterFields::Of(writer);
}

// Hands everything written so far on to the writing thread without waiting
// for the file; the outcome comes with the next settling.
void HandOnTextWriter(TextWriter& writer);

// Waits until everything handed on is in the file. Returns what
// FlushTextWriter returns, for what was handed on.
int SettleTextWriter(TextWriter& writer);

// The thread's first failure becomes the writer's: what reached the file is
// what the thread wrote (nothing of the writer's file when the failure was
// in a file before it). Called under the worker's mutex.
void TakeWriteFailure(TextWriter& writer, const WriteBehind& b) {
  if (Own(writer).error == 0) Own(writer).error = b.error;
  Own(writer).handed = b.closed == Own(writer).changes ? b.written : 0;
  if (b.openFailed) {
    Own(writer).openFailed = true;
    // As after a failed open in place: the file is not named on an interruption.
    if (b.closed == Own(writer).changes) Own(writer).unfinished = {};
  }
}

// Starts the writer's worker when it has none yet, which takes over the
// count of the files closed in place and of the bytes written in place to
// the file now open (when an earlier start found no memory for it).
void StartWriteBehind(TextWriter& writer) {
  if (Own(writer).behind) return;
  Own(writer).behind.reset(StartWorker(WriteBehindLoop));
  if (!Own(writer).behind) return;
  std::lock_guard lock(Own(writer).behind->mutex);
  Own(writer).behind->closed = Own(writer).closedInPlace;
  Own(writer).behind->written = Own(writer).handed;
}

// Gives the writer a buffer to fill. False when none can be had.
bool NewWriteBuffer(TextWriter& writer) {
  try {
    Own(writer).buffer = NewAlignedBytes(kWriteSize + kMaxWriteRoom);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Lets the thread know of work handed on. Within a change of file the
// wake is owed until the change ends (see WakesAtEnd), so that its close,
// open and writes cost the thread one wake.
void WakeWriter(TextWriter& writer, WriteBehind& b) {
  if (Own(writer).wakeDeferred)
    Own(writer).wakeOwed = true;
  else
    b.changed.notify_all();
}

// Gives a wake that is owed, before the writer waits for the thread.
void GiveOwedWake(TextWriter& writer, WriteBehind& b) {
  if (!Own(writer).wakeOwed) return;
  Own(writer).wakeOwed = false;
  b.changed.notify_all();
}

// Defers the wakes of a change of file to its end, however it ends.
struct WakesAtEnd {
  TextWriter& writer;
  explicit WakesAtEnd(TextWriter& w) : writer(w) { Own(writer).wakeDeferred = true; }
  ~WakesAtEnd() {
    Own(writer).wakeDeferred = false;
    if (Own(writer).behind) GiveOwedWake(writer, *Own(writer).behind);
  }
};

// Waits until everything handed on is written.
void WaitIdle(WriteBehind& b, std::unique_lock<std::mutex>& lock) {
  b.changed.wait(lock, [&] { return b.queue.empty(); });
}

// The writer with no file, keeping its buffers and thread for the next: the
// pages of a buffer taken afresh for each destination cost more than the
// buffer's copy.
void ResetWriter(TextWriter& writer) {
  (void)SettleTextWriter(writer);  // the outcome was the caller's to take, or goes with the file
  AlignedBytes buffer = std::move(Own(writer).buffer);
  auto behind = std::move(Own(writer).behind);
  writer = TextWriter{};
  Own(writer).buffer = std::move(buffer);
  Own(writer).behind = std::move(behind);
  if (Own(writer).behind) {
    std::lock_guard lock(Own(writer).behind->mutex);
    Own(writer).behind->error = 0;
    Own(writer).behind->written = 0;
    Own(writer).behind->closed = 0;
    Own(writer).behind->reserve = {};
    Own(writer).behind->file = {};
    Own(writer).behind->startSize = 0;
    Own(writer).behind->openFailed = false;
    Own(writer).behind->opened.clear();
    Own(writer).behind->opensAsked = 0;
  }
}

// Opens `path` as the writer's file, emptied or (`append`) cut for
// appending; not for appending, a file the writer opened earlier is refused
// (kOpenedEarlier) before it is touched. On failure nothing is left open,
// and the result is that of the step that failed.
int OpenWriterFile(TextWriter& writer, const std::string& path, bool append) {
  Own(writer).opened.reserve(Own(writer).opened.size() + 1);
  Own(writer).unfinished = MarkIncomplete(path);  // from before the file is touched until its close
  RawFile& file = Own(writer).file;
  int result = RawOpen(path, append ? RawOpenMode::kAppend : RawOpenMode::kWrite, file);
  const FileIdentity id = result == 0 ? IdentityOfOpen(file) : FileIdentity{};
  if (result == 0 && !append && AnyFileIs(Own(writer).opened, id)) {
    (void)RawClose(file);  // the failure reported is the refusal
    result = kOpenedEarlier;
  }
  if (result == 0) result = PrepareForWriter(file, append, Own(writer).startSize);
  if (result != 0) {
    file = {};
    Own(writer).unfinished = {};
    return result;
  }
  Own(writer).opened.push_back(id);
  return 0;
}

// Asks for the open of the file named by the last change when it is due:
// of the writer's thread when it has one, the caller going on at once;
// otherwise it is made in place. A failure is the writer's error.
void StartChangedOpen(TextWriter& writer) {
  if (!Own(writer).openDue) return;
  if (Own(writer).error != 0) {
    Own(writer).openDue = false;
    return;
  }
  StartWriteBehind(writer);
  WriteBehind* b = Own(writer).behind.get();
  if (b == nullptr || !b->thread.joinable()) {
    Own(writer).openDue = false;
    int result = OpenWriterFile(writer, Own(writer).duePath, Own(writer).dueAppend);
    if (result != 0) {
      Own(writer).error = result;
      Own(writer).openFailed = true;
    }
    return;
  }
  WriteBehind::Piece open;
  open.open = true;
  open.append = Own(writer).dueAppend;
  open.path = Own(writer).duePath;
  open.before = Own(writer).opened;
  // From before the file is touched until its close.
  InterruptionMark mark = MarkIncomplete(Own(writer).duePath);
  {
    std::lock_guard lock(b->mutex);
    b->opened.reserve(b->opensAsked + 1);  // the thread itself never allocates
    ++b->opensAsked;
    b->queue.push_back(std::move(open));
  }
  WakeWriter(writer, *b);
  Own(writer).openDue = false;
  Own(writer).queued = true;
  Own(writer).unfinished = std::move(mark);
}

int OpenWriter(TextWriter& writer, const std::string& path, bool append) {
  ResetWriter(writer);
  // The buffer comes first: when there is no memory for it, no file has
  // been created or touched yet.
  if (Own(writer).buffer.data() == nullptr)
    Own(writer).buffer = NewAlignedBytes(kWriteSize + kMaxWriteRoom);
  int result = OpenWriterFile(writer, path, append);
  if (result != 0) ResetWriter(writer);
  return result;
}

}  // namespace

int CreateTextFile(TextWriter& writer, const std::string& path) {
  return OpenWriter(writer, path, false);
}

int AppendTextFile(TextWriter& writer, const std::string& path) {
  return OpenWriter(writer, path, true);
}

int OpenStandardOutputWriter(TextWriter& writer) {
  ResetWriter(writer);
  if (Own(writer).buffer.data() == nullptr)
    Own(writer).buffer = NewAlignedBytes(kWriteSize + kMaxWriteRoom);
  Own(writer).unfinished = MarkIncomplete("standard output");
  int result = OpenStandardStream(StandardStream::kOutput, Own(writer).file);
  // A take-back cuts a file from where the run's text began in it.
  uint64_t size = 0;
  if (result == 0 && RawSize(Own(writer).file, size) == 0) Own(writer).startSize = size;
  if (result != 0) ResetWriter(writer);
  return result;
}

int OpenChangedFile(TextWriter& writer) {
  StartChangedOpen(writer);
  return SettleTextWriter(writer);  // the file is then the writer's, with its outcome
}

void SettleEarlierFiles(TextWriter& writer) {
  WriteBehind* b = Own(writer).behind.get();
  if (b == nullptr || !b->thread.joinable()) return;  // in place, each close was made when asked
  std::unique_lock lock(b->mutex);
  if (Own(writer).error != 0) return;  // after a failure closes are no longer counted
  b->changed.wait(lock, [&] { return b->error != 0 || b->closed >= Own(writer).changes; });
}

std::vector<FileIdentity> FilesOpened(TextWriter& writer) {
  std::vector<FileIdentity> files = Own(writer).opened;
  if (WriteBehind* b = Own(writer).behind.get()) {
    std::lock_guard lock(b->mutex);
    files.insert(files.end(), b->opened.begin(), b->opened.end());
  }
  return files;
}

void ChangeTextFile(TextWriter& writer, const std::string& path, bool append) {
  WakesAtEnd wakes(writer);
  StartChangedOpen(writer);  // the file to close is open or to be, unless a failure came first
  HandOnTextWriter(writer);  // the rest of its text
  // The room for its mark is had before its close is asked: a failed
  // allocation then leaves it open and held by the Own(writer).
  Own(writer).closing.emplace_back();
  if (Own(writer).queued) {  // the thread's own file, closed by it
    WriteBehind& b = *Own(writer).behind;
    {
      std::lock_guard lock(b.mutex);
      WriteBehind::Piece close;
      close.close = true;
      close.toOpened = true;
      b.queue.push_back(std::move(close));
    }
    WakeWriter(writer, b);
  } else if (IsOpen(Own(writer).file)) {
    StartWriteBehind(writer);
    WriteBehind* b = Own(writer).behind.get();
    if (b != nullptr && b->thread.joinable()) {
      {
        std::lock_guard lock(b->mutex);
        WriteBehind::Piece close;
        close.file = Own(writer).file;
        close.at = Own(writer).startSize;
        close.close = true;
        b->queue.push_back(std::move(close));
      }
      WakeWriter(writer, *b);
    } else {  // in place: what was handed on is written already
      int closed = CloseWritten(Own(writer).file, b != nullptr ? &b->reserve : nullptr,
                                Own(writer).startSize + Own(writer).handed);
      if (b != nullptr) {
        std::lock_guard lock(b->mutex);
        CountClose(*b, closed);
        if (b->error != 0) TakeWriteFailure(writer, *b);
      } else {
        if (Own(writer).error == 0) Own(writer).error = closed;
        if (Own(writer).error == 0) ++Own(writer).closedInPlace;
      }
    }
  }
  Own(writer).file = {};
  Own(writer).queued = false;
  Own(writer).closing.back() =
      std::move(Own(writer).unfinished);  // none when the file was not opened
  Own(writer).startSize = 0;
  if (Own(writer).error == 0)
    Own(writer).handed = 0;  // after a failure it tells what the failed file got
  Own(writer).cut = false;
  ++Own(writer).changes;
  Own(writer).duePath = path;
  Own(writer).dueAppend = append;
  Own(writer).openDue = true;
}

void WriteText(TextWriter& writer, std::string_view text) {
  // A long text too goes through the buffer, a piece at a time: copying it
  // costs less than handing the file bytes that are not aligned.
  while (!text.empty()) {
    size_t n = std::min(text.size(), kMaxWriteRoom);
    std::memcpy(WriteRoom(writer, n), text.data(), n);
    Wrote(writer, n);
    text.remove_prefix(n);
  }
}

void WriteLineEnd(TextWriter& writer) {
  std::memcpy(WriteRoom(writer, 2), "\r\n", 2);
  Wrote(writer, 2);
}

void Wrote(TextWriter& writer, size_t size) {
  Own(writer).pending += size;
  if (Own(writer).pending >= kWriteSize) HandOnTextWriter(writer);
}

int TakeBackTo(TextWriter& writer, uint64_t written) {
  if (OpenChangedFile(writer) != 0 && !IsOpen(Own(writer).file)) return Own(writer).error;
  int failed = SettleTextWriter(writer);
  if (failed != 0) {
    Own(writer).pending = 0;  // what was not handed on never reaches the file
    if (written > Own(writer).handed) return failed;  // the file lacks some of those bytes
  }
  if (written >= WrittenSoFar(writer)) return 0;
  if (written >= Own(writer).handed) {
    Own(writer).pending = written - Own(writer).handed;
    return 0;
  }
  Own(writer).pending = 0;
  Own(writer).handed = written;
  Own(writer).cut = true;  // the file's position is past the cut, so nothing more may follow
  if (Own(writer).behind) {
    // What reached the file is counted from the cut: after a failed write the
    // close would otherwise set the size back to what reached it before.
    std::lock_guard lock(Own(writer).behind->mutex);
    Own(writer).behind->written = written;
  }
  BeginFileChange();
  int result = RawTruncate(Own(writer).file, Own(writer).startSize + written);
  EndFileChange();
  return result;
}

namespace {

void HandOnTextWriter(TextWriter& writer) {
  size_t size = Own(writer).pending;
  Own(writer).pending = 0;
  if (size == 0) return;
  StartChangedOpen(writer);                               // its failure is the writer's error
  if (Own(writer).error != 0 || Own(writer).cut) return;  // a failed or cut file takes nothing
  StartWriteBehind(writer);
  const uint64_t at = Own(writer).startSize + Own(writer).handed;
  if (!Own(writer).behind) {  // not even a worker to be had: written in place, nothing reserved
    uint64_t written = 0;
    Own(writer).error = WriteOut(Own(writer).file, Own(writer).buffer.data(), size, written);
    Own(writer).handed += written;
    return;
  }
  WriteBehind& b = *Own(writer).behind;
  std::unique_lock lock(b.mutex);
  if (!b.thread.joinable()) {
    Own(writer).handed += size;
    ReserveFor(b.reserve, Own(writer).file, at, size);
    b.error = WriteOut(Own(writer).file, Own(writer).buffer.data(), size, b.written);
    if (b.error != 0) TakeWriteFailure(writer, b);  // seen now, so that the caller stops at once
    return;
  }
  // The buffers are the writer's, those queued and the spares; a new one is
  // made while there are fewer than kWriteBuffers.
  GiveOwedWake(writer, b);
  b.wantsBuffer = true;
  b.changed.wait(lock, [&] { return !b.spares.empty() || b.queue.size() + 1 < kWriteBuffers; });
  b.wantsBuffer = false;
  if (b.error != 0) {  // the thread's failure, seen now so that the caller stops at once
    TakeWriteFailure(writer, b);
    return;
  }
  Own(writer).handed += size;
  WriteBehind::Piece piece;
  piece.bytes = std::move(Own(writer).buffer);
  piece.size = size;
  piece.toOpened = Own(writer).queued;  // where the thread's file begins is the thread's to know
  if (!piece.toOpened) piece.file = Own(writer).file;
  piece.at = at;
  b.queue.push_back(std::move(piece));
  if (!b.spares.empty()) {
    Own(writer).buffer = std::move(b.spares.back());
    b.spares.pop_back();
  }
  lock.unlock();
  WakeWriter(writer, b);
  if (Own(writer).buffer.data() != nullptr || NewWriteBuffer(writer)) return;
  // No further buffer can be had: the one just handed on is filled again
  // once it is written.
  lock.lock();
  GiveOwedWake(writer, b);
  b.wantsBuffer = true;
  b.changed.wait(lock, [&] { return !b.spares.empty(); });
  b.wantsBuffer = false;
  Own(writer).buffer = std::move(b.spares.back());
  b.spares.pop_back();
}

}  // namespace

WriteProgress WriteOutcome(TextWriter& writer) {
  WriteProgress progress;
  if (!Own(writer).behind) {
    progress.error = Own(writer).error;
    progress.closed = Own(writer).closedInPlace;
    progress.inFile = Own(writer).handed;
  } else {
    WriteBehind& b = *Own(writer).behind;
    std::lock_guard lock(b.mutex);
    progress.error = Own(writer).error != 0 ? Own(writer).error : b.error;
    progress.closed = b.closed;
    progress.inFile = b.written;
    progress.openFailed = b.openFailed;
  }
  progress.openFailed = progress.openFailed || Own(writer).openFailed;
  return progress;
}

void ReleaseClosedFiles(TextWriter& writer, uint32_t files) {
  for (; Own(writer).released < files && !Own(writer).closing.empty(); ++Own(writer).released)
    Own(writer).closing.pop_front();
}

namespace {

// Takes back the file the thread opened, once the queue is empty. Called
// under the worker's mutex.
void TakeOpenedFile(TextWriter& writer, WriteBehind& b) {
  if (!Own(writer).queued) return;
  Own(writer).queued = false;
  Own(writer).file = b.file;
  Own(writer).startSize = b.startSize;
  b.file = {};
}

int SettleTextWriter(TextWriter& writer) {
  if (!Own(writer).behind) return Own(writer).error;
  WriteBehind& b = *Own(writer).behind;
  std::unique_lock lock(b.mutex);
  WaitIdle(b, lock);
  TakeOpenedFile(writer, b);
  if (b.error != 0) TakeWriteFailure(writer, b);
  return Own(writer).error;
}

}  // namespace

int FlushTextWriter(TextWriter& writer) {
  (void)OpenChangedFile(writer);  // its failure is the writer's error
  HandOnTextWriter(writer);
  return SettleTextWriter(writer);
}

int CloseTextWriter(TextWriter& writer) {
  (void)OpenChangedFile(writer);  // its failure is the writer's error
  if (!IsOpen(Own(writer).file)) {
    int result = Own(writer).error != 0 ? Own(writer).error : NotOpenError();
    ResetWriter(writer);
    return result;
  }
  (void)FlushTextWriter(writer);  // its failure stays in Own(writer).error
  // Space reserved past the end is given back: the file's size is set to
  // what it holds. A failure is the destination's write failure.
  int closed =
      CloseWritten(Own(writer).file, Own(writer).behind ? &Own(writer).behind->reserve : nullptr,
                   Own(writer).startSize + Own(writer).handed);
  Own(writer).file = {};  // closed, whatever follows
  if (Own(writer).error == 0) Own(writer).error = closed;
  int result = Own(writer).error;
  ResetWriter(writer);
  return result;
}

void AbandonTextWriter(TextWriter& writer) {
  Own(writer).pending = 0;
  WriteBehind::Reserve* reserve = nullptr;
  uint64_t inFile = Own(writer).handed;  // with no worker, or after a cut: what the file holds
  if (WriteBehind* b = Own(writer).behind.get()) {
    std::unique_lock lock(b->mutex);
    WaitIdle(*b, lock);
    TakeOpenedFile(writer, *b);
    reserve = &b->reserve;
    // What the thread (or the writer in its place) wrote to the file now
    // open; what was counted as handed on may not have reached the queue.
    if (!Own(writer).cut) inFile = b->closed == Own(writer).changes ? b->written : 0;
  }
  if (IsOpen(Own(writer).file))
    (void)CloseWritten(Own(writer).file, reserve, Own(writer).startSize + inFile);
  Own(writer).file = {};
  Own(writer).behind.reset();
  Own(writer).buffer = AlignedBytes{};
}

FileIdentity IdentityOfWriter(const TextWriter& writer) {
  return IdentityOfOpen(Own(writer).file);
}

int WriterError(const TextWriter& writer) {
  return Own(writer).error;
}

uint32_t CurrentFile(const TextWriter& writer) {
  return Own(writer).changes;
}

uint32_t FirstUnreleasedFile(const TextWriter& writer) {
  return Own(writer).released;
}

bool BytesConfirmed(const WriteProgress& progress, uint32_t file, uint64_t end) {
  return file < progress.closed || (file == progress.closed && end <= progress.inFile);
}

void HoldReport(TextWriter& writer, uint64_t count, bool tillClosed) {
  Own(writer).held.push_back(
      {count, Own(writer).changes, tillClosed ? UINT64_MAX : WrittenSoFar(writer)});
}

bool HoldsReports(const TextWriter& writer) {
  return !Own(writer).held.empty();
}

bool TakeConfirmedReport(TextWriter& writer, const WriteProgress& progress, HeldReport& report) {
  std::deque<HeldReport>& held = Own(writer).held;
  if (held.empty() || !BytesConfirmed(progress, held.front().file, held.front().end)) return false;
  report = held.front();
  held.pop_front();
  return true;
}

void DropHeldReports(TextWriter& writer) {
  Own(writer).held.clear();
}

InterruptionMark TakeFileMark(TextWriter& writer) {
  return std::move(Own(writer).unfinished);
}
