#include "actions/combine/combine.h"

#include <new>
#include <string>
#include <vector>

#include "actions/destination_opening.h"
#include "actions/line_collection.h"
#include "actions/source_kind.h"
#include "console/message_line.h"

namespace {

// The state of one Combine run.
struct CombineRun {
  uint16_t sourceIndex = 0;  // the source now being copied, from 1
  uint16_t sourceCount = 0;  // named sources
  LineRun copy;              // source, destination, line table, openWord
  ProtectedFiles protectedFiles;
  FileIdentity destinationIdentity;
};

// Opens the named source. A source that is not text is refused, `refusal`
// then saying why. So is a source that turns out to be the destination
// itself (it did not exist when the destination was opened, or is another
// name for it): reading it would copy the destination into itself; and so is
// a file of the console, which console text reaches or which holds the answers.
bool OpenCombineSource(Console& console, CombineRun& run, const std::string& name,
                       std::string& refusal) {
  run.copy.sourceName = name;
  if (OpenTextReader(run.copy.source, name) != 0) return false;
  refusal = CheckSourceStart(name, run.copy.source);
  FileIdentity id = IdentityOfReader(run.copy.source);
  std::string_view what = SameFile(id, run.destinationIdentity) ? "the destination of this run"
                                                                : ConsoleFileOf(console, id);
  if (refusal.empty() && what.empty()) return true;
  CloseTextReader(run.copy.source);
  if (refusal.empty())
    WriteMessageLine(console, " " + name + " is not read: it is " + std::string(what));
  return false;
}

// The run itself, on the state RunCombine keeps.
bool Combine(Console& console, const Settings& settings, CombineRun& run) {
  LineRun& copy = run.copy;
  // Every entry is looked at; the named ones are copied in list order.
  std::vector<std::string> sources;
  for (const FileName& entry : settings.combineSources)
    if (!View(entry).empty()) sources.emplace_back(View(entry));
  run.sourceCount = sources.size();
  for (const std::string& name : sources) run.protectedFiles.sources.push_back(IdentityOf(name));

  // The source's buffer comes first: when there is no memory for it, the
  // destination has not been touched yet.
  PrepareTextReader(copy.source);
  copy.destinationName = View(settings.combineDestination);
  if (!OpenCombineDestination(console, copy.destinationName, settings.outputOption,
                              run.protectedFiles, copy.destination, copy.openWord)) {
    WriteMessageLine(console, " Could not create " + copy.destinationName);
    return false;
  }
  run.destinationIdentity = IdentityOfWriter(copy.destination);

  for (run.sourceIndex = 1; run.sourceIndex <= run.sourceCount; ++run.sourceIndex) {
    const std::string& name = sources[run.sourceIndex - 1];
    std::string refusal;
    if (!OpenCombineSource(console, run, name, refusal)) {
      WriteMessageLine(console, refusal.empty() ? " Could not open " + name : " " + refusal);
      CloseDestination(console, copy.destination, copy.destinationName);
      return false;
    }
    bool copied = CollectSourceLines(console, copy) && FlushLineTable(console, copy);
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

bool RunCombine(Console& console, const Settings& settings) {
  ConsoleEndLine(console);
  CombineRun run;
  try {
    return Combine(console, settings, run);
  } catch (const std::bad_alloc&) {
    StopForWantOfMemory(console, run.copy.destination, run.copy.source);
  }
}
