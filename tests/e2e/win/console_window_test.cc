// What only Windows has: the console window's geometry, its clearing and its
// Ctrl-Z line, the message box on the desktop, the file attributes, and the
// version resource of parvex.exe. The
// window tests need a desktop (under wine, a display such as Xvfb gives);
// without one they are skipped, and the console presentation of the message
// window is what the other tests see.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "console/file_checks.h"
#include "driver/version.h"
#include "platform/win/windows_system.h"
#include "runner/process.h"
#include "settings/settings_file.h"
#include "support/harness.h"
#include "support/terminal.h"

namespace {

// The first line at or after `from` that holds `text`, or the number of lines.
size_t LineHolding(const std::vector<std::string>& lines, const std::string& text,
                   size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  return lines.size();
}

TEST(ConsoleWindowOnDesktop, GeometryIsSetAtStart) {
  TempDir dir;
  Terminal terminal(dir.path);
  if (!terminal.Started()) GTEST_SKIP() << terminal.Reason();
  ASSERT_TRUE(terminal.WaitFor("Change item number? >"));
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(out, &info));
  CloseHandle(out);
  EXPECT_EQ(info.dwSize.X, 100);
  EXPECT_EQ(info.dwSize.Y, 100);
  // The window lies within the buffer.
  EXPECT_LE(info.srWindow.Right, 99);
  EXPECT_LE(info.srWindow.Bottom, 99);
  HWND window = GetConsoleWindow();
  ASSERT_NE(window, nullptr);
  RECT placed;
  ASSERT_TRUE(GetWindowRect(window, &placed));
  EXPECT_EQ(placed.left, 0);
  EXPECT_EQ(placed.top, 0);
  // The console fits its window to whole character cells.
  EXPECT_NEAR(placed.right - placed.left, 639, 16);
  EXPECT_NEAR(placed.bottom - placed.top, 415, 16);
  terminal.Type("0");
  terminal.Enter();
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

// The console window's geometry: the buffer, the window in cells and in pixels.
struct Geometry {
  COORD buffer{};
  SMALL_RECT cells{};
  RECT placed{};
  COORD cursor{};
};

Geometry GeometryNow() {
  Geometry g;
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(out, &info)) {
    g.buffer = info.dwSize;
    g.cells = info.srWindow;
    g.cursor = info.dwCursorPosition;
  }
  CloseHandle(out);
  if (HWND window = GetConsoleWindow()) GetWindowRect(window, &g.placed);
  return g;
}

// A console window of the test process's own, as a user may have set it up:
// a buffer of `columns` x `lines`, a window of `windowColumns` x `windowLines`
// cells, moved off the screen's corner. False when there is none to be had.
bool UsersConsole(SHORT columns, SHORT lines, SHORT windowColumns, SHORT windowLines) {
  FreeConsole();
  if (!AllocConsole()) return false;
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  // The window fits the buffer at each step: shrunk, the buffer set, then sized.
  SMALL_RECT corner{0, 0, 9, 4};
  SMALL_RECT window{0, 0, static_cast<SHORT>(windowColumns - 1),
                    static_cast<SHORT>(windowLines - 1)};
  bool ok = SetConsoleWindowInfo(out, TRUE, &corner) &&
            SetConsoleScreenBufferSize(out, COORD{columns, lines}) &&
            SetConsoleWindowInfo(out, TRUE, &window);
  CloseHandle(out);
  RECT placed;
  HWND console = GetConsoleWindow();
  return ok && console != nullptr && GetWindowRect(console, &placed) &&
         MoveWindow(console, 40, 30, placed.right - placed.left, placed.bottom - placed.top, TRUE);
}

// Keeps the test process alive through the Ctrl-C it sends to its console.
BOOL WINAPI IgnoreCtrlC(DWORD event) {
  return event == CTRL_C_EVENT;
}

