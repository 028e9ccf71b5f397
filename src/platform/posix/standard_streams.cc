#include "platform/standard_streams.h"

#include <errno.h>
#include <fcntl.h>

#include "platform/console.h"

int OpenStandardStream(StandardStream stream, RawFile& file) {
  file = RawFile{};
  int fd = fcntl(stream == StandardStream::kInput ? 0 : 1, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return errno;
  file.handle = fd;
  // Every write goes where the stream's own would: to the end of a file the
  // shell opened with ">>", and nothing is reserved or cut past it.
  file.appending = true;
  return 0;
}

FileIdentity IdentityOfStandardInput() {
  return IdentityOfConsoleStream(0);
}

bool IsReaderGoneError(int code) {
  return code == EPIPE;
}
