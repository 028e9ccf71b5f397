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
  static const RawFileCalls calls{OpenFile, Read, Write, Size, Truncate, ReadAt, Close, Reserve};
  active_ = this;
  UseRawFileCalls(&calls);
}

FaultyFiles::~FaultyFiles() {
  UseRawFileCalls(nullptr);
  active_ = nullptr;
}

void FaultyFiles::Fail(const std::string& path, const FileFault& fault) {
  FailWhere([path](const std::string& name) { return name == path; }, fault);
}

void FaultyFiles::FailWhere(std::function<bool(const std::string&)> which, const FileFault& fault) {
  rules_.push_back({std::move(which), fault});
}

int FaultyFiles::OpenFile(const std::string& path, RawOpenMode mode, RawFile& file) {
  std::lock_guard lock(active_->mutex_);
  int result = System().open(path, mode, file);
  if (result != 0) return result;
  for (const Rule& rule : active_->rules_) {
    if (!rule.which(path)) continue;
    active_->open_[file.handle] = Open{rule.fault};
    ++active_->faultedOpens;
    break;
  }
  return 0;
}

int FaultyFiles::Read(RawFile& file, void* buffer, size_t count, size_t& done) {
  std::lock_guard lock(active_->mutex_);
  auto it = active_->open_.find(file.handle);
  if (it == active_->open_.end()) return System().read(file, buffer, count, done);
  Open& open = it->second;
  done = 0;
  if (open.fault.readPiece > 0) count = std::min(count, open.fault.readPiece);
  if (open.fault.readAfter >= 0) {
    long long left = open.fault.readAfter - open.read;
    if (left <= 0 && open.fault.signal != 0) std::raise(open.fault.signal);
    if (left <= 0) return open.fault.readError;
    count = std::min<size_t>(count, left);
  }
  int result = System().read(file, buffer, count, done);
  open.read += done;
  return result;
}

int FaultyFiles::Write(RawFile& file, const void* data, size_t count, size_t& done) {
  std::lock_guard lock(active_->mutex_);
  auto it = active_->open_.find(file.handle);
  if (it == active_->open_.end()) return System().write(file, data, count, done);
  Open& open = it->second;
  done = 0;
  if (open.fault.writeAfter >= 0) {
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
  return System().size(file, bytes);
}

int FaultyFiles::Truncate(RawFile& file, uint64_t bytes) {
  std::lock_guard lock(active_->mutex_);
  auto it = active_->open_.find(file.handle);
  if (it != active_->open_.end() && it->second.fault.truncateError != 0)
    return it->second.fault.truncateError;
  return System().truncate(file, bytes);
}

int FaultyFiles::Reserve(RawFile& file, uint64_t offset, uint64_t bytes) {
  std::lock_guard lock(active_->mutex_);
  ++active_->reserves;
  auto it = active_->open_.find(file.handle);
  if (it != active_->open_.end() && it->second.fault.reserveError != 0)
    return it->second.fault.reserveError;
  return System().reserve(file, offset, bytes);
}

int FaultyFiles::ReadAt(RawFile& file, uint64_t offset, void* buffer, size_t count, size_t& done) {
  return System().readAt(file, offset, buffer, count, done);
}

int FaultyFiles::Close(RawFile& file) {
  std::lock_guard lock(active_->mutex_);
  auto it = active_->open_.find(file.handle);
  int injected = it == active_->open_.end() ? 0 : it->second.fault.closeError;
  if (it != active_->open_.end()) active_->open_.erase(it);
  int result = System().close(file);
  return injected != 0 ? injected : result;
}
