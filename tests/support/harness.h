// Runs the built parvex program the way a user does: in a directory of its
// own, with arguments and typed lines, and gives back the exact console
// output, the exit status and the files it left. Also the few file-system
// steps the tests take that differ between platforms.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "support/platform_outcomes.h"

// A fresh temporary directory, removed with everything in it at the end. Its
// name follows from the test and the directories made before it in the test,
// so that a death test's child, which runs the test again on Windows, works
// in the same directory as its parent.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The entry `name` in it; a "/" in `name` becomes the platform's separator.
  std::string Path(const std::string& name) const { return path + kSeparator + Native(name); }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;  // "" when missing
  bool Exists(const std::string& name) const;
  // The names in the directory (subdirectories included), sorted.
  std::vector<std::string> List() const;

  std::string path;
};

struct RunResult {
  std::string output;        // every byte written to standard output, each line end as "\n"
  std::string bytes;         // the same, as written (lines end with CR LF on Windows)
  std::string errors;        // standard error, each line end as "\n", when kept apart
  int status = -1;           // exit status, as the parent sees it
  bool interrupted = false;  // given the signal of RunOptions, before it ended by itself
};

// True when a run in a small address space ended before it began: the C++
// runtime found no room for the first exception it threw, and aborted.
inline bool RuntimeFoundNoRoom(const RunResult& run) {
  return run.status == 134 &&
         run.output.find("terminate called without an active exception") != std::string::npos;
}

// How the program's surroundings differ from a plain run.
struct RunOptions {
  // With 0 or more, no file the program writes can grow past that many
  // bytes: a write beyond it fails as on a full disk (EFBIG). POSIX only.
  long long fileSizeLimit = -1;
  // Standard output is a pipe that nobody reads: every console write fails.
  bool closedOutput = false;
  // The program may run on one processor only, from its start (as under
  // taskset -c 0): its text files then read and write in place.
  bool oneProcessor = false;
  // With more than 0, the program's address space in MiB. POSIX only.
  size_t addressSpaceMiB = 0;
  // The program starts without these of the standard streams 0, 1 and 2:
  // closed, as after the shell's "1>&-", so that their numbers name nothing
  // (on Windows too); absent, as a Windows parent without them gives (on
  // POSIX the same as closed). See ProgramRequest.
  std::vector<int> closedStreams{};
  std::vector<int> absentStreams{};
  // Set: the program gets this signal once it has shown `interruptAfter`
  // and then a pipe's worth of output more (see ProgramRequest). On Windows
  // SIGINT is Ctrl-C and SIGBREAK Ctrl-Break.
  int interruptSignal = 0;
  std::string interruptAfter{};
  // With an interruption: the output is no longer read after the signal,
  // until the program has ended.
  bool outputStopsAtInterruption = false;
  // Seconds after which the program is killed (status 128 + SIGKILL on
  // POSIX); 0: no limit.
  double timeLimit = 0;
  // Standard error kept apart from standard output, in `errors`.
  bool separateErrors = false;
  // Set: that standard stream is the file of this name in the directory, as
  // after the shell's "<name", ">name" (standard error too, unless kept
  // apart) and "2>name"; what the program writes into a file is not in the
  // result. See ProgramRequest.
  std::string inputFile{};
  std::string outputFile{};
  std::string errorFile{};
  // Not empty: standard input is a pipe that gets the typed text in pieces
  // of these sizes (see ProgramRequest::inputPieces), not a file.
  std::vector<size_t> typedPieces{};
  // This many zero bytes are typed before the byte at `typedZerosAt` of the
  // typed text, at no cost in the test's memory. POSIX only.
  size_t typedZeros = 0;
  size_t typedZerosAt = 0;
};

// Runs parvex in `dir` with `args`; `typed` is the whole standard input.
RunResult RunParvex(const TempDir& dir, const std::vector<std::string>& args,
                    const std::string& typed, const RunOptions& options = {});

// The program the tests start: the test build, whose waits are short (the
// pause after a cancelled run, the console's bound at an interruption).
std::string ParvexBinary();
#if defined(_WIN32)
// The program as it is shipped, for what its file itself carries.
std::string ShippedParvexBinary();
#endif

// While it is in scope, this thread (on Windows the whole process) and the
// threads it starts may run on one processor only, as the program may under
// taskset -c 0: the text files then read and write in place. The mask before
// it is restored at the end.
class OneProcessor {
 public:
  OneProcessor();
  ~OneProcessor();
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;

 private:
  std::string saved_;  // the system's mask before, as bytes
};

// Runs `body` twice: as it is, and with only one processor to run on (see
// OneProcessor), so that both ways of the text files are taken. A failure
// says which: "with threads" or "on one processor".
template <class Body>
void OnBothIoPaths(Body body) {
  {
    SCOPED_TRACE("with threads");
    body(false);
  }
  SCOPED_TRACE("on one processor");
  OneProcessor one;
  body(true);
}

// Settings for running `action` directly, as the program runs it: the
// defaults with the action, overwriting without a question, its sources and
// destinations named in `dir` ("", "+" and a name from "/" kept as they
// are), compacted. Combine takes one destination, the splits one source.
Settings ActionSettings(const TempDir& dir, uint8_t action, const std::vector<std::string>& sources,
                        const std::vector<std::string>& destinations);

// File-system steps. Each gives false when it failed.
bool MakeDirectory(const std::string& path);
bool MakeHardLink(const std::string& existing, const std::string& link);
// False also where links cannot be made (under wine the call reports
// success and makes nothing): a test then leaves its link cases out.
bool MakeSymbolicLink(const std::string& target, const std::string& link);
bool MakeReadOnly(const std::string& path);
// Hides `path` by the platform's rule: on POSIX its name begins with "."
// (nothing is changed), on Windows it gets the hidden attribute.
bool MakeHidden(const std::string& path);
bool RenameEntry(const std::string& from, const std::string& to);
// The bytes of disk the file at `path` takes, space reserved past its end
// included; -1 when that cannot be told.
long long AllocatedBytes(const std::string& path);

// A pipe whose writing end a console can be given, read without waiting.
struct OutputPipe {
  OutputPipe();
  ~OutputPipe();
  OutputPipe(const OutputPipe&) = delete;
  OutputPipe& operator=(const OutputPipe&) = delete;
  std::string ReadAvailable();  // what was written and not yet read
  intptr_t writeEnd = -1;
  intptr_t readEnd = -1;
};

// Lines "L1", "L2", ... (from `first`), each followed by `end`: a source of many lines.
inline std::string NumberedLines(int count, const std::string& end, int first = 1) {
  std::string text;
  for (int i = first; i < first + count; ++i) text += "L" + std::to_string(i) + end;
  return text;
}

// Texts the program writes on every run, for building expected transcripts.
std::string BannerText();
// The item prompt as written after a settings screen.
inline const char* kItemPrompt = "\n         Change item number? > ";

// `text` as a death test's pattern that matches exactly it.
std::string LiteralPattern(const std::string& text);

// `text` with each CR LF as LF.
std::string WithoutCarriageReturns(const std::string& text);
