#include "text/text_reader.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/raw_file.h"
#include "platform/standard_streams.h"
#include "text/aligned_bytes.h"
#include "text/byte_blocks.h"
#include "text/decode/text_source.h"
#include "text/line_blocks.h"
#include "text/read_ahead.h"
#include "text/worker.h"

namespace {

// The carriage returns, line feeds and characters 26 of the block at `bytes`.
uint64_t StopsOf(const char* bytes) {
  return LineStops<PortableBlocks>(PortableBlocks::Load(bytes));
}

// A reader's buffer for `capacity` bytes a read. Blocks look past what was
// read; those bytes are never used, but are set.
AlignedBytes NewReaderBuffer(size_t capacity) {
  AlignedBytes bytes = NewAlignedBytes(capacity + kBlockSize);
  std::memset(bytes.data(), 0, bytes.size);
  return bytes;
}

}  // namespace

struct ReaderState {
  TextSource source;  // the file, and its decoder when it is compressed
  AlignedBytes
      buffer;  // `capacity` bytes read at a time, then 64 that blocks may look past `end` into
  size_t capacity = 0;
  size_t pos = 0;  // next unread byte of buffer
  size_t end = 0;  // bytes of buffer filled
  // The 64-byte block of the buffer at `block` (a multiple of 64; all bits
  // set when none) and one bit per byte of it that is a CR, LF or 26.
  size_t block = ~size_t{0};
  uint64_t stops = 0;
  bool fileDone = false;    // the file has been read to its end
  bool textEnded = false;   // nothing is left but possibly a character 26
  int error = 0;            // result code of a failed read, which also ends the text
  bool lineCut = false;     // that read failed within a line, which it cut short
  int heldError = 0;        // a read failed in GatherText, met when the bytes before it run out
  bool fastBlocks = false;  // see FastBlocksChosen
  uint64_t textBefore = 0;  // text offset of the buffer's first byte
  // See UncheckedTextFrom and DamagedTextFrom; taken from the source only
  // where no read ahead runs.
  uint64_t uncheckedFrom = 0;
  uint64_t damagedFrom = kNoDamagedText;
  // After a full buffer (of at least kReadAheadSize) the next part of the
  // file is read ahead, by a thread kept from file to file; a shorter file
  // is read in place.
  std::unique_ptr<ReadAhead, ReadAheadEnd> ahead;
  bool readAsked = false;  // the thread is reading, or has read, the next part
  // The file's bytes read up to the last read taken (by this thread, so that
  // it is never looked at while the read-ahead thread reads).
  uint64_t fileRead = 0;
};

