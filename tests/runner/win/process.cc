// The runner on Windows: the child is started as a Windows parent starts a
// console program, with its standard handles on a file or pipe for input and
// pipes for its output, in a console of its own without a window. A user, an
// address space and a file size limit have no counterpart here: a request
// that sets the last two is not started. A start that wine itself fails is
// tried again (see RunProgram).
#include "runner/process.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "platform/win/windows_system.h"

namespace {

// `argument` quoted by the rules the child's command-line split reverses:
// quotes around it when it is empty or holds a blank, a tab or a quote; a
// quote inside and the backslashes before it escaped.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// A temporary file that holds `bytes`, positioned at its start and removed
// when its last handle closes; the child inherits it.
HANDLE InputFile(const std::string& bytes) {
  wchar_t folder[MAX_PATH], name[MAX_PATH];
  if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"pxi", 0, name) == 0)
    return INVALID_HANDLE_VALUE;
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE file = CreateFileW(
      name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  DWORD wrote = 0;
  if ((!bytes.empty() &&
       !WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr)) ||
      SetFilePointer(file, 0, nullptr, FILE_BEGIN) != 0) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

std::vector<std::string> Pieces(const std::string& input, const std::vector<size_t>& sizes) {
  std::vector<std::string> pieces;
  size_t at = 0;
  for (size_t size : sizes) {
    size_t n = std::min(size, input.size() - at);
    pieces.push_back(input.substr(at, n));
    at += n;
  }
  if (at < input.size()) pieces.push_back(input.substr(at));
  return pieces;
}

// The output pipe of a child that is to be interrupted holds this little,
// and is read this much at a time until then.
constexpr DWORD kHeldPipeBytes = 4096;

// Reads what is waiting in `pipe`, or at most `most` bytes of it; false once
// it is closed.
bool Drain(HANDLE pipe, std::string& into, DWORD most = MAXDWORD) {
  char buffer[65536];
  for (;;) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) return false;
    if (waiting == 0 || most == 0) return true;
    DWORD got = 0;
    if (!ReadFile(pipe, buffer, std::min<DWORD>({waiting, sizeof buffer, most}), &got, nullptr))
      return false;
    into.append(buffer, got);
    most -= std::min(most, got);
  }
}

// Keeps the test process running through the control events it sends to a
// console it shares with the child. Installed once and kept: the system may
// call it on a thread of its own after the child has gone.
BOOL WINAPI KeepTestProcess(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

// The console control event a user gives with Ctrl-C (SIGINT, as the C
// runtime names it) or Ctrl-Break (SIGBREAK); -1 for another signal.
int ControlEvent(int signal) {
  return signal == SIGINT ? CTRL_C_EVENT : signal == SIGBREAK ? CTRL_BREAK_EVENT : -1;
}

// Sends `event` to the child's console, as a user's key gives it: this
// process joins that console (leaving its own, if it had one) and sends it
// to every process there, itself kept by its handler. Wine (8.0) sends only
// Ctrl-C that way and refuses Ctrl-Break; then the system's own control
// routine is started in the child with the event, as Windows' console starts
// it for either key. False when neither could be done.
bool SendControlEvent(const PROCESS_INFORMATION& child, int event) {
  static const bool kept = SetConsoleCtrlHandler(KeepTestProcess, TRUE);
  FreeConsole();
  if (kept && AttachConsole(child.dwProcessId) &&
      GenerateConsoleCtrlEvent(static_cast<DWORD>(event), 0))
    return true;
  if (event != CTRL_BREAK_EVENT) return false;
  auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
  if (routine == nullptr) return false;
  HANDLE thread =
      CreateRemoteThread(child.hProcess, nullptr, 0, routine,
                         reinterpret_cast<void*>(static_cast<DWORD_PTR>(event)), 0, nullptr);
  if (thread == nullptr) return false;
  CloseHandle(thread);
  return true;
}

// The bytes waiting in `pipe`.
DWORD Waiting(HANDLE pipe) {
  DWORD waiting = 0;
  if (pipe == nullptr || !PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) return 0;
  return waiting;
}

void CloseIf(HANDLE& handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = nullptr;
}

// Closes the handles `numbers` in the child, started under this process's
// debugging, at the loader's first breakpoint: its standard handles are then
// numbers that name nothing, before any of its program has run (the system
// gives a child none such at its start, so they are made here). The free
// numbers below the lowest one are filled first with handles the child never
// uses, so that the first handle the program opens takes that number.
// Debugging ends there; false when that point was not reached.
bool CloseInChild(const PROCESS_INFORMATION& child, std::vector<HANDLE> numbers) {
  bool closed = false;
  for (bool running = true; running;) {
    DEBUG_EVENT event;
    if (!WaitForDebugEvent(&event, 30000)) break;
    DWORD how = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        CloseIf(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        CloseIf(event.u.LoadDll.hFile);
        break;
      case EXIT_PROCESS_DEBUG_EVENT:
        running = false;
        break;
      case EXCEPTION_DEBUG_EVENT:
        if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
          how = DBG_EXCEPTION_NOT_HANDLED;
          break;
        }
        {
          auto number = [](HANDLE handle) { return reinterpret_cast<uintptr_t>(handle); };
          const uintptr_t lowest =
              number(*std::min_element(numbers.begin(), numbers.end(),
                                       [&](HANDLE a, HANDLE b) { return number(a) < number(b); }));
          HANDLE filler = CreateEventW(nullptr, TRUE, FALSE, nullptr);
          for (HANDLE taken = nullptr; DuplicateHandle(GetCurrentProcess(), filler, child.hProcess,
                                                       &taken, 0, FALSE, DUPLICATE_SAME_ACCESS);) {
            if (number(taken) < lowest) continue;
            numbers.push_back(taken);
            break;
          }
          CloseHandle(filler);
          closed = true;
          for (HANDLE handle : numbers) {
            HANDLE copy = nullptr;
            closed = DuplicateHandle(child.hProcess, handle, GetCurrentProcess(), &copy, 0, FALSE,
                                     DUPLICATE_CLOSE_SOURCE | DUPLICATE_SAME_ACCESS) &&
                     closed;
            CloseIf(copy);
          }
        }
        running = false;
        break;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, how);
  }
  DebugSetProcessKillOnExit(FALSE);
  return DebugActiveProcessStop(child.dwProcessId) && closed;
}

}  // namespace

