#include "actions/combine/combine.h"

#include <new>
#include <string>
#include <vector>

#include "actions/destination_opening.h"
#include "actions/line_collection.h"
#include "actions/source_kind.h"
#include "console/message_line.h"
#include "platform/standard_streams.h"

namespace {

// The state of one Combine run.
struct CombineRun {
  size_t sourceIndex = 0;  // the source now being copied, from 1
  size_t sourceCount = 0;  // named sources
  LineRun copy;            // source, destination, line table, openWord
  ProtectedFiles protectedFiles;
  FileIdentity destinationIdentity;
};

// Opens the named source. A source that is not text is refused, `refusal`
// then saying why. So is a source that turns out to be the destination
// itself (it did not exist when the destination was opened, or is another
// name for it): reading it would copy the destination into itself; and so is
// a file of the console, which console text reaches or which holds the answers,
// and one whose identity cannot be taken (as one that cannot be opened).
bool OpenCombineSource(Console& console, CombineRun& run, const std::string& name,
                       bool standardInput, std::string& refusal) {
  run.copy.sourceName = name;
  if ((standardInput ? OpenStandardInputReader(run.copy.source)
                     : OpenTextReader(run.copy.source, name)) != 0)
    return false;
  refusal = CheckSourceStart(name, run.copy.source);
  FileIdentity id = IdentityOfReader(run.copy.source);
  // A named source without its identity could not be told apart from the
  // destination. (A pipe on standard input may have none.)
  if (refusal.empty() && !id.exists && !standardInput) {
    CloseTextReader(run.copy.source);
    return false;
  }
  std::string_view what = SameFile(id, run.destinationIdentity) ? "the destination of this run"
                                                                : ConsoleFileOf(console, id);
  if (refusal.empty() && what.empty()) return true;
  CloseTextReader(run.copy.source);
  if (refusal.empty())
    WriteMessageLine(console, " " + name + " is not read: it is " + std::string(what));
  return false;
}

// The run itself, on the state RunCombine keeps.
bool Combine(Console& console, const RunRequest& request, CombineRun& run) {
  LineRun& copy = run.copy;
  copy.quiet = request.quiet;
  copy.progress = request.progress;
  run.sourceCount = request.sources.size();
  for (size_t i = 0; i < request.sources.size(); ++i)
    run.protectedFiles.sources.push_back(static_cast<int>(i) == request.standardInputSource
                                             ? IdentityOfStandardInput()
                                             : IdentityOf(request.sources[i]));

  // The source's buffer comes first: when there is no memory for it, the
  // destination has not been touched yet.
  PrepareTextReader(copy.source);
  if (request.toStandardOutput) {
    copy.destinationName = kStandardOutputName;
    copy.openWord = "written";
    if (OpenStandardOutputWriter(copy.destination) != 0) {
      WriteMessageLine(console, " Could not create " + copy.destinationName);
      return false;
    }
  } else {
    copy.destinationName = request.destinations.front();
    if (!OpenCombineDestination(console, copy.destinationName, request.outputOption,
                                run.protectedFiles, copy.destination, copy.openWord)) {
      WriteMessageLine(console, " Could not create " + copy.destinationName);
      return false;
    }
  }
  run.destinationIdentity = IdentityOfWriter(copy.destination);
  // Without its identity no source could be told apart from it.
  if (!request.toStandardOutput && !run.destinationIdentity.exists) {
    (void)CloseTextWriter(copy.destination);
    WriteMessageLine(console, " Could not create " + copy.destinationName);
    return false;
  }

  for (run.sourceIndex = 1; run.sourceIndex <= run.sourceCount; ++run.sourceIndex) {
    const size_t index = run.sourceIndex - 1;
    const std::string name = SourceName(request, index);
    std::string refusal;
    if (!OpenCombineSource(console, run, name,
                           static_cast<int>(index) == request.standardInputSource, refusal)) {
      WriteMessageLine(console, refusal.empty() ? " Could not open " + name : " " + refusal);
      CloseDestination(console, copy.destination, copy.destinationName);
      return false;
    }
    bool copied = CollectSourceLines(console, copy) && FlushLineTable(console, copy);
    copy.readBefore += SourceBytesRead(copy.source);
    CloseTextReader(copy.source);
    if (!copied) {
      // The failure reported names the destination already.
      (void)CloseTextWriter(copy.destination);
      return false;
    }
  }
  return CloseDestination(console, copy.destination, copy.destinationName);
}

}  // namespace

bool RunCombine(Console& console, const RunRequest& request) {
  ConsoleEndLine(console);
  CombineRun run;
  try {
    return Combine(console, request, run);
  } catch (const std::bad_alloc&) {
    StopForWantOfMemory(console, run.copy.destination, run.copy.source);
  }
}
