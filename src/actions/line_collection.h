// Line collection for Combine and Custom Split. The lines of one stretch of a
// source (a whole Combine source, or one Custom Split piece) are gathered with
// one empty line on top, every run of empty lines reduced to one and no empty
// line at the end, then written to the destination. The table is written out
// early whenever it fills; that changes nothing in what the destination gets.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "actions/damaged_text.h"
#include "console/progress_line.h"
#include "platform/console.h"
#include "text/text_reader.h"
#include "text/text_writer.h"

// The lines a table holds before it is written out as a report.
inline constexpr uint16_t kTableLines = 16000;

// The table of lines now being collected, which holds no line: each goes to
// the destination as it is read, and the table keeps their count, flushed as
// a report every kTableLines lines and at the end of the stretch. A text line
// is written with its line end; an empty line is a line end alone, written
// when a text line follows it (an empty line at the end of a stretch is
// dropped). When the source cannot be read to its end, what the table's lines
// wrote is taken back: the destination gets no line of a table that was not
// flushed.
struct LineTable {
  uint16_t lineCount = 0;      // lines in the table
  bool lastLineEmpty = false;  // the last of them is an empty line not yet written
  uint64_t start = 0;          // what the destination had been given when the table was empty
};

// What the line routines share with the action that runs them.
struct LineRun {
  TextReader source;         // the source now being read
  std::string sourceName;    // named when the source cannot be read to its end
  bool endOfSource = false;  // the source's last line has been read
  std::string lineBuffer;    // a line that may be the signal, in normal form, while it is decided
  std::string signalText;    // Custom Split: the signal string
  LineTable lines;
  TextWriter destination;       // open while lines are collected for it
  std::string destinationName;  // named in the report lines
  std::string openWord;         // "written" or "appended"
  uint64_t linesWritten = 0;    // lines the destinations have taken so far
  // The full tables handed on to the destination while the next are read
  // are held by it (HoldReport): each one's report waits until its lines are
  // in the file (see CollectSourceLines).
  // The destinations changed from without waiting (see ChangePieceDestination)
  // whose reports or close are not yet known, oldest first, from the writer's
  // FirstUnreleasedFile on.
  struct EarlierDestination {
    std::string name;
    std::string openWord;
  };
  std::deque<EarlierDestination> earlier;
  uint64_t pieceText = 0;            // the source's text offset where the stretch began
  uint64_t tableText = 0;            // ... and where the last table handed on ended
  std::deque<TextHolder> holders;    // Custom Split: earlier pieces that may hold damaged text
  bool readFailed = false;           // the run stopped at a read failure of the source, reported
  bool quiet = false;                // the " N lines ..." reports are left out
  ProgressLine* progress = nullptr;  // the run's progress line; none: not shown
  uint64_t readBefore = 0;           // the bytes of the sources before this one, read
};

// Gathers one whole source into the table (endOfSource starts afresh), with
// early flushes. An early flush hands the table on and goes on reading; its
// report follows once its write is known to have succeeded, before anything
// else is shown, so the console and the destination get what they would if
// each flush waited. False when a flush failed or the source could not be read
// to its end (then readFailed); the failure has been reported and the action
// is to stop.
bool CollectSourceLines(Console& console, LineRun& run);
// Gathers one piece: up to and including the next signal line, which is not
// kept, or to the end of the source. False as for CollectSourceLines, except
// that at the end of a piece read whole it does not wait for the tables
// handed on: a failure of theirs not yet known is reported by the next step
// (FlushLineTable or ChangePieceDestination), still before anything else.
bool CollectPieceLines(Console& console, LineRun& run);

// Ends the piece just gathered without waiting for its lines to reach the
// file, and goes on to `name` (see ChangeTextFile): the piece's report
// follows once its lines are in the file, before anything else is shown. A
// failed write, close or open is reported (for the open " Could not open
// file " and the name) in the place where it would have been had each step
// waited, and gives false, as does any failure seen now.
bool ChangePieceDestination(Console& console, LineRun& run, const std::string& name, bool append,
                            const std::string& openWord);

// Reports every table whose lines are in the file, waiting for all of them;
// false, after the failure is reported, when a write, close or open failed.
bool ReportWrittenTables(Console& console, LineRun& run);

// Writes the table to the destination and empties it; on success reports
// " <count> lines <openWord> to <name>". On a write failure it reports the
// file, its error code and that it is incomplete instead, and returns false.
bool FlushLineTable(Console& console, LineRun& run);
