// Text files, written line by line: every line written ends with carriage
// return and line feed. Result codes are the system's error values, 0 for
// success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"
#include "platform/interruption.h"
#include "platform/raw_file.h"
#include "text/aligned_bytes.h"

// The writer gathers what is written and hands it on about a mebibyte at a
// time, from an AlignedBytes buffer. A second thread of the writer's own
// writes what was handed on to the file while the next buffer is filled; a
// write's outcome is known once the writer is settled (FlushTextWriter,
// TakeBackTo and CloseTextWriter wait for the thread). A failure is also
// seen at the next hand-on: from then on WriterError gives it, so that the caller
// can stop at once. Where the process may use one processor only, or no
// thread or buffer can be had for it, the reader and the writer work in
// place, in the calling thread.
inline constexpr size_t kWriteSize = 1 << 20;     // handed on once this much is pending
inline constexpr size_t kMaxWriteRoom = 1 << 20;  // the most that WriteRoom gives at once

// The result of an open after a change (see ChangeTextFile) that was
// refused: not for appending, it named a file the writer opened earlier.
inline constexpr int kOpenedEarlier = -1;

// A report of the caller's that waits for its bytes: `count` is the caller's,
// `file` the number of the file its bytes go to (see WriteProgress), `end`
// WrittenSoFar after them.
struct HeldReport {
  uint64_t count = 0;
  uint32_t file = 0;
  uint64_t end = 0;
};

// The writing thread and the buffer it writes from (defined in write_behind.h).
struct WriteBehind;
struct WriteBehindEnd {
  void operator()(WriteBehind* behind) const;  // lets the thread finish its write, then ends it
};

// The writer's state is its own: callers ask it through the functions below,
// as they ask the reader (only the writer's files reach `fields_`).
class TextWriter {
  friend struct WriterFields;
  friend char* WriteRoom(TextWriter& writer, size_t size);
  friend uint64_t WrittenSoFar(const TextWriter& writer);

  struct Fields {
    RawFile file;
    AlignedBytes buffer;     // kWriteSize + kMaxWriteRoom bytes
    size_t pending = 0;      // bytes of buffer written but not yet handed on
    int error = 0;           // first result code met while writing; later writes are dropped
    uint64_t startSize = 0;  // the file's size when it was opened (after any cut)
    uint64_t handed = 0;     // bytes handed on since then (after a failure: those written)
    bool cut = false;        // the file was cut by TakeBackTo: nothing more is written
    // The marks of the files left by changes, from file `released` on: each is
    // named on an interruption until its close returned and its reports are
    // out (see ReleaseClosedFiles). Ended after `behind`, which closes them.
    std::deque<InterruptionMark> closing;
    uint32_t released = 0;
    std::unique_ptr<WriteBehind, WriteBehindEnd> behind;  // started at the first hand-on
    InterruptionMark unfinished;  // the file is reported if the run is interrupted before its close
    // Kept by ChangeTextFile (see there).
    uint32_t changes = 0;  // ChangeTextFile calls since the last CreateTextFile or AppendTextFile
    uint32_t closedInPlace = 0;  // files it closed, while the writer has no worker
    std::string duePath;         // the file named by the last change, while it is not open yet
    bool dueAppend = false;      // to be opened for appending
    bool openDue = false;        // that file is still to be opened
    bool openFailed = false;     // `error` is the result of its failed open
    bool queued = false;  // the file is opened by the writer's thread, which holds it (see Settle)
    std::vector<FileIdentity> opened;  // the files this writer opened itself since its last open
    bool wakeDeferred = false;  // within a change of file: its wakes of the thread wait for its end
    bool wakeOwed = false;      // work was handed on since, of which the thread is not told yet
    // Reports of the caller's that wait until their bytes are in the file
    // (see HoldReport), oldest first.
    std::deque<HeldReport> held;
  };
  Fields fields_;
};

// Creates `path` or empties it. Returns 0 or the result code of the failure.
// As for reading, only a regular file is opened, and anything else is left
// untouched.
[[nodiscard]] int CreateTextFile(TextWriter& writer, const std::string& path);

// Opens the existing `path` for writing after its content, first cutting it
// at the first character 26 within its last 128 bytes. Returns 0 or the
// result code of the failure.
[[nodiscard]] int AppendTextFile(TextWriter& writer, const std::string& path);

// Opens standard output, whatever it is (a pipe, a file, a terminal, the
// null device), written where it stands, never emptied, cut or reserved
// past; an interruption names it "standard output". Returns 0 or the result
// code of the failure.
[[nodiscard]] int OpenStandardOutputWriter(TextWriter& writer);

void WriteText(TextWriter& writer, std::string_view text);
void WriteLineEnd(TextWriter& writer);  // carriage return, line feed

// Room for `size` bytes (at most kMaxWriteRoom; more ends the program) right
// after what is pending, for a caller that builds its text in place; `Wrote`
// then says how many of them it filled. Nothing else may be written in between.
inline char* WriteRoom(TextWriter& writer, size_t size);
void Wrote(TextWriter& writer, size_t size);

// The bytes written since the file was opened, those still pending included.
inline uint64_t WrittenSoFar(const TextWriter& writer);

// Takes back what was written after the first `written` bytes since the file
// was opened: drops it from the buffer and, where it was already handed to
// the file, cuts the file there; after a cut the writer takes nothing more
// (what is written is dropped) and is only to be closed. Returns 0 when the
// file now holds exactly those bytes; otherwise the result code of the write
// that failed before them or of the cut.
[[nodiscard]] int TakeBackTo(TextWriter& writer, uint64_t written);

