// The harness's Windows parts.
#include "support/harness.h"

#include <cstring>
#include <stdexcept>

#include "platform/win/windows_system.h"

namespace {

// A program built beside the test program.
std::string BesideTests(const wchar_t* name) {
  // The running test program's own path gives the directory, so the result does not depend on the
  // working directory.
  wchar_t self[MAX_PATH];
  DWORD size = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, size);
  // Everything up to and including the last separator is kept, so "C:\out\tests.exe" gives
  // "C:\out\" plus `name`. With no separator, `npos + 1` is 0 and the name stands alone.
  path = path.substr(0, path.find_last_of(L"\\/") + 1) + name;
  // The first call only measures. The length is passed explicitly, so no terminating NUL is
  // counted or written.
  int bytes = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr,
                                  0, nullptr, nullptr);
  std::string narrow(bytes, '\0');
  WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), narrow.data(), bytes,
                      nullptr, nullptr);
  return narrow;
}

}  // namespace

std::string ParvexBinary() {
  return BesideTests(L"parvex_test_build.exe");
}

std::string ShippedParvexBinary() {
  return BesideTests(L"parvex.exe");
}

// Ties the whole process to one processor until the destructor runs.
OneProcessor::OneProcessor() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0)
    throw std::runtime_error("no affinity mask");
  // The old mask is saved before it is changed, as the destructor can restore it from nowhere
  // else.
  saved_.assign(reinterpret_cast<const char*>(&process), sizeof process);
  // `~process + 1` is the two's complement, so the AND leaves only the lowest set bit: 1100
  // becomes 0100. A processor already allowed is thus chosen.
  if (!SetProcessAffinityMask(GetCurrentProcess(), process & (~process + 1)))
    throw std::runtime_error("affinity not set");
}

OneProcessor::~OneProcessor() {
  DWORD_PTR process = 0;
  std::memcpy(&process, saved_.data(), sizeof process);
  SetProcessAffinityMask(GetCurrentProcess(), process);
}

// The attributes are read first because setting them replaces the whole set; a read-only file
// stays read-only.
bool MakeHidden(const std::string& path) {
  const std::wstring wide = WideText(path);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         SetFileAttributesW(wide.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
}

// The space the file takes on disk, which can differ from its length, or -1 when it can't be
// opened or queried.
long long AllocatedBytes(const std::string& path) {
  HANDLE file = CreateFileW(WideText(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  FILE_STANDARD_INFO info{};
  const bool known = GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info);
  CloseHandle(file);
  return known ? static_cast<long long>(info.AllocationSize.QuadPart) : -1;
}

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

// Peeks before each read, since `ReadFile` on an empty pipe would block while the write end, held
// by this same object, is open. With 5000 bytes waiting it reads 4096, then 904.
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
