#include "actions/line_collection.h"

#include "actions/destination_opening.h"
#include "console/text.h"
#include "platform/plain_lines.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

void AddEmptySlot(LineTable& table) {
  table.text.append(kLineEnd);
  ++table.lineCount;
  table.lastSlotEmpty = true;
}

void AddTextSlot(LineTable& table, std::string_view line) {
  table.text.append(line);
  table.text.append(kLineEnd);
  ++table.lineCount;
  table.lastSlotEmpty = false;
}

// Sets the kind of the line just read and notes the end of the source.
LineKind Classify(LineRun& run, LineKind kind) {
  if (AtEndOfText(run.source)) {
    run.endOfSource = true;
    if (kind == kEmptyLine) kind = kLastEmptyLine;
  }
  return kind;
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
  AddEmptySlot(table);  // the empty line above the stretch's text
  while (!run.endOfSource) {
    plain.maxLines = kLineSlots - table.lineCount;  // never more than the table has room for
    if (size_t count = ReadPlainLines(run.source, plain, table.text)) {
      table.lineCount += count;
      table.lastSlotEmpty = false;
      if (AtEndOfText(run.source)) run.endOfSource = true;
      if (table.lineCount == kLineSlots && !FlushLineTable(console, run)) return false;
      continue;
    }
    LineKind kind = pieces ? ReadPieceLine(run) : ReadSourceLine(run);
    if (kind == kSignalLine) break;
    if (kind == kTextLine) {
      AddTextSlot(table, run.line);
      if (table.lineCount == kLineSlots && !FlushLineTable(console, run)) return false;
    } else if (table.lineCount == 0) {
      AddEmptySlot(table);  // the table was just flushed after a text line
    } else if (!table.lastSlotEmpty) {
      if (table.lineCount + 1 >= kLineSlots && !FlushLineTable(console, run)) return false;
      AddEmptySlot(table);
    }
  }
  if (table.lineCount > 0 && table.lastSlotEmpty) {  // no empty line at the end
    table.text.resize(table.text.size() - kLineEnd.size());
    --table.lineCount;
    table.lastSlotEmpty = false;
  }
  if (run.source.error != 0) {
    ReportReadFailure(console, run.sourceName, run.source.error,
                      run.destinationName + " is incomplete");
    return false;
  }
  return true;
}

}  // namespace

LineKind ReadSourceLine(LineRun& run) {
  run.line = ReadTextLine(run.source);
  return Classify(run, run.line.empty() ? kEmptyLine : kTextLine);
}

LineKind ReadPieceLine(LineRun& run) {
  run.line = ReadTextLine(run.source);
  if (run.line.empty()) return Classify(run, kEmptyLine);
  const std::string& signal = run.signalText;
  if (signal.empty() || run.line.front() != signal.front()) return Classify(run, kTextLine);
  run.lineBuffer.assign(run.line);
  NormalizeBlanks(run.lineBuffer);
  run.line = run.lineBuffer;
  // Only a signal whose first character is a blank or tab can normalize a line to nothing.
  LineKind kind = run.line.empty() ? kEmptyLine : run.line == signal ? kSignalLine : kTextLine;
  return Classify(run, kind);
}

bool CollectSourceLines(Console& console, LineRun& run) {
  run.endOfSource = false;
  return CollectLines(console, run, false);
}

bool CollectPieceLines(Console& console, LineRun& run) {
  return CollectLines(console, run, true);
}

bool FlushLineTable(Console& console, LineRun& run) {
  LineTable& table = run.lines;
  WriteText(run.destination, table.text);
  int error = FlushTextWriter(run.destination);
  uint16_t count = table.lineCount;
  table.text.clear();
  table.lineCount = 0;
  table.lastSlotEmpty = false;
  if (error != 0) {
    ReportWriteFailure(console, run.destinationName, error);
    return false;
  }
  run.linesWritten += count;
  ConsoleWrite(console, " ");
  ConsoleWrite(console,
               std::to_string(count) + " lines " + run.openWord + " to " + run.destinationName);
  ConsoleEndLine(console);
  return true;
}
