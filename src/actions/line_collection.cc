#include "actions/line_collection.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "actions/destination_opening.h"
#include "actions/plain_lines.h"
#include "actions/source_line_blanks.h"
#include "console/message_line.h"

namespace {

enum LineKind : uint8_t {
  kEmptyLine = 0,      // an empty line, and the source goes on
  kLastEmptyLine = 1,  // an empty line that is the last line of the source
  kTextLine = 2,       // a line of at least one character
  kSignalLine = 3,     // Custom Split only: a line that is the signal string
};

// Reads the next line of the source and tells its kind; a text line is
// written, unchanged, as the table's next line. Sets endOfSource when it was
// the last line.
LineKind ReadSourceLine(LineRun& run);
// The same, but a line that begins with the signal's first character is put
// in its normal form, and is a signal line (not written) when it then equals
// the signal.
LineKind ReadPieceLine(LineRun& run);

void AddEmptyLine(LineTable& table) {
  ++table.lineCount;
  table.lastLineEmpty = true;
}

// Begins a text line of the table, written next; an empty line before it
// is written first.
void BeginTextLine(LineRun& run) {
  if (run.lines.lastLineEmpty) WriteLineEnd(run.destination);
  ++run.lines.lineCount;
  run.lines.lastLineEmpty = false;
}

// Sets the kind of the line just read and notes the end of the source.
LineKind Classify(LineRun& run, LineKind kind) {
  if (AtEndOfText(run.source)) {
    run.endOfSource = true;
    if (kind == kEmptyLine) kind = kLastEmptyLine;
  }
  return kind;
}

// Writes the normal form of `piece` to `out` (the destination or a string),
// in parts that fit the room the normal form needs.
void WriteNormalForm(BlankNormalizing& normal, std::string_view piece, TextWriter& out) {
  while (!piece.empty()) {
    std::string_view part = piece.substr(0, kMaxWriteRoom - 1);
    piece.remove_prefix(part.size());
    Wrote(out, NormalizeBlanksPiece(normal, part, WriteRoom(out, part.size() + 1)));
  }
}

void WriteNormalForm(BlankNormalizing& normal, std::string_view piece, std::string& out) {
  size_t at = out.size();
  out.resize(at + piece.size() + 1);
  out.resize(at + NormalizeBlanksPiece(normal, piece, out.data() + at));
}

// The name and open word of the writer's file `file`.
const LineRun::EarlierDestination* Destination(const LineRun& run, uint32_t file,
                                               LineRun::EarlierDestination& current) {
  const uint32_t first = FirstUnreleasedFile(run.destination);
  if (file >= first && file - first < run.earlier.size()) return &run.earlier[file - first];
  current = {run.destinationName, run.openWord};
  return &current;
}

// Reports the tables handed on by HandOnLineTable whose lines are in their
// file, all of them when `wait`. When a write, a close or an open failed, the
// tables written before it are reported, then the failure, and it gives false.
bool ReportWrittenTables(Console& console, LineRun& run, bool wait) {
  if (!HoldsReports(run.destination) && run.earlier.empty() && WriterError(run.destination) == 0)
    return true;
  if (wait) (void)FlushTextWriter(run.destination);  // its outcome follows from WriteOutcome
  const WriteProgress progress = WriteOutcome(run.destination);
  LineRun::EarlierDestination current;
  for (HeldReport due; TakeConfirmedReport(run.destination, progress, due);) {
    run.linesWritten += due.count;
    const LineRun::EarlierDestination* to = Destination(run, due.file, current);
    // Made whole before it is written: a failed allocation leaves no part of it.
    std::string line = " ";
    line += std::to_string(due.count) + " lines " + to->openWord + " to " + to->name;
    if (run.quiet) continue;
    ConsoleWrite(console, line);
    ConsoleEndLine(console);
  }
  // The files before file `closed` have all their reports out.
  for (uint32_t file = FirstUnreleasedFile(run.destination);
       file < progress.closed && !run.earlier.empty(); ++file)
    run.earlier.pop_front();
  ReleaseClosedFiles(run.destination, progress.closed);
  if (progress.error == 0) return true;
  DropHeldReports(run.destination);
  const std::string name = Destination(run, progress.closed, current)->name;
  if (progress.openFailed && progress.error == kOpenedEarlier) ReportWrittenEarlier(console, name);
  if (progress.openFailed)
    WriteMessageLine(console, " Could not open file " + name);
  else
    ReportWriteFailure(console, name, progress.error);
  return false;
}

// Ends the table: its lines are handed on with the rest of the writer's
// buffer, and its report waits behind those of the tables before it.
void EndTable(LineRun& run) {
  LineTable& table = run.lines;
  if (table.lastLineEmpty) WriteLineEnd(run.destination);  // the empty line waiting is written too
  HoldReport(run.destination, table.lineCount);
  table.lineCount = 0;
  table.lastLineEmpty = false;
  table.start = WrittenSoFar(run.destination);
  run.tableText = TextOffset(run.source);
}

// The early flush of a full table, which does not wait for its write; the
// tables whose lines are written are reported. False when a write failed.
bool HandOnLineTable(Console& console, LineRun& run) {
  EndTable(run);
  return ReportWrittenTables(console, run, false);
}

// The steps both collectors share; `pieces` selects the Custom Split reader,
// which ends the stretch at a signal line.
bool CollectLines(Console& console, LineRun& run, bool pieces) {
  LineTable& table = run.lines;
  // Runs of whole lines that need no compression and no look for the signal
  // (lines that begin with its first character) are taken at once.
  PlainLineRule plain;
  plain.spacedEmpty = true;
  if (pieces && !run.signalText.empty())
    plain.refusedFirst = static_cast<uint8_t>(run.signalText[0]);
  table.start = WrittenSoFar(run.destination);
  run.pieceText = run.tableText = TextOffset(run.source);
  AddEmptyLine(table);  // the empty line above the stretch's text
  while (!run.endOfSource) {
    NoteProgress(run.progress, run.readBefore + SourceBytesRead(run.source),
                 run.linesWritten + table.lineCount);
    // A failed write stops the run at once: reported (false) after the
    // tables written before it.
    if (WriterError(run.destination) != 0) return ReportWrittenTables(console, run, true);
    plain.maxLines = kTableLines - table.lineCount;  // never more than the table has room for
    // A run begins with a text line, so an empty line before it is written
    // first; it is taken back when no run is taken.
    static_assert(kPlainLinesRoom + 2 <= kMaxWriteRoom);
    char* room = WriteRoom(run.destination, kPlainLinesRoom + 2);
    std::memcpy(room, "\r\n", 2);
    size_t before = table.lastLineEmpty ? 2 : 0, written;
    if (size_t count = ReadPlainLines(run.source, plain, room + before, written)) {
      Wrote(run.destination, before + written);
      table.lineCount += count;
      table.lastLineEmpty = false;
      if (AtEndOfText(run.source)) run.endOfSource = true;
      if (table.lineCount == kTableLines && !HandOnLineTable(console, run)) return false;
      continue;
    }
    LineKind kind = pieces ? ReadPieceLine(run) : ReadSourceLine(run);
    if (kind == kSignalLine) break;
    if (kind == kTextLine) {
      if (table.lineCount == kTableLines && !HandOnLineTable(console, run)) return false;
    } else if (table.lineCount == 0) {
      AddEmptyLine(table);  // the table was just flushed after a text line
    } else if (!table.lastLineEmpty) {
      if (table.lineCount + 1 >= kTableLines && !HandOnLineTable(console, run)) return false;
      AddEmptyLine(table);
    }
  }
  if (table.lineCount > 0 && table.lastLineEmpty) {  // no empty line at the end
    --table.lineCount;
    table.lastLineEmpty = false;
  }
  // The tables handed on are settled first: had their flushes waited, a
  // failed write or open would have stopped the run before the read that
  // failed, or before the end of the stretch. Only a piece that ends without
  // a failed read goes on without waiting: what is known is reported, and
  // the rest follows with the next piece (see ChangePieceDestination).
  if (!ReportWrittenTables(console, run, !pieces || ReadError(run.source) != 0)) return false;
  if (ReadError(run.source) != 0) {
    // The lines of a table that is not flushed never reach the destination;
    // when they cannot be taken back, the file is named as incomplete.
    if (int taken = TakeBackTo(run.destination, table.start); taken != 0)
      ReportWriteFailure(console, run.destinationName, taken);
    ReportDamagedHolders(console, run.holders, {run.destinationName, run.pieceText, run.tableText},
                         run.source, run.sourceName);
    ReportReadFailure(console, run.sourceName, ReadError(run.source),
                      run.destinationName + " is incomplete", SourceRefusal(run.source));
    run.readFailed = true;
    return false;
  }
  // A piece keeps all its text, up to the signal line that ended it.
  if (pieces)
    NoteTextHolder(run.holders, run.destinationName, run.pieceText, TextOffset(run.source),
                   run.source);
  return true;
}

LineKind ReadSourceLine(LineRun& run) {
  bool ended = false, text = false;
  while (!ended && WriterError(run.destination) == 0) {  // a failed write stops even a long line
    std::string_view piece = ReadLinePiece(run.source, ended);
    if (piece.empty()) continue;
    if (!text) BeginTextLine(run);
    text = true;
    WriteText(run.destination, piece);
  }
  if (text) WriteLineEnd(run.destination);
  return Classify(run, text ? kTextLine : kEmptyLine);
}

LineKind ReadPieceLine(LineRun& run) {
  const std::string& signal = run.signalText;
  bool ended = false;
  std::string_view piece;
  while (piece.empty() && !ended) piece = ReadLinePiece(run.source, ended);
  if (piece.empty()) return Classify(run, kEmptyLine);
  if (signal.empty() || piece.front() != signal.front()) {
    BeginTextLine(run);
    for (;;) {
      WriteText(run.destination, piece);
      if (ended || WriterError(run.destination) != 0)
        break;  // a failed write stops even a long line
      piece = ReadLinePiece(run.source, ended);
    }
    WriteLineEnd(run.destination);
    return Classify(run, kTextLine);
  }
  // The normal form is held while it may still be the signal; once it is
  // longer, the line is a text line and the rest goes straight on.
  BlankNormalizing normal;
  std::string& held = run.lineBuffer;
  held.clear();
  bool text = false;
  for (;;) {
    if (text) {
      WriteNormalForm(normal, piece, run.destination);
    } else {
      WriteNormalForm(normal, piece, held);
      if (held.size() > signal.size()) {
        BeginTextLine(run);
        WriteText(run.destination, held);
        text = true;
      }
    }
    if (ended || (text && WriterError(run.destination) != 0)) break;
    piece = ReadLinePiece(run.source, ended);
  }
  // Only a signal whose first character is a blank or tab can normalize a line to nothing.
  if (!text && held.empty()) return Classify(run, kEmptyLine);
  if (!text && held == signal) return Classify(run, kSignalLine);
  if (!text) {
    BeginTextLine(run);
    WriteText(run.destination, held);
  }
  WriteLineEnd(run.destination);
  return Classify(run, kTextLine);
}

}  // namespace

bool CollectSourceLines(Console& console, LineRun& run) {
  run.endOfSource = false;
  return CollectLines(console, run, false);
}

bool CollectPieceLines(Console& console, LineRun& run) {
  return CollectLines(console, run, true);
}

bool ChangePieceDestination(Console& console, LineRun& run, const std::string& name, bool append,
                            const std::string& openWord) {
  // The file before the one just written is closed by now, most often long
  // since: its reports come out before the next piece is read.
  SettleEarlierFiles(run.destination);
  if (!HandOnLineTable(console, run)) return false;
  run.earlier.push_back({run.destinationName, run.openWord});
  ChangeTextFile(run.destination, name, append);
  run.destinationName = name;
  run.openWord = openWord;
  return true;
}

bool ReportWrittenTables(Console& console, LineRun& run) {
  return ReportWrittenTables(console, run, true);
}

bool FlushLineTable(Console& console, LineRun& run) {
  EndTable(run);
  return ReportWrittenTables(console, run, true);
}
