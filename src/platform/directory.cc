#include "platform/directory.h"

int CreateEmptyFile(const std::string& path, bool& created) {
  RawFile file;
  int result = RawOpen(path, RawOpenMode::kCreateNew, file);
  created = result == 0;
  return created ? RawClose(file) : result;
}

int EraseFile(const std::string& path) {
  return RawRemove(path);
}
