// A double for the system's file calls, in place while it is in scope: files
// opened under a name that was given a fault fail as the fault says, every
// other file works as usual. Read and write failures are made the same way on
// every platform. It can also count the calls of one kind made on some files
// and make the n-th of them fail, the directory queries and identities among them.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/raw_file.h"
#include "support/platform_outcomes.h"

struct FileFault {
  // Writes fail with `writeError` once this many bytes were written (-1: never).
  long long writeAfter = -1;
  int writeError = kDiskFullError;
  // Reads give this many bytes in all (-1: no limit), then fail with
  // `readError`; with 0 the file seems to end there, whatever its size says.
  long long readAfter = -1;
  int readError = kReadFaultError;
  // Set: a read or write where the fault makes it fail (after `readAfter`
  // or `writeAfter` bytes) first raises this signal, as a user who
  // interrupts the run while that call is under way.
  int signal = 0;
  // Each read gives at most this many bytes (0: as many as asked).
  size_t readPiece = 0;
  // The close fails with this code (0: it does not); the file is closed all the same.
  int closeError = 0;
  // Reserving space fails with this code (0: it does not, and the system's
  // call is made), and so does setting the size (truncate).
  int reserveError = 0;
  int truncateError = 0;
};

// The raw calls, each of which can be made to fail.
enum class RawCall {
  kOpen,
  kRead,
  kReadAt,
  kSize,
  kWrite,
  kTruncate,
  kClose,
  kReserve,
  kSync,
  kResolve,  // counted by the name resolved
  kReplace,  // counted by the work file's name
  kRemove,   // counted by the name removed
  // The queries of directory.h, which give no result code: a failed one
  // answers as a failed system call does (no ordinary file, no entry, no
  // identity).
  kFindOrdinary,      // counted by the pattern
  kIsOrdinary,        // counted by the path
  kKind,              // counted by the path
  kIdentity,          // counted by the path
  kIdentityOfOpen,    // counted on the open file
  kIdentityOfStream,  // counted on every console stream: a stream has no name
};

class FaultyFiles {
 public:
  FaultyFiles();
  ~FaultyFiles();
  FaultyFiles(const FaultyFiles&) = delete;
  FaultyFiles& operator=(const FaultyFiles&) = delete;

  // Files opened from now on under exactly `path` get `fault`.
  void Fail(const std::string& path, const FileFault& fault);
  // Files opened from now on whose path `which` accepts get `fault`.
  void FailWhere(std::function<bool(const std::string&)> which, const FileFault& fault);

  // Counts the calls of kind `call` made on files whose path `which` accepts
  // (for kOpen: the opens of such paths) and makes the `nth` of them (from 1;
  // 0 for none) fail with `error`: nothing is read, written or changed then,
  // no file is opened, and a file whose close fails is closed all the same.
  // A query has no result code: its failure is its answer, and `error` is not used.
  void FailNthCall(std::function<bool(const std::string&)> which, RawCall call, int nth, int error);
  // The calls counted so far, the failed one included.
  int CallsCounted();
  // How many threads made the reads and writes of faulted or counted files.
  size_t CallingThreads();

  // How many files a fault was given to so far, and how many reservations
  // of space were asked for of any file.
  int faultedOpens = 0;
  int reserves = 0;
  // Set before the files are opened: the kind of file system every file is
  // said to be on (unset: the system tells).
  std::optional<RawFileSystem> fileSystem;

 private:
  struct Rule {
    std::function<bool(const std::string&)> which;
    FileFault fault;
  };
  struct Open {
    FileFault fault;
    long long written = 0, read = 0;
  };
  static int OpenFile(const std::string& path, RawOpenMode mode, RawFile& file);
  static int Read(RawFile& file, void* buffer, size_t count, size_t& done);
  static int Write(RawFile& file, const void* data, size_t count, size_t& done);
  static int Size(RawFile& file, uint64_t& bytes);
  static int Truncate(RawFile& file, uint64_t bytes);
  static int ReadAt(RawFile& file, uint64_t offset, void* buffer, size_t count, size_t& done);
  static int Close(RawFile& file);
  static int Sync(RawFile& file);
  static RawFileSystem FileSystem(RawFile& file);
  static int Resolve(const std::string& name, RawSaveTarget& target);
  static int Replace(const std::string& work, const RawSaveTarget& target);
  static int Remove(const std::string& path);
  static bool FindOrdinary(const std::string& pattern);
  static bool IsOrdinary(const std::string& path);
  static RawEntryKind Kind(const std::string& path);
  static RawIdentity Identity(const std::string& path);
  static RawIdentity IdentityOfOpen(const RawFile& file);
  static RawIdentity IdentityOfStream(intptr_t stream);
  // Whether the counted query of kind `call` on `path` fails now.
  static bool QueryFails(const std::string& path, RawCall call);
  // The error the counted call of kind `call` on the name `path` is to fail
  // with, or 0. Under mutex_.
  int CountNamedCall(const std::string& path, RawCall call);
  // The error the counted call on `file` is to fail with, or 0. Under mutex_.
  int CountCall(const RawFile& file, RawCall call);

  struct Counted {
    std::function<bool(const std::string&)> which;
    RawCall call = RawCall::kOpen;
    int nth = 0;
    int error = 0;
    int calls = 0;
  };
  Counted counted_;
  std::map<intptr_t, bool> countedOpen_;  // the files now open whose calls are counted
  std::set<std::thread::id> threads_;     // those that read or wrote such files
  static int Reserve(RawFile& file, uint64_t offset, uint64_t bytes);

  std::vector<Rule> rules_;
  std::map<intptr_t, Open> open_;  // the faulted files now open, by handle
  std::mutex mutex_;               // the text writer's thread writes while the test reads
  static FaultyFiles* active_;
};