// Hands everything written so far to the file and waits for it. Returns 0
// when every write so far succeeded, otherwise the result code of the first
// failure.
[[nodiscard]] int FlushTextWriter(TextWriter& writer);

// Goes on to the next file without waiting for the one written so far: what
// is written from now on goes to `path`, which is opened as CreateTextFile
// (or, when `append`, AppendTextFile) opens it. The file before is closed once
// all that was handed on is in it, and `path` is opened only after that close
// returned and only when every write and close before it succeeded; after the
// first failure nothing more is opened or written. Not for appending, a file
// that this writer opened earlier (under any name) is refused before it is
// touched: its open fails with kOpenedEarlier. The open is asked for when it
// is first needed: at the first hand-on of the new file's bytes, or by
// OpenChangedFile, FlushTextWriter, TakeBackTo, CloseTextWriter or the next
// change. With the writer's thread, the close, the open and the writes are
// its queued work, and the caller goes on at once; otherwise each is made in
// place when asked. Their outcome comes with WriteOutcome.
void ChangeTextFile(TextWriter& writer, const std::string& path, bool append);

// Opens the file named by the last ChangeTextFile when it is not open yet,
// and waits until all that was handed on is written. Returns 0 when the
// file is open, otherwise the writer's first failure (WriterError).
[[nodiscard]] int OpenChangedFile(TextWriter& writer);

// Waits until every file before the one now written is closed, or a failure
// is known: a file's close is then waited for one change later, while its
// successor is written, and never longer than that.
void SettleEarlierFiles(TextWriter& writer);

// The identities of the files this writer opened since its last
// CreateTextFile or AppendTextFile, that one included, as far as their opens
// are known (all of them once the writer is settled).
std::vector<FileIdentity> FilesOpened(TextWriter& writer);

// What is known so far without waiting. The files are numbered from 0, the
// file of the last CreateTextFile or AppendTextFile, each change giving the
// next number.
struct WriteProgress {
  int error = 0;            // the first failure: a write, a close or an open (0 while none)
  bool openFailed = false;  // that failure was the open of file `closed`
  uint32_t closed = 0;      // the files before file `closed` are written whole and closed
  uint64_t inFile = 0;      // the bytes written to file `closed` since it was opened
};
[[nodiscard]] WriteProgress WriteOutcome(TextWriter& writer);

// An interruption no longer names the files before file `files`, which
// WriteOutcome gave as closed: called once their reports are shown, so that
// a file never stands written on the console without its report.
void ReleaseClosedFiles(TextWriter& writer, uint32_t files);

// The writer's first failure: a write, a close or an open (0 while none is
// known). Once it is set, what is written is dropped, so that the caller can
// stop at once.
int WriterError(const TextWriter& writer);

// The number of the file now written, as WriteOutcome numbers the files.
uint32_t CurrentFile(const TextWriter& writer);

// The first file that an interruption still names: the files before it were
// released by ReleaseClosedFiles (0 after CreateTextFile or AppendTextFile).
uint32_t FirstUnreleasedFile(const TextWriter& writer);

// Whether the bytes of file `file` up to `end` (WrittenSoFar then) are
// confirmed by `progress`: in the file, with every write before them.
bool BytesConfirmed(const WriteProgress& progress, uint32_t file, uint64_t end);

// Keeps a report of the caller's (`count`) until what is written so far is
// in the file, or (`tillClosed`) until the file is closed after a change;
// TakeConfirmedReport gives it back then.
void HoldReport(TextWriter& writer, uint64_t count, bool tillClosed = false);
bool HoldsReports(const TextWriter& writer);

// Takes the oldest report kept whose bytes `progress` confirms into `report`;
// false when there is none (the reports keep their order).
bool TakeConfirmedReport(TextWriter& writer, const WriteProgress& progress, HeldReport& report);

// Drops the reports kept: after a failure they are never due.
void DropHeldReports(TextWriter& writer);

// Takes over the mark that names the open file on an interruption until its
// close, so that the caller can keep it named until its own report is out.
InterruptionMark TakeFileMark(TextWriter& writer);

// Hands everything to the file and closes it. Returns 0 when every write and
// the close succeeded, otherwise the result code of the first failure.
[[nodiscard]] int CloseTextWriter(TextWriter& writer);

// For a run that cannot go on (an allocation failed): what is pending is
// dropped, what was handed on is let reach the file, the open file's size is
// set to what reached it (giving back reserved space) and it is closed; the
// buffers and the thread are freed. Nothing is allocated, and the files'
// marks stay held, so that an interruption, or IncompleteNames, still names
// every file not yet reported. The writer is then only to be let go.
void AbandonTextWriter(TextWriter& writer);

// The identity of the open file (exists false when none is open).
FileIdentity IdentityOfWriter(const TextWriter& writer);

inline char* WriteRoom(TextWriter& writer, size_t size) {
  // Checked in every build (they define NDEBUG): more would run past the buffer.
  if (size > kMaxWriteRoom) std::abort();
  // less than kWriteSize is ever pending here
  return writer.fields_.buffer.data() + writer.fields_.pending;
}

inline uint64_t WrittenSoFar(const TextWriter& writer) {
  return writer.fields_.handed + writer.fields_.pending;
}
