// The harness on Windows: the program runs as a child process with its
// standard handles on a file and a pipe, as a Windows parent starts it.
#include "e2e/harness.h"

#include <stdexcept>

#include "e2e/win/windows_harness.h"

namespace {

std::wstring Wide(const std::string& text) {
  // Zero length makes MultiByteToWideChar fail, so empty text is answered here. The first call
  // below only counts the wide characters; the second fills a string of just that size. As the
  // length is passed explicitly, no terminator is counted.
  if (text.empty()) return {};
  int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// `argument` quoted by the rules the program's command-line split reverses:
// quotes around it when it holds a blank, a tab or a quote; a quote inside
// and the backslashes before it escaped.
std::wstring Quoted(const std::wstring& argument) {
  // An empty argument goes on to be quoted as "", since bare it would vanish from the command
  // line. Backslashes in an argument without blanks or quotes stay as they are.
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character shows what they mean. Before a quote they
    // are doubled and one more escapes the quote: one backslash and a quote become three
    // backslashes and a quote. Before another character they are copied unchanged.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // Trailing backslashes stand before the closing quote, so they are doubled; otherwise the last
  // would escape that quote.
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

}  // namespace

// Peeks before each read, because ReadFile on an empty pipe would block for as long as another
// process holds the write end. The process is looked at only when nothing is waiting, and the wait
// of 5 ms on it doubles as the pause between peeks.
std::string ReadOutputUntilExit(HANDLE pipe, HANDLE process) {
  std::string output;
  char chunk[4096];
  for (bool ended = false;;) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) break;  // closed
    if (waiting > 0) {
      DWORD got = 0;
      if (!ReadFile(pipe, chunk, std::min<DWORD>(waiting, sizeof chunk), &got, nullptr)) break;
      output.append(chunk, got);
      continue;
    }
    if (ended) break;
    // Looked at once more after the end, for what was written just before it.
    ended = WaitForSingleObject(process, 5) == WAIT_OBJECT_0;
  }
  return output;
}

std::string ParvexBinary() {
  // parvex.exe is built beside the test program.
  wchar_t self[MAX_PATH];
  DWORD size = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, size);
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, which leaves the bare
  // file name.
  path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"parvex.exe";
  int bytes = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr,
                                  0, nullptr, nullptr);
  std::string narrow(bytes, '\0');
  WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), narrow.data(), bytes,
                      nullptr, nullptr);
  return narrow;
}

// Starts the program in `dir`, gathers its output until it ends, then takes its exit code. The
// typed input is a file in a separate temporary directory, so it doesn't appear among the files in
// `dir`.
RunResult RunParvex(const TempDir& dir, const std::vector<std::string>& args,
                    const std::string& typed, const RunOptions& options) {
  if (options.fileSizeLimit >= 0) throw std::runtime_error("no file size limit on Windows");
  TempDir io;
  io.Write("in", typed);
  // TRUE makes the handles created with this inheritable, which the child needs to use them as its
  // standard handles.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE in = CreateFileW(Wide(io.Path("in")).c_str(), GENERIC_READ, FILE_SHARE_READ, &inherited,
                          OPEN_EXISTING, 0, nullptr);
  HANDLE readEnd, writeEnd;
  if (in == INVALID_HANDLE_VALUE || !CreatePipe(&readEnd, &writeEnd, &inherited, 0))
    throw std::runtime_error("no input file or pipe");
  // CreatePipe made both ends inheritable; the child is to get only the write end.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  // Closed before the child starts, so its very first write already finds no reader. The null
  // handle makes the reading below be skipped.
  if (options.closedOutput) {
    CloseHandle(readEnd);
    readEnd = nullptr;
  }

  const std::wstring binary = Wide(ParvexBinary());
  // The program's own path comes first, as the child takes its first word for its name.
  // CreateProcessW may write into this buffer, so it is a modifiable string.
  std::wstring commandLine = Quoted(binary);
  for (const std::string& a : args) commandLine += L" " + Quoted(Wide(a));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  // Both streams share one pipe, which keeps output and error text in the order written.
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(binary.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                      nullptr, Wide(dir.path).c_str(), &startup, &process))
    throw std::runtime_error("cannot start " + ParvexBinary());
  CloseHandle(in);
  // While this copy stayed open, the pipe could not report itself closed to the reading loop.
  CloseHandle(writeEnd);

  RunResult result;
  if (readEnd != nullptr) {
    result.bytes = ReadOutputUntilExit(readEnd, process.hProcess);
    CloseHandle(readEnd);
  }
  // Needed even after reading: the loop is skipped for closed output and also stops when the pipe
  // breaks. Before the end GetExitCodeProcess would give STILL_ACTIVE instead of the exit code.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  // Codes with the top bit set, such as 0xC0000005 for an access violation, come out negative.
  result.status = static_cast<int>(code);
  result.output = WithoutCarriageReturns(result.bytes);
  return result;
}

// Adds the hidden flag to the attributes already there, so the others are kept. Gives false when
// the file's attributes can't be read or set.
bool MakeHidden(const std::string& path) {
  const std::wstring wide = Wide(path);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         SetFileAttributesW(wide.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
}

// Without security attributes neither handle is inherited by child processes. They are kept as
// integers and cast back at each use.
OutputPipe::OutputPipe() {
  HANDLE read, write;
  if (!CreatePipe(&read, &write, nullptr, 0)) throw std::runtime_error("pipe failed");
  readEnd = reinterpret_cast<intptr_t>(read);
  writeEnd = reinterpret_cast<intptr_t>(write);
}

OutputPipe::~OutputPipe() {
  CloseHandle(reinterpret_cast<HANDLE>(readEnd));
  CloseHandle(reinterpret_cast<HANDLE>(writeEnd));
}

// Takes what is waiting now and returns, with empty text if there is nothing; peeking first keeps
// ReadFile from blocking.
std::string OutputPipe::ReadAvailable() {
  std::string text;
  HANDLE read = reinterpret_cast<HANDLE>(readEnd);
  DWORD waiting = 0;
  char buffer[4096];
  while (PeekNamedPipe(read, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
    DWORD got = 0;
    if (!ReadFile(read, buffer, std::min<DWORD>(waiting, sizeof buffer), &got, nullptr)) break;
    text.append(buffer, got);
  }
  return text;
}
