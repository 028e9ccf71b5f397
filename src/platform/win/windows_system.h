// What the Windows platform files share: the system's header, included only
// in these files (its macros would break ordinary code), and the conversions
// between the program's text, UTF-8, and the system's UTF-16.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <string_view>

// `text` as UTF-16: its UTF-8 characters as such, and each run of bytes that
// are none read in the system's ANSI code page (a name saved by an older
// editor), so that every name names the file it spells.
std::wstring WideText(std::string_view text);
// A path for the system's calls, whole, of any length: one that has, or
// whose full path has, MAX_PATH characters or more is given in the long form
// ("\\?\" and the full path), which the ordinary form would refuse. The system reads a path
// only up to its first NUL, which would name another file than the one
// shown, so a path that holds one is given as the empty path, which names no
// file.
std::wstring WidePath(std::string_view path);
// `text` as UTF-8.
std::string Utf8Text(std::wstring_view text);
