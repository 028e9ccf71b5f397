/*
 * Gives the program a handle of its own to standard input or output, identifies what standard
 * input is connected to, and tells which error codes mean that a pipe's other end is gone.
 */
#include "platform/standard_streams.h"

#include "platform/console.h"
#include "platform/win/windows_system.h"

int OpenStandardStream(StandardStream stream, RawFile& file) {
  file = RawFile{};
  HANDLE handle =
      GetStdHandle(stream == StandardStream::kInput ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  HANDLE own = nullptr;
  // The duplicate keeps the original's access and is not inherited by child processes; closing it
  // leaves the process's standard handle open.
  if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &own, 0, FALSE,
                       DUPLICATE_SAME_ACCESS))
    return static_cast<int>(GetLastError());
  file.handle = reinterpret_cast<intptr_t>(own);
  // Nothing is reserved or cut past what is written.
  file.appending = true;
  return 0;
}

FileIdentity IdentityOfStandardInput() {
  return IdentityOfConsoleStream(reinterpret_cast<ConsoleHandle>(GetStdHandle(STD_INPUT_HANDLE)));
}

bool IsReaderGoneError(int code) {
  return code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA;
}