namespace {

// Position of the first carriage return, line feed or character 26 at or
// after the read position, or `end` when none follows in the buffer. Each
// block is compared once; the lines within it take their ends from its bits.
size_t FindStop(ReaderState& r) {
  size_t base = r.pos & ~(kBlockSize - 1);
  if (base != r.block) {
    r.block = base;
    r.stops = StopsOf(r.buffer.data() + base);
  }
  uint64_t bits = r.stops & (~uint64_t{0} << (r.pos - base));
  while (bits == 0) {
    base += kBlockSize;
    if (base >= r.end) return r.end;
    r.block = base;
    r.stops = bits = StopsOf(r.buffer.data() + base);
  }
  return std::min(base + std::countr_zero(bits), r.end);
}

// Has the thread read the next part of the file; does nothing when no
// thread could be started (the next part is then read in place).
void AskReadAhead(ReaderState& r) {
  if (!r.ahead) r.ahead.reset(StartWorker(ReadAheadLoop));
  if (!r.ahead || !r.ahead->thread.joinable()) return;
  ReadAhead& a = *r.ahead;
  if (a.bytes.size != r.buffer.size) {
    a.bytes = AlignedBytes{};
    try {
      a.bytes = NewReaderBuffer(r.capacity);
    } catch (const std::bad_alloc&) {
      return;  // no second buffer: the next part is read in place
    }
  }
  {
    std::lock_guard lock(a.mutex);
    a.source = &r.source;
    a.count = r.capacity;
    a.busy = true;
  }
  a.changed.notify_all();
  r.readAsked = true;
}

// Waits for the read asked of the thread; its buffer becomes the reader's.
size_t TakeReadAhead(ReaderState& r) {
  ReadAhead& a = *r.ahead;
  std::unique_lock lock(a.mutex);
  a.changed.wait(lock, [&] { return !a.busy; });
  r.readAsked = false;
  std::swap(r.buffer, a.bytes);
  r.error = a.error;
  if (a.outOfMemory) {  // met here, where the reader's own read would have met it
    a.outOfMemory = false;
    throw std::bad_alloc();
  }
  return a.done;
}

// Waits for a read asked of the thread and drops what it read.
void DropReadAhead(ReaderState& r) {
  if (r.readAsked) TakeReadAhead(r);
}

// Notes, after a read into the buffer that gave `n` bytes, from where the
// text may yet turn out damaged, and from where it did when it failed.
void NoteChecks(ReaderState& r, size_t n) {
  const TextSource& s = r.source;
  r.uncheckedFrom = s.streaming || s.uncheckedGiven ? s.uncheckedFrom : r.textBefore + n;
  if ((r.error == kDamagedData || r.error == kCutData) && s.uncheckedGiven)
    r.damagedFrom = s.uncheckedFrom;
}

// Replaces the buffer's content by the next bytes of the file. False when
// there are none (or the read failed). After a full buffer the next is read
// ahead, unless `mayAskAhead` is false.
bool Refill(ReaderState& r, bool mayAskAhead = true) {
  r.textBefore += r.end;
  r.pos = r.end = 0;
  r.block = ~size_t{0};
  if (r.fileDone) return false;
  if (r.heldError != 0) {
    r.error = r.heldError;
    r.fileDone = true;
    NoteChecks(r, 0);
    return false;
  }
  size_t n = 0;
  if (r.readAsked)
    n = TakeReadAhead(r);
  else
    r.error = ReadSourceText(r.source, r.buffer.data(), r.capacity, n);
  NoteChecks(r, n);
  r.fileRead = SourceFileBytesRead(r.source);
  if (n == 0) {
    r.fileDone = true;
    return false;
  }
  r.end = n;
  // A full buffer: more is likely to follow.
  if (n == r.capacity && r.capacity >= kReadAheadSize && r.error == 0 && mayAskAhead)
    AskReadAhead(r);
  return true;
}

// Notes whether anything but a character 26 follows. May refill the buffer.
void NoteEnd(ReaderState& r) {
  if (r.pos == r.end && !Refill(r))
    r.textEnded = true;
  else if (r.buffer[r.pos] == 26)
    r.textEnded = true;
}

// Takes the line end at `stop` (a carriage return, a line feed, or a
// carriage return and the line feed after it, which may stand in the next
// buffer) and notes the end of the text. May refill the buffer.
void TakeLineEnd(ReaderState& r, size_t stop) {
  bool carriageReturn = r.buffer[stop] == '\r';
  r.pos = stop + 1;
  if (carriageReturn) {
    if (r.pos == r.end && !Refill(r)) {
      r.textEnded = true;
      return;
    }
    if (r.buffer[r.pos] == '\n') ++r.pos;
  }
  NoteEnd(r);
}

// Closes the file, keeping the buffer and the thread for the next one.
void CloseState(ReaderState& r) {
  DropReadAhead(r);
  CloseTextSource(r.source);
  AlignedBytes buffer = std::move(r.buffer);
  auto ahead = std::move(r.ahead);
  r = ReaderState{};
  r.buffer = std::move(buffer);
  r.ahead = std::move(ahead);
}

}  // namespace

void ReaderStateEnd::operator()(ReaderState* state) const {
  CloseState(*state);
  delete state;
}

void PrepareTextReader(TextReader& reader, size_t bufferSize) {
  // The buffer of the file read before is kept when it has the size asked,
  // and so is the thread that reads ahead.
  if (!reader.state) reader.state.reset(new ReaderState);
  ReaderState& r = *reader.state;
  r.capacity = bufferSize > 0 ? bufferSize : 1;
  if (r.buffer.size != r.capacity + kBlockSize) r.buffer = NewReaderBuffer(r.capacity);
}

namespace {

// Opens the reader's file by `open`, then reads its first part.
template <class Open>
int OpenReader(TextReader& reader, size_t bufferSize, Open open) {
  if (reader.state) CloseState(*reader.state);
  PrepareTextReader(reader, bufferSize);  // before the file is opened, which then stays closed
  ReaderState& r = *reader.state;
  int result = open(r.source);
  if (result != 0) return result;
  r.fastBlocks = FastBlocksHere();
  // The first reader of a run starts its thread only after its first part:
  // by then the action's destination has its buffer, which a thread's stack
  // taken first could leave no room for.
  Refill(r, r.ahead != nullptr);
  NoteEnd(r);
  return 0;
}

}  // namespace

