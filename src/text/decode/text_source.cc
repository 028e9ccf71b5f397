#include "text/decode/text_source.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/standard_streams.h"

namespace {

// Gives what it can of the text held and released.
size_t GiveHeld(TextSource& s, char* into, size_t count) {
  size_t n = std::min(count, s.releasedEnd - s.heldPos);
  std::memcpy(into, s.held.get() + s.heldPos, n);
  s.heldPos += n;
  if (s.heldPos == s.heldEnd) s.heldPos = s.heldEnd = s.releasedEnd = 0;
  return n;
}

// Makes room after the held text, moving it to the buffer's start. False
// when the text held fills the buffer.
bool RoomToHold(TextSource& s) {
  if (s.heldEnd < s.heldSize) return true;
  if (s.heldPos == 0) return false;
  std::memmove(s.held.get(), s.held.get() + s.heldPos, s.heldEnd - s.heldPos);
  s.heldEnd -= s.heldPos;
  s.releasedEnd -= s.heldPos;
  s.heldPos = 0;
  return true;
}

// Notes how a step of the decoder ended the text, if it did.
void NoteStepEnd(TextSource& s, const DecodeStep& step) {
  if (step.error == 0 && !step.ended) return;
  s.ended = true;
  s.error = step.error;
  if (step.error == kRefusedData) s.refusal = step.what;
}

// A plain file: its first bytes, then what a read of the rest gives, so
// that a read fills what the file's read would have.
int ReadPlain(TextSource& s, char* into, size_t count, size_t& done) {
  size_t first = std::min(count, s.start.size() - s.startGiven);
  std::memcpy(into, s.start.data() + s.startGiven, first);
  s.startGiven += first;
  s.plainGiven += first;
  done = first;
  if (first == count) return 0;
  if (s.startError != 0) return first > 0 ? 0 : s.startError;
  if (s.startEnded) return 0;
  size_t more = 0;
  int result = RawRead(s.file, into + first, count - first, more);
  done += more;
  s.plainGiven += more;
  if (result != 0 && done > 0) {  // met on the next read, after the bytes before it
    s.startError = result;
    return 0;
  }
  return result;
}

}  // namespace

int OpenTextSource(TextSource& source, const std::string& path) {
  CloseTextSource(source);
  int result = RawOpen(path, RawOpenMode::kRead, source.file);
  if (result != 0) return result;
  return StartTextSource(source);
}

int OpenStandardInputSource(TextSource& source) {
  CloseTextSource(source);
  int result = OpenStandardStream(StandardStream::kInput, source.file);
  if (result != 0) return result;
  return StartTextSource(source);
}

int StartTextSource(TextSource& source) {
  size_t want = LongestFormatStart();
  std::string start(want, '\0');
  size_t have = 0;
  while (have < want) {
    size_t done = 0;
    source.startError = RawRead(source.file, start.data() + have, want - have, done);
    have += done;
    if (source.startError != 0) break;
    if (done == 0) {
      source.startEnded = true;
      break;
    }
  }
  start.resize(have);
  // A read that failed is damage of a plain file's text only: a decoder
  // meets it again on its next read.
  source.format = source.startError == 0 ? FormatOfStart(start) : nullptr;
  if (source.format == nullptr) {
    source.start = std::move(start);
    return 0;
  }
  // Made here, on the thread that opens, as the reader's own buffer is: the
  // thread that reads ahead allocates nothing of its own. Its pages are
  // touched only as text is held.
  if (source.heldSize != kHeldText) {
    source.held.reset(new char[kHeldText]);
    source.heldSize = kHeldText;
  }
  StartInput(source.input, source.file, start);
  if (source.startEnded) source.input.fileEnded = true;
  source.decoder = source.format->start();
  return 0;
}

namespace {

int ReadSourceTextOnce(TextSource& s, char* into, size_t count, size_t& done) {
  done = 0;
  if (s.format == nullptr) return ReadPlain(s, into, count, done);
  for (;;) {
    if (s.heldPos < s.releasedEnd) {
      done = GiveHeld(s, into, count);
      return 0;
    }
    if (s.ended) return s.error;
    if (s.streaming) {
      DecodeStep step = s.format->decode(*s.decoder, s.input, into, count);
      NoteStepEnd(s, step);
      done = step.done;
      if (step.checked)
        s.uncheckedGiven = false;
      else if (done > 0)
        s.uncheckedGiven = true;
      if (step.checked) s.streaming = false;
      if (done > 0 || s.ended) return done > 0 ? 0 : s.error;
      continue;
    }
    if (!RoomToHold(s)) {
      // A member too long to hold: its text is handed on as it decodes.
      // All text released before it has been given: its own begins here.
      s.streaming = true;
      s.uncheckedGiven = true;
      s.uncheckedFrom = s.textGiven;
      s.releasedEnd = s.heldEnd;
      continue;
    }
    DecodeStep step =
        s.format->decode(*s.decoder, s.input, s.held.get() + s.heldEnd, s.heldSize - s.heldEnd);
    s.heldEnd += step.done;
    if (step.checked) s.releasedEnd = s.heldEnd;
    NoteStepEnd(s, step);
    // Text not checked when the data fails is never handed on.
    if (s.ended) s.heldEnd = s.releasedEnd;
  }
}

}  // namespace

int ReadSourceText(TextSource& s, char* into, size_t count, size_t& done) {
  int result = ReadSourceTextOnce(s, into, count, done);
  s.textGiven += done;
  return result;
}

void CloseTextSource(TextSource& source) {
  if (IsOpen(source.file)) (void)RawClose(source.file);
  std::unique_ptr<char[]> held = std::move(source.held);
  size_t heldSize = source.heldSize;
  source = TextSource{};
  // The held buffer is kept for the next compressed file.
  source.held = std::move(held);
  source.heldSize = heldSize;
}
