/*
 * Puts a table of static functions in place of the raw file calls; they reach the living instance
 * through active_ and pass on to the system what they do not make fail. OpenFile matches the path
 * against the rules and the counter and notes the handle in open_ or countedOpen_, where later
 * calls on the file look it up until Close erases it. Calls that take a name are matched by that
 * name instead. A counted failure is decided before a fault of the file. As active_ and the
 * installed table are shared by the program, one instance at a time can be in use.
 */
#include "support/faulty_files.h"

#include <algorithm>
#include <csignal>

FaultyFiles* FaultyFiles::active_ = nullptr;

namespace {

const RawFileCalls& System() {
  return SystemRawFileCalls();
}

}  // namespace

FaultyFiles::FaultyFiles() {
  // Static because its address is handed out and must stay valid after the constructor returns.
  // The entries go by position: Close and Sync, for one, have the same signature, so the compiler
  // would not notice them swapped.
  static const RawFileCalls calls{
      OpenFile,   Read, Write,      Size,           Truncate,        ReadAt, Close,
      Reserve,    Sync, FileSystem, Resolve,        Replace,         Remove, FindOrdinary,
      IsOrdinary, Kind, Identity,   IdentityOfOpen, IdentityOfStream};
  // Set before the table is installed, since the functions in it dereference active_; the
  // destructor goes the other way round.
  active_ = this;
  UseRawFileCalls(&calls);
}

FaultyFiles::~FaultyFiles() {
  UseRawFileCalls(nullptr);
  active_ = nullptr;
}

void FaultyFiles::Fail(const std::string& path, const FileFault& fault) {
  // The lambda holds its own copy of the path, as the rule outlives this call.
  FailWhere([path](const std::string& name) { return name == path; }, fault);
}

void FaultyFiles::FailWhere(std::function<bool(const std::string&)> which, const FileFault& fault) {
  // Rules are kept in order and OpenFile takes the first that matches, so for one path an earlier
  // rule wins over a later one.
  rules_.push_back({std::move(which), fault});
}

void FaultyFiles::FailNthCall(std::function<bool(const std::string&)> which, RawCall call, int nth,
                              int error) {
  std::lock_guard lock(mutex_);
  // Replaces the whole counter and starts it at 0, so one kind of call is counted at a time. Open
  // files are marked for counting in OpenFile, so this has to come before they are opened.
  counted_ = {std::move(which), call, nth, error, 0};
}

int FaultyFiles::CallsCounted() {
  std::lock_guard lock(mutex_);
  return counted_.calls;
}