ProgramRun RunProgram(const ProgramRequest& request) {
  ProgramRun result;
  const int event = request.interruptAt ? ControlEvent(request.interruptAt->signal) : 0;
  if (request.fileSizeLimit || request.addressSpaceMiB > 0 || event < 0) {
    result.started = false;
    return result;
  }
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const bool piped = !request.inputPieces.empty();
  HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr;
  HANDLE errRead = nullptr, errWrite = nullptr;
  bool ok = true;
  if (piped) {
    // Room for all of it, so that feeding it never waits on a reader that went away.
    ok = CreatePipe(&inRead, &inWrite, &inherited, static_cast<DWORD>(request.input.size() + 4096));
    if (ok) SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  } else {
    inRead = InputFile(request.input);
    ok = inRead != INVALID_HANDLE_VALUE;
  }
  ok = ok &&
       CreatePipe(&outRead, &outWrite, &inherited, request.interruptAt ? kHeldPipeBytes : 1 << 16);
  if (ok) SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  if (ok && !request.mergeErrors) {
    ok = CreatePipe(&errRead, &errWrite, &inherited, 1 << 16);
    if (ok) SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  }

  std::wstring commandLine = Quoted(WideText(request.binary));
  for (const std::string& a : request.args) commandLine += L" " + Quoted(WideText(a));
  std::wstring environment;
  if (request.environment) {
    for (const std::string& entry : *request.environment) environment += WideText(entry) + L'\0';
    environment += L'\0';
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = request.mergeErrors ? outWrite : errWrite;
  auto standard = [&startup](int stream) -> HANDLE& {
    return stream == 0 ? startup.hStdInput : stream == 1 ? startup.hStdOutput : startup.hStdError;
  };
  // The files named for the standard streams, in the working directory.
  std::vector<HANDLE> named;
  auto redirect = [&](const std::string& name, DWORD access, DWORD disposition, int stream) {
    if (name.empty() || !ok) return;
    HANDLE file = CreateFileW(WideText(request.directory + "\\" + name).c_str(), access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    ok = file != INVALID_HANDLE_VALUE;
    if (!ok) return;
    named.push_back(file);
    standard(stream) = file;
    if (stream == 1 && request.mergeErrors) standard(2) = file;
  };
  redirect(request.inputFile, GENERIC_READ, OPEN_EXISTING, 0);
  if (request.outputAppends)
    redirect(request.outputFile, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS, 1);
  else
    redirect(request.outputFile, GENERIC_WRITE, CREATE_ALWAYS, 1);
  redirect(request.errorFile, GENERIC_WRITE, CREATE_ALWAYS, 2);
  for (int stream : request.absentStreams) standard(stream) = nullptr;
  std::vector<HANDLE> closed;
  for (int stream : request.closedStreams)
    if (std::find(closed.begin(), closed.end(), standard(stream)) == closed.end())
      closed.push_back(standard(stream));
  PROCESS_INFORMATION process{};
  // Under wine, starting a process now and then fails inside wine itself
  // (ERROR_INTERNAL_ERROR, about one start in several thousand on a busy
  // machine): no process came of it and nothing of the program ran, so it is
  // started again, and the test's output says so. Any other failure stands.
  for (int attempt = 1; ok; ++attempt) {
    if (CreateProcessW(WideText(request.binary).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT |
                           (closed.empty() ? 0 : DEBUG_ONLY_THIS_PROCESS) |
                           (request.oneProcessor ? CREATE_SUSPENDED : 0),
                       request.environment ? environment.data() : nullptr,
                       WideText(request.directory).c_str(), &startup, &process))
      break;
    const DWORD error = GetLastError();
    ok = error == ERROR_INTERNAL_ERROR && attempt < 3;
    std::fprintf(stderr, "runner: %s could not be started (system error %lu)%s\n",
                 request.binary.c_str(), static_cast<unsigned long>(error),
                 ok ? "; the program did not run, so it is started again" : "");
  }
  CloseIf(inRead);
  CloseIf(outWrite);
  CloseIf(errWrite);
  for (HANDLE file : named) CloseHandle(file);
  if (!ok) {
    CloseIf(inWrite);
    CloseIf(outRead);
    CloseIf(errRead);
    result.started = false;
    return result;
  }
  if (request.oneProcessor) {
    // Held before its first instruction, then let run on our first processor only.
    DWORD_PTR mine = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &mine, &system) || mine == 0) mine = 1;
    if (!SetProcessAffinityMask(process.hProcess, mine & (~mine + 1))) {
      TerminateProcess(process.hProcess, 1);
      result.started = false;
    }
    ResumeThread(process.hThread);
  }
  if (!closed.empty() && result.started && !CloseInChild(process, closed)) {
    std::fprintf(stderr, "runner: the standard handles of %s could not be closed in it\n",
                 request.binary.c_str());
    TerminateProcess(process.hProcess, 1);
    result.started = false;
  }
  CloseHandle(process.hThread);

  // The input's pieces, a short pause between them, from a thread of their own.
  std::thread feeder;
  if (piped) {
    feeder = std::thread([&request, inWrite]() mutable {
      for (const std::string& piece : Pieces(request.input, request.inputPieces)) {
        DWORD wrote = 0;
        if (!piece.empty() &&
            !WriteFile(inWrite, piece.data(), static_cast<DWORD>(piece.size()), &wrote, nullptr))
          break;  // the child no longer reads
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      CloseHandle(inWrite);
    });
  }

  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  auto after = [&](double seconds) {
    return start +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  };
  const bool limited = request.timeLimit > 0;
  const Clock::time_point deadline = limited ? after(request.timeLimit) : Clock::time_point::max();
  const Clock::time_point killAt =
      request.killAfter ? after(*request.killAfter) : Clock::time_point::max();
  // Until the child has ended and nothing more waits in its pipes. Not until
  // they close: a process it started (under wine, the desktop's) may hold
  // them open long after.
  bool holdingOutput = false;
  for (bool ended = false;;) {
    Clock::time_point now = Clock::now();
    if (!result.killed && now >= killAt && !ended) {
      TerminateProcess(process.hProcess, 1);
      result.killed = true;
    }
    if (now >= deadline) {
      result.timedOut = true;
      TerminateProcess(process.hProcess, 1);
      break;
    }
    if (holdingOutput && (ended || Waiting(outRead) >= kHeldPipeBytes - 128)) {
      // Full but for less than a line of the child's (all are shorter than
      // 128 bytes), or it ended first and its output is read.
      if (!ended) {
        result.interrupted = SendControlEvent(process, event);
        if (!result.interrupted)
          std::fprintf(stderr, "runner: the console control event could not be sent (error %lu)\n",
                       static_cast<unsigned long>(GetLastError()));
      }
      holdingOutput = false;
    }
    const bool watching = request.interruptAt && !result.interrupted;
    // A reader that stopped for good reads only what is left at the end.
    const bool leftUnread = result.interrupted && !request.interruptAt->readOn && !ended;
    if (outRead != nullptr && !holdingOutput && !leftUnread) {
      // Until the child is to be interrupted, a pipe's worth at a time, so
      // that what follows `after` is left in the pipe.
      bool open = Drain(outRead, result.output, watching ? kHeldPipeBytes : MAXDWORD);
      if (request.closeOutputAfter && result.output.size() >= *request.closeOutputAfter) {
        result.output.resize(*request.closeOutputAfter);
        open = false;
      }
      if (!open) CloseIf(outRead);
      if (watching && result.output.find(request.interruptAt->after) != std::string::npos)
        holdingOutput = open;
    }
    if (errRead != nullptr && !Drain(errRead, result.errors)) CloseIf(errRead);
    if (ended && !Waiting(outRead) && !Waiting(errRead)) break;
    // Looked at once more after the end, for what was written just before it.
    ended = WaitForSingleObject(process.hProcess, 2) == WAIT_OBJECT_0;
  }
  CloseIf(outRead);
  CloseIf(errRead);
  WaitForSingleObject(process.hProcess, INFINITE);
  if (result.interrupted) FreeConsole();  // the child's, which ends with it
  if (feeder.joinable()) feeder.join();
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  result.status = static_cast<int>(code);
  return result;
}
