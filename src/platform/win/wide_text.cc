#include "platform/characters.h"
#include "platform/win/windows_system.h"

namespace {

// Appends `bytes`, read in the code page `page`, to `wide`.
void AppendConverted(std::wstring& wide, UINT page, std::string_view bytes) {
  if (bytes.empty()) return;
  int size = MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  size_t at = wide.size();
  wide.resize(at + size);
  MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data() + at,
                      size);
}

// True when a valid UTF-8 character begins at `at`.
bool Utf8CharacterAt(std::string_view text, size_t at) {
  return static_cast<unsigned char>(text[at]) < 0x80 || CharacterLength(text, at) > 1;
}

}  // namespace

// Run by run: a name typed in the ANSI code page may stand behind a folder
// given in UTF-8 (the parameter's, or one typed before), and each part is
// read as it was written. A double-byte character of the code page keeps its
// second byte in its run, whatever that byte is.
std::wstring WideText(std::string_view text) {
  std::wstring wide;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && Utf8CharacterAt(text, end)) end += CharacterLength(text, end);
    AppendConverted(wide, CP_UTF8, text.substr(at, end - at));
    at = end;
    while (end < text.size() && !Utf8CharacterAt(text, end))
      end += IsDBCSLeadByte(static_cast<BYTE>(text[end])) && end + 1 < text.size() ? 2 : 1;
    AppendConverted(wide, CP_ACP, text.substr(at, end - at));
    at = end;
  }
  return wide;
}

std::wstring WidePath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return {};
  std::wstring wide = WideText(path);
  // A path of the long form, or of a device, is the system's already.
  if (wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\")) return wide;
  // The ordinary form takes a path, and the full path made of it, of fewer
  // than MAX_PATH characters; a longer one is given in the long form, made
  // of the full path as the system itself would make it (separators, "."
  // and "..").
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0 || (wide.size() < MAX_PATH && size - 1 < MAX_PATH)) return wide;
  std::wstring full(size, L'\0');
  DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return wide;
  full.resize(length);
  // A share's path \\server\share\... is \\?\UNC\server\share\... in the long form.
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string Utf8Text(std::wstring_view text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string narrow(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                      nullptr, nullptr);
  return narrow;
}