size_t FaultyFiles::CallingThreads() {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

// Notes the calling thread even when the call is then made to fail. With nth 2 the first counted
// call gives 0, the second the error and the third 0 again; with nth 0 nothing fails, because the
// count is at least 1 when compared.
int FaultyFiles::CountCall(const RawFile& file, RawCall call) {
  const bool counted = countedOpen_.count(file.handle) != 0;
  if ((call == RawCall::kRead || call == RawCall::kWrite) &&
      (counted || open_.count(file.handle) != 0))
    threads_.insert(std::this_thread::get_id());
  if (call != counted_.call || !counted) return 0;
  return ++counted_.calls == counted_.nth ? counted_.error : 0;
}

int FaultyFiles::CountNamedCall(const std::string& path, RawCall call) {
  // The test for an empty `which` comes before its use: calling an empty std::function throws, and
  // it is empty until FailNthCall sets it.
  if (call != counted_.call || !counted_.which || !counted_.which(path)) return 0;
  return ++counted_.calls == counted_.nth ? counted_.error : 0;
}

int FaultyFiles::OpenFile(const std::string& path, RawOpenMode mode, RawFile& file) {
  std::lock_guard lock(active_->mutex_);
  Counted& counted = active_->counted_;
  const bool countedPath = counted.which && counted.which(path);
  // The count goes up only when the first two conditions hold, so their order matters. On the nth
  // open the system is not asked, and the caller gets a blank RawFile.
  if (countedPath && counted.call == RawCall::kOpen && ++counted.calls == counted.nth) {
    file = RawFile{};
    return counted.error;
  }
  int result = System().open(path, mode, file);
  if (result != 0) return result;
  if (countedPath) active_->countedOpen_[file.handle] = true;
  // An identity counted or failed is asked of the open file, never taken
  // from what the open learnt, so that its failure is met.
  if (countedPath && counted.call == RawCall::kIdentityOfOpen) file.atOpen = {};
  for (const Rule& rule : active_->rules_) {
    if (!rule.which(path)) continue;
    // Starts with nothing read or written, so a file opened again gets its full allowance again.
    active_->open_[file.handle] = Open{rule.fault};
    ++active_->faultedOpens;
    break;
  }
  return 0;
}

int FaultyFiles::Read(RawFile& file, void* buffer, size_t count, size_t& done) {
  std::lock_guard lock(active_->mutex_);
  done = 0;
  if (int error = active_->CountCall(file, RawCall::kRead)) return error;
  auto it = active_->open_.find(file.handle);
  if (it == active_->open_.end()) return System().read(file, buffer, count, done);
  Open& open = it->second;
  done = 0;
  // The piece limit applies before the total. With readPiece 4 and readAfter 10, requests for 8
  // bytes that the system fills give 4, 4 and 2, and the next returns readError.
  if (open.fault.readPiece > 0) count = std::min(count, open.fault.readPiece);
  if (open.fault.readAfter >= 0) {
    long long left = open.fault.readAfter - open.read;
    if (left <= 0 && open.fault.signal != 0) std::raise(open.fault.signal);
    if (left <= 0) return open.fault.readError;
    count = std::min<size_t>(count, left);
  }
  int result = System().read(file, buffer, count, done);
  // Adds what the system delivered, not what was asked, so a short read does not use up the
  // allowance too early.
  open.read += done;
  return result;
}

int FaultyFiles::Write(RawFile& file, const void* data, size_t count, size_t& done) {
  std::lock_guard lock(active_->mutex_);
  done = 0;
  if (int error = active_->CountCall(file, RawCall::kWrite)) return error;
  auto it = active_->open_.find(file.handle);
  if (it == active_->open_.end()) return System().write(file, data, count, done);
  Open& open = it->second;
  done = 0;
  if (open.fault.writeAfter >= 0) {
    // The write that crosses the limit is cut short, not refused. With writeAfter 10 and two
    // writes of 8, the second passes on 2 bytes and returns the system's result; the error comes
    // with the call after it.
    long long left = open.fault.writeAfter - open.written;
    if (left <= 0 && open.fault.signal != 0) std::raise(open.fault.signal);
    if (left <= 0) return open.fault.writeError;
    count = std::min<size_t>(count, left);
  }
  int result = System().write(file, data, count, done);
  open.written += done;
  return result;
}

int FaultyFiles::Size(RawFile& file, uint64_t& bytes) {
  {
    // The lock covers just the counting; the system's call uses nothing of this object and runs
    // without it.
    std::lock_guard lock(active_->mutex_);
    if (int error = active_->CountCall(file, RawCall::kSize)) return error;
  }
  return System().size(file, bytes);
}

int FaultyFiles::Truncate(RawFile& file, uint64_t bytes) {
  std::lock_guard lock(active_->mutex_);
  if (int error = active_->CountCall(file, RawCall::kTruncate)) return error;
  auto it = active_->open_.find(file.handle);
  if (it != active_->open_.end() && it->second.fault.truncateError != 0)
    return it->second.fault.truncateError;
  return System().truncate(file, bytes);
}

int FaultyFiles::Reserve(RawFile& file, uint64_t offset, uint64_t bytes) {
  std::lock_guard lock(active_->mutex_);
  // Counted before either failure is decided, so refused reservations are included.
  ++active_->reserves;
  if (int error = active_->CountCall(file, RawCall::kReserve)) return error;
  auto it = active_->open_.find(file.handle);
  if (it != active_->open_.end() && it->second.fault.reserveError != 0)
    return it->second.fault.reserveError;
  return System().reserve(file, offset, bytes);
}

RawFileSystem FaultyFiles::FileSystem(RawFile& file) {
  // There is no RawCall kind for this query, so it is neither counted nor failed; a set fileSystem
  // answers without asking the system.
  return active_->fileSystem ? *active_->fileSystem : System().fileSystem(file);
}

int FaultyFiles::ReadAt(RawFile& file, uint64_t offset, void* buffer, size_t count, size_t& done) {
  {
    std::lock_guard lock(active_->mutex_);
    done = 0;
    if (int error = active_->CountCall(file, RawCall::kReadAt)) return error;
  }
  return System().readAt(file, offset, buffer, count, done);
}

int FaultyFiles::Close(RawFile& file) {
  std::lock_guard lock(active_->mutex_);
  if (int error = active_->CountCall(file, RawCall::kClose)) {
    // Both notes go before the system closes the file: once it is closed, its handle may be given
    // to another file, which must not inherit them.
    active_->countedOpen_.erase(file.handle);
    active_->open_.erase(file.handle);
    (void)System().close(file);
    return error;
  }
  active_->countedOpen_.erase(file.handle);
  auto it = active_->open_.find(file.handle);
  // Copied out before the entry is erased, which ends the iterator's use. The file is then really
  // closed, and the injected error takes precedence over the system's result.
  int injected = it == active_->open_.end() ? 0 : it->second.fault.closeError;
  if (it != active_->open_.end()) active_->open_.erase(it);
  int result = System().close(file);
  return injected != 0 ? injected : result;
}

int FaultyFiles::Sync(RawFile& file) {
  {
    std::lock_guard lock(active_->mutex_);
    if (int error = active_->CountCall(file, RawCall::kSync)) return error;
  }
  return System().sync(file);
}

int FaultyFiles::Resolve(const std::string& name, RawSaveTarget& target) {
  {
    std::lock_guard lock(active_->mutex_);
    if (int error = active_->CountNamedCall(name, RawCall::kResolve)) return error;
  }
  return System().resolve(name, target);
}

int FaultyFiles::Replace(const std::string& work, const RawSaveTarget& target) {
  {
    std::lock_guard lock(active_->mutex_);
    if (int error = active_->CountNamedCall(work, RawCall::kReplace)) return error;
  }
  return System().replace(work, target);
}

int FaultyFiles::Remove(const std::string& path) {
  {
    std::lock_guard lock(active_->mutex_);
    if (int error = active_->CountNamedCall(path, RawCall::kRemove)) return error;
  }
  return System().remove(path);
}

// Answers yes or no instead of an error code, so a query fails on its nth call even if FailNthCall
// was given error 0. The lock is released on return, before the caller turns to the system.
bool FaultyFiles::QueryFails(const std::string& path, RawCall call) {
  std::lock_guard lock(active_->mutex_);
  Counted& counted = active_->counted_;
  return call == counted.call && counted.which && counted.which(path) &&
         ++counted.calls == counted.nth;
}

bool FaultyFiles::FindOrdinary(const std::string& pattern) {
  // A failed query short-circuits to false, and the system is not asked.
  return !QueryFails(pattern, RawCall::kFindOrdinary) && System().findOrdinary(pattern);
}

bool FaultyFiles::IsOrdinary(const std::string& path) {
  return !QueryFails(path, RawCall::kIsOrdinary) && System().isOrdinary(path);
}

RawEntryKind FaultyFiles::Kind(const std::string& path) {
  return QueryFails(path, RawCall::kKind) ? RawEntryKind::kNone : System().kind(path);
}

RawIdentity FaultyFiles::Identity(const std::string& path) {
  return QueryFails(path, RawCall::kIdentity) ? RawIdentity{} : System().identity(path);
}

RawIdentity FaultyFiles::IdentityOfOpen(const RawFile& file) {
  {
    std::lock_guard lock(active_->mutex_);
    Counted& counted = active_->counted_;
    // Goes by the mark OpenFile left on the handle, as no path is at hand here.
    if (counted.call == RawCall::kIdentityOfOpen && active_->countedOpen_.count(file.handle) != 0 &&
        ++counted.calls == counted.nth)
      return {};
  }
  return System().identityOfOpen(file);
}

RawIdentity FaultyFiles::IdentityOfStream(intptr_t stream) {
  {
    std::lock_guard lock(active_->mutex_);
    Counted& counted = active_->counted_;
    // `which` is not called, only tested for being set, which shows that a count was asked for.
    if (counted.call == RawCall::kIdentityOfStream && counted.which &&
        ++counted.calls == counted.nth)
      return {};
  }
  return System().identityOfStream(stream);
}
