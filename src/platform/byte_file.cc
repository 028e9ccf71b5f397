#include "platform/byte_file.h"

#include "platform/file_names.h"
#include "platform/interruption.h"

int OpenByteFile(ByteFile& file, const std::string& path) {
  // Never waits on a FIFO, and reads nothing but a regular file.
  return RawOpen(path, RawOpenMode::kRead, file.file);
}

long long ByteFileSize(ByteFile& file) {
  uint64_t bytes = 0;
  if (RawSize(file.file, bytes) != 0) return -1;
  return static_cast<long long>(bytes);
}

size_t ReadBytes(ByteFile& file, void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    size_t n = 0;
    if (RawRead(file.file, static_cast<char*>(buffer) + done, count - done, n) != 0 || n == 0)
      break;
    done += n;
  }
  return done;
}

void CloseByteFile(ByteFile& file) {
  if (IsOpen(file.file)) (void)RawClose(file.file);  // only read: a failed close loses nothing
}

int ReplaceFileContent(const std::string& name, std::string_view bytes) {
  // A link is written through: the file it leads to gets the new content.
  RawSaveTarget target;
  if (int error = RawResolve(name, target)) return error;
  const std::string& path = target.path;
  // The new file is hidden beside the old one: a rename within one directory
  // never copies, and it replaces the old name in one step.
  size_t base = path.size();
  while (base > 0 && !IsDirectorySeparator(path[base - 1])) --base;
  const std::string work =
      path.substr(0, base) + "." + path.substr(base) + "." + std::to_string(ProcessNumber()) + "-";
  std::string temp;
  RawFile file;
  int error = EntryExistsError();
  // An interruption removes the work file, from before it is made until it
  // has been renamed or removed here.
  InterruptionMark removal;
  for (int attempt = 0; error == EntryExistsError() && attempt < 100; ++attempt) {
    temp = work + std::to_string(attempt);
    removal = MarkForRemoval(temp);
    error = RawOpen(temp, RawOpenMode::kCreateWork, file);
  }
  if (error != 0) return error;
  size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    size_t n = 0;
    error = RawWrite(file, bytes.data() + done, bytes.size() - done, n);
    done += n;
  }
  // The bytes reach the disk before the name does, so a crash cannot leave
  // the name on an empty file.
  if (error == 0) error = RawSync(file);
  int closed = RawClose(file);
  if (error == 0) error = closed;
  if (error == 0) error = RawReplace(temp, target);
  if (error != 0) (void)RawRemove(temp);
  return error;
}