TEST(ConsoleWindowOnDesktop, TheUsersGeometryIsPutBackAtEveryEnd) {
  const char* kItem = "Change item number? >";
  ASSERT_TRUE(SetConsoleCtrlHandler(IgnoreCtrlC, TRUE));
  struct Case {
    const char* end;
    std::vector<std::string> args;
    std::vector<std::string> earlier;  // lines typed at the first item prompt and after
    const char* prompt;                // the last prompt, as the screen shows it,
    int seen;                          // seen this often,
    const char* typed;                 // answered by this and Enter; none: Ctrl-C
    int status;
    SHORT columns, lines;  // the user's buffer, seen through a window of 80 x 25
  };
  const Case cases[] = {
      {"the quit command", {}, {}, kItem, 1, "0", 0, 120, 300},
      {"the end of a run", {"d\\games.pgn"}, {""}, " Done. Press Enter...", 1, "", 0, 120, 300},
      {"a terminating error", {"a.pgn", "b.pgn"}, {}, "Press Enter to Halt...", 1, "", 1, 120, 300},
      {"the end of input", {}, {}, kItem, 1, "\x1a", 1, 120, 300},
      // No destination is open: nothing is written after the prompt.
      {"Ctrl-C", {}, {}, kItem, 1, nullptr, static_cast<int>(STATUS_CONTROL_C_EXIT), 120, 300},
      // A buffer narrower and shorter than the program's, the cursor below its
      // last line: the text is cut at the right, and moved up so that the
      // last lines stay.
      {"the quit command, a small buffer", {}, {"x"}, kItem, 2, "0", 0, 80, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    TempDir dir;
    ASSERT_TRUE(MakeDirectory(dir.Path("d")));
    dir.Write("d/games.pgn", "[Event \"x\"]\r\n\r\n1. e4 e5 1-0\r\n");
    if (!HaveDesktop()) GTEST_SKIP() << "no desktop, so no console window";
    ASSERT_TRUE(UsersConsole(c.columns, c.lines, 80, 25));
    const Geometry before = GeometryNow();
    Terminal terminal(dir.path, c.args, true);
    ASSERT_TRUE(terminal.Started()) << terminal.Reason();
    ASSERT_TRUE(terminal.WaitFor(c.args.size() == 2 ? c.prompt : kItem));
    const Geometry during = GeometryNow();
    EXPECT_EQ(during.buffer.X, 100);
    EXPECT_EQ(during.buffer.Y, 100);
    EXPECT_EQ(during.placed.left, 0);
    for (const std::string& line : c.earlier) {
      terminal.Type(line);
      terminal.Enter();
    }
    ASSERT_TRUE(terminal.WaitFor(c.prompt, c.seen)) << terminal.Screen();
    if (c.typed != nullptr) {
      terminal.Type(c.typed);
      terminal.Enter();
    } else {
      // To every process of the console: the test's own handler keeps it.
      ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    }
    const int status = terminal.WaitForExit();
    EXPECT_EQ(status, c.status) << terminal.Screen();

    const Geometry after = GeometryNow();
    EXPECT_EQ(after.buffer.X, before.buffer.X);
    EXPECT_EQ(after.buffer.Y, before.buffer.Y);
    EXPECT_EQ(after.cells.Right - after.cells.Left, before.cells.Right - before.cells.Left);
    EXPECT_EQ(after.cells.Bottom - after.cells.Top, before.cells.Bottom - before.cells.Top);
    EXPECT_LE(after.cells.Top, after.cursor.Y);
    EXPECT_GE(after.cells.Bottom, after.cursor.Y) << "the cursor's line is in view";
    EXPECT_EQ(after.placed.left, before.placed.left);
    EXPECT_EQ(after.placed.top, before.placed.top);
    // The console fits its window's pixels to whole cells, by its own rounding.
    EXPECT_NEAR(after.placed.right, before.placed.right, 16);
    EXPECT_NEAR(after.placed.bottom, before.placed.bottom, 16);
    // The last prompt and its answer stand right above the cursor (on its
    // line after Ctrl-C).
    std::vector<std::string> lines = terminal.Lines();
    const size_t promptLine = after.cursor.Y - (c.typed != nullptr ? 1 : 0);
    ASSERT_GT(lines.size(), promptLine) << terminal.Screen();
    EXPECT_NE(lines[promptLine].find(c.prompt), std::string::npos) << terminal.Screen();
  }
  SetConsoleCtrlHandler(IgnoreCtrlC, FALSE);
}

TEST(ConsoleWindowOnDesktop, TheHelpStartsOnAClearedWindow) {
  TempDir dir;
  Terminal terminal(dir.path);
  if (!terminal.Started()) GTEST_SKIP() << terminal.Reason();
  ASSERT_TRUE(terminal.WaitFor("Change item number? >"));
  ASSERT_NE(LineHolding(terminal.Lines(), "Version 3.5"), terminal.Lines().size());
  terminal.Type("h");
  terminal.Enter();
  ASSERT_TRUE(terminal.WaitFor("Press Enter to continue..."));
  std::vector<std::string> lines = terminal.Lines();
  // The banner and the settings are gone; the help begins at the top, after one empty line.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " Parvex provides three Actions:");
  EXPECT_EQ(LineHolding(lines, "Version 3.5"), lines.size());
  terminal.Enter();
  ASSERT_TRUE(terminal.WaitFor("Press Enter to continue...", 2));
  terminal.Enter();
  ASSERT_TRUE(terminal.WaitFor("Change item number? >"));
  terminal.Type("0");
  terminal.Enter();
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

TEST(ConsoleWindowOnDesktop, ALineBeginningWithCtrlZEndsTheInput) {
  TempDir dir;
  Terminal terminal(dir.path);
  if (!terminal.Started()) GTEST_SKIP() << terminal.Reason();
  ASSERT_TRUE(terminal.WaitFor("Change item number? >"));
  // Typed lines end with carriage return and line feed; the first is read as typed.
  terminal.Type("3 3");
  terminal.Enter();
  ASSERT_TRUE(terminal.WaitFor("Output option  3 : Append (no warning)"));
  terminal.Type("\x1a");
  terminal.Enter();
  EXPECT_EQ(terminal.WaitForExit(), 1) << terminal.Screen();
  EXPECT_FALSE(dir.Exists("Parvex.INI")) << "the settings are not saved";
}

TEST(MessageWindowOnDesktop, ShowsTheWholeMessageAndEndsWith999) {
  if (!HaveDesktop()) GTEST_SKIP() << "no desktop to show a message box on";
  TempDir dir;
  // Two parameters, and anything typed at the halt prompt: the message window.
  ProgramRequest request;
  request.binary = ParvexBinary();
  request.directory = dir.path;
  request.args = {"a.pgn", "b.pgn"};
  request.input = " \n";
  request.mergeErrors = true;
  request.timeLimit = 60;
  ProgramRun run;
  std::thread program([&] { run = RunProgram(request); });

  HWND box = nullptr;
  for (int attempt = 0; attempt < 200 && box == nullptr; ++attempt) {
    box = FindWindowW(nullptr, L"Parvex");
    if (box == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::string shown;
  if (box != nullptr) {
    // The message stands in the box's text item.
    wchar_t text[512] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    for (const wchar_t* c = text; *c; ++c) shown += static_cast<char>(*c);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  program.join();

  ASSERT_NE(box, nullptr) << "no message box appeared";
  EXPECT_EQ(shown, " program was given more than one input parameter");
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, 999) << "a Windows parent sees the exit code whole";
  // The console shows the terminating error, and nothing of the console presentation.
  EXPECT_EQ(run.output,
            "\r\nTerminating Error:  program was given more than one input parameter\r\n"
            "Press Enter to Halt...");
}

TEST(WindowsFiles, SystemAndHiddenFilesAreNotFoundReadOnlyOnesAre) {
  TempDir dir;
  for (const char* name : {"plain.pgn", "system.pgn", "hidden.pgn", "readonly.pgn"})
    dir.Write(name, "x");
  ASSERT_TRUE(SetFileAttributesW(WideText(dir.Path("system.pgn")).c_str(), FILE_ATTRIBUTE_SYSTEM));
  ASSERT_TRUE(SetFileAttributesW(WideText(dir.Path("hidden.pgn")).c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(MakeReadOnly(dir.Path("readonly.pgn")));
  Console console = ScriptedConsole("");
  EXPECT_TRUE(FileExists(console, dir.Path("plain.pgn")));
  EXPECT_TRUE(FileExists(console, dir.Path("readonly.pgn")));
  EXPECT_TRUE(FileExists(console, dir.Path("READONLY.PGN")));
  EXPECT_FALSE(FileExists(console, dir.Path("system.pgn")));
  EXPECT_FALSE(FileExists(console, dir.Path("hidden.pgn")));
  // A pattern finds the ordinary file among them, and only it.
  EXPECT_TRUE(FileExists(console, dir.Path("p*.pgn")));
  EXPECT_FALSE(FileExists(console, dir.Path("s*.pgn")));
  EXPECT_FALSE(FileExists(console, dir.Path("h?dden.pgn")));
  // Neither is ever probed over.
  bool existed = true;
  EXPECT_FALSE(CanCreateFile(console, dir.Path("system.pgn"), existed));
  EXPECT_FALSE(existed);
  EXPECT_EQ(dir.Read("system.pgn"), "x");
}

TEST(WindowsFiles, TheSaveKeepsTheAttributesAndLeavesAReadOnlyFileAlone) {
  TempDir dir;
  Console console = ScriptedConsole("");
  Settings s;
  SetDefaultSettings(s);
  CompactSettings(s);
  const std::wstring path = WideText(dir.Path("Parvex.INI"));
  dir.Write("Parvex.INI", "old");
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
  SaveSettings(dir.Path("Parvex.INI"), s);
  EXPECT_NE(dir.Read("Parvex.INI"), "old");
  EXPECT_EQ(dir.Read("Parvex.INI").size(), 138u);
  DWORD attributes = GetFileAttributesW(path.c_str());
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN) << "the file stays hidden";
  EXPECT_EQ(dir.List(), std::vector<std::string>{"Parvex.INI"}) << "no work file is left";

  dir.Write("locked.INI", "old");
  ASSERT_TRUE(MakeReadOnly(dir.Path("locked.INI")));
  SaveSettings(dir.Path("locked.INI"), s);
  EXPECT_EQ(dir.Read("locked.INI"), "old");
  EXPECT_EQ(console.output, "");
}

// The text `name` of the version resource in `info` (U.S. English, UTF-16).
std::string VersionText(std::vector<char>& info, const wchar_t* name) {
  std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  wchar_t* text = nullptr;
  UINT size = 0;
  if (!VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &size))
    return "(none)";
  return Utf8Text(std::wstring_view(text, size > 0 ? size - 1 : 0));
}

TEST(WindowsProgramFile, CarriesItsVersionAndCopyright) {
  const std::wstring binary = WideText(ShippedParvexBinary());
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(binary.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "parvex.exe has no version resource";
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(binary.c_str(), 0, size, info.data()));
  EXPECT_EQ(VersionText(info, L"FileVersion"), PARVEX_VERSION);
  EXPECT_EQ(VersionText(info, L"ProductVersion"), PARVEX_VERSION);
  EXPECT_EQ(VersionText(info, L"ProductName"), "Parvex");
  EXPECT_EQ(VersionText(info, L"OriginalFilename"), "parvex.exe");
  EXPECT_EQ(VersionText(info, L"FileDescription").rfind("Parvex: ", 0), 0u);
  EXPECT_EQ(VersionText(info, L"LegalCopyright"),
            "Copyright (c) 2026 The Parvex authors (MIT License)");
  // The numeric versions, which Windows compares, are the same numbers.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
  const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                              std::to_string(HIWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(numbers, PARVEX_VERSION);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

}  // namespace
