// Runs a program as a child process with everything it sees under control:
// its working directory, arguments, environment, user, the whole of standard
// input (a file, or a pipe fed in pieces), and a time limit after which it is
// killed. Gives back what it wrote and how it ended.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct ProgramRequest {
  std::string binary;
  std::string directory;  // the working directory
  std::vector<std::string> args;
  std::string input;  // all of standard input
  // Empty: standard input is a file holding `input`. Otherwise it is a pipe
  // that receives `input` in pieces of these sizes, a short pause between
  // them; what the sizes leave over follows as one last piece.
  std::vector<size_t> inputPieces;
  // Standard input as a file only: `inputZeros` zero bytes stand before the
  // byte at `inputZerosAt` of `input`, a hole in the file that takes no
  // memory, so that input of any size costs the test nothing. POSIX only.
  size_t inputZeros = 0;
  size_t inputZerosAt = 0;
  // Standard error into the same stream as standard output.
  bool mergeErrors = false;
  // Set: that standard stream is the file of this name in `directory`, in
  // place of the memory file or pipe, as after the shell's "<name", ">name"
  // and "2>name" (an output file is made or emptied; with `mergeErrors`,
  // standard error goes into `outputFile` too). What goes into a file is
  // not in ProgramRun.
  std::string inputFile;
  std::string outputFile;
  std::string errorFile;
  // The output file is opened for appending, as after the shell's ">>name":
  // kept, and every write goes to its end.
  bool outputAppends = false;
  // Set: the child's whole environment ("NAME=value"). Unset: inherited.
  std::optional<std::vector<std::string>> environment;
  // Seconds before the child (and its process group) is killed; 0: no limit.
  double timeLimit = 0;
  // Set (and running as root): the child runs as this user and group.
  int uid = -1;
  int gid = -1;
  // The child may run on one processor only (the first it may use now), from
  // its start.
  bool oneProcessor = false;
  // The child's address space in MiB; 0: inherited.
  size_t addressSpaceMiB = 0;
  // Set: no file the child writes grows past this many bytes; a write beyond
  // fails (EFBIG) as on a full disk.
  std::optional<size_t> fileSizeLimit;
  // These of the standard streams 0, 1 and 2 the child starts without, as
  // after the shell's "n>&-": their numbers name nothing, and the next file
  // the child opens may take one. On Windows, where no parent can start a
  // child so, the handle is closed in the child (under the runner's
  // debugging, at the loader's breakpoint) before any of its program runs.
  std::vector<int> closedStreams;
  // Windows: these of the standard handles are null, as a parent without
  // them gives. POSIX: the same as closed.
  std::vector<int> absentStreams;
  // Set: only this many bytes of standard output are read, then the reading
  // end of the pipe is closed (a reader that went away).
  std::optional<size_t> closeOutputAfter;
  // Set: once standard output holds `after`, it is no longer read until its
  // pipe, made as small as the system allows, is full to the last line, so
  // that the child is held at a console write; then the child gets `signal`
  // and the output is read on. What the child shows after `after` is held
  // in the pipe, so a child that has more than a pipe's worth still to show
  // is interrupted before it has shown it, whatever the machine's speed.
  // On Windows the pipe holds 4096 bytes and `signal` is SIGINT or SIGBREAK,
  // sent as the console's Ctrl-C or Ctrl-Break; another is not started.
  // With `readOn` false the output is left unread until the child has ended,
  // as a reader that stopped for good.
  struct Interruption {
    std::string after;
    int signal = 0;
    bool readOn = true;
  };
  std::optional<Interruption> interruptAt;
  // Standard output: a pipe read to its end; a pipe whose reading end is
  // closed before the child starts (every write fails with EPIPE); or the
  // full device (every write fails with ENOSPC). POSIX only, but for the first.
  enum class Output { kPipe, kReaderGone, kFullDevice };
  Output output = Output::kPipe;
  // Set: the child is killed after this many seconds, as a user who ends it
  // in the middle of its work (not counted as running out of time).
  std::optional<double> killAfter;
  // These signals are ignored when the child starts, as under nohup; every
  // other has its default action. POSIX only.
  std::vector<int> ignoredSignals;
  // Set: once standard output holds `after`, the child gets `signal`, and
  // only then does `typedAfter` follow `input` on standard input, which is a
  // pipe: a user who sends the signal while the program waits for a line,
  // then types it. POSIX only.
  struct SignalAtPrompt {
    std::string after;
    int signal = 0;
    std::string typedAfter;
  };
  std::optional<SignalAtPrompt> signalAtPrompt;
};

struct ProgramRun {
  std::string output;  // standard output (with standard error when merged)
  std::string errors;  // standard error when kept apart
  int status = -1;     // as the shell sees it: the exit status, or 128 + signal
  int signal = 0;      // the signal that ended the child; 0 when it exited
  bool timedOut = false;
  bool killed = false;       // killed as `killAfter` asked, before it ended by itself
  bool interrupted = false;  // given the signal of `interruptAt`, before it ended by itself
  bool started = true;       // false when the child could not even be set up
};

ProgramRun RunProgram(const ProgramRequest& request);