int OpenTextReader(TextReader& reader, const std::string& path, size_t bufferSize) {
  return OpenReader(reader, bufferSize,
                    [&](TextSource& source) { return OpenTextSource(source, path); });
}

int OpenStandardInputReader(TextReader& reader, size_t bufferSize) {
  return OpenReader(reader, bufferSize,
                    [](TextSource& source) { return OpenStandardInputSource(source); });
}

std::string_view ReadLinePiece(TextReader& reader, bool& lineEnded) {
  lineEnded = true;
  if (!reader.state) return {};
  ReaderState& r = *reader.state;
  if (r.textEnded) return {};
  if (r.pos == r.end && !Refill(r)) {  // the last piece ended with the buffer
    r.textEnded = true;
    r.lineCut = r.error != 0;  // a failed read, not the end of the file, ended the line
    return {};
  }
  size_t stop = FindStop(r);
  std::string_view piece(r.buffer.data() + r.pos, stop - r.pos);
  if (stop == r.end) {  // the line goes on past the buffer
    r.pos = stop;
    lineEnded = false;
    return piece;
  }
  if (r.buffer[stop] == 26) {
    r.pos = stop;
    r.textEnded = true;
    return piece;
  }
  // Taking the line end may need the next buffer, which would overwrite the
  // piece: the piece goes first, and the line end comes with an empty one.
  size_t after = stop + 1;
  if (r.buffer[stop] == '\r' && after < r.end && r.buffer[after] == '\n') ++after;
  if (after == r.end && !piece.empty()) {
    r.pos = stop;
    lineEnded = false;
    return piece;
  }
  TakeLineEnd(r, stop);
  return piece;
}

bool AtEndOfText(const TextReader& reader) {
  return !reader.state || reader.state->textEnded;
}

int ReadError(const TextReader& reader) {
  return reader.state ? reader.state->error : 0;
}

std::string_view SourceRefusal(const TextReader& reader) {
  return reader.state ? std::string_view(reader.state->source.refusal) : std::string_view();
}

bool LastLineCut(const TextReader& reader) {
  return reader.state && reader.state->lineCut;
}

std::string_view BufferedText(const TextReader& reader) {
  if (AtEndOfText(reader)) return {};
  const ReaderState& r = *reader.state;
  return std::string_view(r.buffer.data() + r.pos, r.end - r.pos);
}

std::string_view GatherText(TextReader& reader, size_t count) {
  if (!reader.state) return {};
  ReaderState& r = *reader.state;
  // A read ahead is asked only after a full buffer, which needs no more.
  while (!r.textEnded && !r.fileDone && r.heldError == 0 && !r.readAsked && r.end - r.pos < count &&
         r.end < r.capacity) {
    size_t n = 0;
    // A failure is held until the bytes before it are used up, where the
    // reader would have met it without gathering.
    r.heldError = ReadSourceText(r.source, r.buffer.data() + r.end, r.capacity - r.end, n);
    if (n == 0 && r.heldError == 0) r.fileDone = true;
    r.end += n;
    r.fileRead = SourceFileBytesRead(r.source);
    r.block = ~size_t{0};  // the stops of the last block looked at may have changed
  }
  return BufferedText(reader);
}

void ConsumeText(TextReader& reader, size_t count) {
  ReaderState& r = *reader.state;
  r.pos += count;
  NoteEnd(r);
}

bool FastBlocksChosen(const TextReader& reader) {
  return reader.state && reader.state->fastBlocks;
}

void ChooseFastBlocks(TextReader& reader, bool fast) {
  if (reader.state) reader.state->fastBlocks = fast && FastBlocksHere();
}

uint64_t SourceBytesRead(const TextReader& reader) {
  return reader.state ? reader.state->fileRead : 0;
}

void CloseTextReader(TextReader& reader) {
  if (reader.state) CloseState(*reader.state);
}

uint64_t TextOffset(const TextReader& reader) {
  return reader.state ? reader.state->textBefore + reader.state->pos : 0;
}

uint64_t UncheckedTextFrom(const TextReader& reader) {
  return reader.state ? reader.state->uncheckedFrom : 0;
}

uint64_t DamagedTextFrom(const TextReader& reader) {
  return reader.state ? reader.state->damagedFrom : kNoDamagedText;
}

FileIdentity IdentityOfReader(const TextReader& reader) {
  return reader.state ? IdentityOfOpen(reader.state->source.file) : FileIdentity{};
}
