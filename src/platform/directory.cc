/*
 * Answers questions about files through the table rawFileCalls points to at the time of each call,
 * while creating and erasing go through RawOpen, RawClose and RawRemove. It keeps no state of its
 * own between calls.
 */
#include "platform/directory.h"

int CreateEmptyFile(const std::string& path, bool& created) {
  RawFile file;
  int result = RawOpen(path, RawOpenMode::kCreateNew, file);
  created = result == 0;
  // A nonzero result with created true means the close failed, so the caller still has a file to
  // erase.
  return created ? RawClose(file) : result;
}

int EraseFile(const std::string& path) {
  return RawRemove(path);
}

bool FindOrdinaryFile(const std::string& pattern) {
  return rawFileCalls->findOrdinary(pattern);
}

bool IsOrdinaryFile(const std::string& path) {
  return rawFileCalls->isOrdinary(path);
}

EntryKind KindOfEntry(const std::string& path) {
  return rawFileCalls->kind(path);
}

FileIdentity IdentityOf(const std::string& path) {
  return rawFileCalls->identity(path);
}

FileIdentity IdentityOfOpen(const RawFile& file) {
  // An open file is the same file all its life: what its open learnt stands.
  if (file.atOpen.exists) return file.atOpen;
  return rawFileCalls->identityOfOpen(file);
}

FileIdentity IdentityOfConsoleStream(ConsoleHandle stream) {
  return rawFileCalls->identityOfStream(stream);
}
