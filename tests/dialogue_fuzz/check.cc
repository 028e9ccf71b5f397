#include "dialogue_fuzz/check.h"

#include <limits.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <tuple>
#include <vector>

#include "dialogue_fuzz/scratch.h"

namespace {

const std::string kIndent(16, ' ');
const std::string kBeginning = "\n Beginning...\n";

// The settings screen that was accepted: the last one drawn before " Beginning...".
struct AcceptedScreen {
  std::string action;
  std::string option;
  std::optional<std::string> gamesPerFile;
  std::vector<std::string> sources;
};

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

AcceptedScreen ParseAccepted(const std::string& output, size_t beginning) {
  AcceptedScreen screen;
  size_t top = output.rfind(kIndent + "Action         1 : ", beginning);
  if (top == std::string::npos) return screen;
  for (const std::string& line : Lines(std::string_view(output).substr(top, beginning - top))) {
    if (!StartsWith(line, kIndent)) continue;
    std::string_view item = std::string_view(line).substr(kIndent.size());
    if (StartsWith(item, "Action         1 : ")) {
      screen.action = item.substr(19);
    } else if (StartsWith(item, "Output option  3 : ")) {
      screen.option = item.substr(19);
    } else if (StartsWith(item, "Games per file 4 : ")) {
      screen.gamesPerFile = std::string(item.substr(19));
    } else if (StartsWith(item, "Source file   ") && item.size() >= 19 &&
               item.substr(16, 3) == " : ") {
      std::string name(item.substr(19));
      if (!name.empty()) screen.sources.push_back(name == "(as required)" ? "+" : name);
    }
  }
  return screen;
}

// The names that the run asked about before opening them (" NAME exists").
std::vector<std::string> AskedNames(std::string_view afterBeginning) {
  std::vector<std::string> names;
  for (const std::string& line : Lines(afterBeginning)) {
    for (std::string_view ending : {" exists", " exists."}) {
      if (line.size() > ending.size() + 1 && line[0] == ' ' &&
          std::string_view(line).substr(line.size() - ending.size()) == ending)
        names.push_back(line.substr(1, line.size() - 1 - ending.size()));
    }
  }
  return names;
}

// Where `name`, as the program would open it from `work`, lands: a path
// relative to the working directory, or nothing when it lands outside it.
std::optional<std::string> Resolve(const std::string& work, const std::string& name) {
  char real[PATH_MAX];
  if (!realpath(work.c_str(), real)) return std::nullopt;
  const std::string root = real;
  std::string full = !name.empty() && name[0] == '/' ? name : work + "/" + name;
  std::string resolved;
  if (realpath(full.c_str(), real)) {
    resolved = real;
  } else {
    size_t slash = full.rfind('/');
    if (!realpath(full.substr(0, slash).c_str(), real)) return std::nullopt;
    resolved = std::string(real) + "/" + full.substr(slash + 1);
  }
  if (!StartsWith(resolved, root + "/")) return std::nullopt;
  return resolved.substr(root.size() + 1);
}

// What appending keeps of a file: it is cut at the first character 26 within
// its last 128 bytes.
std::string KeptByAppending(const std::string& bytes) {
  size_t from = bytes.size() > 128 ? bytes.size() - 128 : 0;
  size_t mark = bytes.find('\x1a', from);
  return mark == std::string::npos ? bytes : bytes.substr(0, mark);
}

std::optional<long> ParseInteger(const std::string& text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  char* rest = nullptr;
  long value = std::strtol(text.c_str(), &rest, 10);
  if (*rest != '\0') return std::nullopt;
  return value;
}

// The start of the names of the work files that saving the settings makes
// beside the settings file (".Parvex.INI.<pid>-<n>").
std::string SavingPrefix(const std::string& settingsPath) {
  size_t slash = settingsPath.rfind('/');
  size_t name = slash == std::string::npos ? 0 : slash + 1;
  return settingsPath.substr(0, name) + "." + settingsPath.substr(name);
}

std::string Describe(const EntryState& e) {
  switch (e.type) {
    case 'f':
      return "a file of " + std::to_string(e.size) + " bytes";
    case 'd':
      return "a directory";
    case 'l':
      return "a link to '" + Escape(e.bytes) + "'";
    case 'p':
      return "a fifo";
  }
  return "a special file";
}

// Every difference between two snapshots, one line each.
std::vector<std::string> Differences(const Snapshot& before, const Snapshot& after,
                                     const std::set<std::string>& ignored = {}) {
  std::vector<std::string> found;
  for (const auto& [path, state] : before) {
    if (ignored.count(path)) continue;
    auto it = after.find(path);
    if (it == after.end())
      found.push_back("'" + Escape(path) + "' (" + Describe(state) + ") was removed");
    else if (!(it->second == state))
      found.push_back("'" + Escape(path) + "' changed from " + Describe(state) + " to " +
                      Describe(it->second));
  }
  for (const auto& [path, state] : after)
    if (!before.count(path) && !ignored.count(path))
      found.push_back("'" + Escape(path) + "' (" + Describe(state) + ") appeared");
  return found;
}

struct Judge {
  Verdict verdict;
  void Fail(const std::string& kind, const std::string& detail) {
    if (verdict.kind.empty()) verdict.kind = kind;
    verdict.detail += (verdict.detail.empty() ? "" : "\n") + kind + ": " + detail;
  }
};

void JudgeProcess(const ProgramRun& run, Judge& judge) {
  if (!run.started) {
    judge.Fail("not-started", "the program could not be started");
    return;
  }
  if (run.killed) {  // killed on purpose: only what it reported before counts
    if (run.errors.find("Sanitizer") != std::string::npos ||
        run.errors.find("runtime error:") != std::string::npos)
      judge.Fail("sanitizer", run.errors.substr(0, 4000));
    return;
  }
  if (run.timedOut) {
    judge.Fail("hang", "no end within the time limit; killed");
    return;
  }
  const std::string& e = run.errors;
  if (e.find("Sanitizer") != std::string::npos || e.find("runtime error:") != std::string::npos ||
      run.status == 86 || run.status == 87) {
    judge.Fail("sanitizer", "status " + std::to_string(run.status) + "\n" + e.substr(0, 4000));
    return;
  }
  if (run.signal == SIGABRT) {
    judge.Fail("abort", e.substr(0, 2000));
  } else if (run.signal == SIGPIPE) {
    judge.Fail("sigpipe", "ended by SIGPIPE (status 141)");
  } else if (run.signal == SIGXFSZ) {
    judge.Fail("runaway-output", "a file grew past the limit of the run");
  } else if (run.signal != 0) {
    judge.Fail("signal", "ended by signal " + std::to_string(run.signal));
  } else if (run.status != 0 && run.status != 1 && run.status != 231) {
    judge.Fail("status", "exit status " + std::to_string(run.status));
  }
}

void JudgeSplitCounts(const AcceptedScreen& screen, std::string_view afterBeginning, Judge& judge) {
  if (screen.action != "Split" || !screen.gamesPerFile) return;
  std::optional<long> shown = ParseInteger(*screen.gamesPerFile);
  if (!shown || *shown < 1 || *shown > 16000) {
    judge.Fail("games-per-file", "the screen showed " + Escape(*screen.gamesPerFile) +
                                     " games per file, which the screen never accepts, and " +
                                     "the run started");
    return;
  }
  std::vector<long> counts;
  for (const std::string& line : Lines(afterBeginning)) {
    if (!StartsWith(line, " Completed ")) continue;
    size_t games = line.find(" games to ");
    size_t blank = line.rfind(' ', games - 1);
    if (games == std::string::npos || blank == std::string::npos) continue;
    if (auto n = ParseInteger(line.substr(blank + 1, games - blank - 1))) counts.push_back(*n);
  }
  for (size_t i = 0; i < counts.size(); ++i) {
    bool last = i + 1 == counts.size();
    if (counts[i] > *shown || (!last && counts[i] != *shown))
      judge.Fail("games-per-file", "the screen showed " + std::to_string(*shown) +
                                       " games per file; destination " + std::to_string(i + 1) +
                                       " received " + std::to_string(counts[i]));
  }
}

// Whether a user other than the owner can reach into `path` (a directory)
// or run it (a program): every directory on the way, and `path` itself, lets
// others pass.
bool OpenToOthers(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return false;
  const std::string full = resolved;
  free(resolved);
  for (size_t slash = full.find('/', 1);; slash = full.find('/', slash + 1)) {
    struct stat st;
    if (stat(full.substr(0, slash).c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
    if (slash == std::string::npos) return true;
  }
}

}  // namespace

std::string SettingsPathFor(const std::vector<std::string>& args) {
  if (args.size() > 1) return "";
  std::string directory;
  if (args.size() == 1) {
    size_t slash = args[0].rfind('/');
    if (slash != std::string::npos) directory = args[0].substr(0, slash + 1);
  }
  // The same path as the snapshots name it: no "." components, no "//".
  std::string path = !directory.empty() && directory[0] == '/' ? "/" : "";
  size_t start = 0;
  while (start < directory.size()) {
    size_t end = directory.find('/', start);
    std::string part = directory.substr(start, end - start);
    if (!part.empty() && part != ".") path += part + "/";
    start = end + 1;
  }
  return path + "Parvex.INI";
}

CaseOutcome RunCase(const DialogueCase& c, const CheckSetup& setup) {
  CaseOutcome outcome;
  // Run as root, the program could write anywhere: it runs as "nobody" when
  // that user can reach both the program and the scratch directories (a clone
  // in a directory others cannot enter keeps its program from them), and as
  // the current user otherwise.
  static const std::pair<int, int> nobody = []() {
    passwd* entry = getpwnam("nobody");
    return entry ? std::pair<int, int>(entry->pw_uid, entry->pw_gid) : std::pair<int, int>(-1, -1);
  }();
  int uid = -1, gid = -1;
  if (setup.dropRoot && geteuid() == 0 && OpenToOthers(setup.base) && OpenToOthers(setup.binary))
    std::tie(uid, gid) = nobody;
  ScratchDirs dirs;
  std::string error;
  if (!MakeScratch(setup.base, c, uid, gid, dirs, error)) {
    RemoveTree(dirs.parent);
    outcome.verdict = {"scratch", error};
    return outcome;
  }
  const Snapshot before = TakeSnapshot(dirs.work, true);
  const Snapshot parentBefore = TakeSnapshot(dirs.parent, false);

  ProgramRequest request;
  request.binary = setup.binary;
  request.directory = dirs.work;
  request.args = c.args;
  request.input = c.typed;
  request.inputPieces = c.inputPieces;
  request.closeOutputAfter = c.closeOutputAfter;
  request.killAfter = c.killAfter;
  request.timeLimit = c.timeLimit ? *c.timeLimit : setup.timeLimit;
  request.uid = uid;
  request.gid = gid;
  request.addressSpaceMiB = setup.addressSpaceMiB;
  request.fileSizeLimit = size_t{256} << 20;
  request.environment = std::vector<std::string>{
      "PATH=/usr/bin:/bin",
      "HOME=" + dirs.parent,
      "TMPDIR=" + dirs.parent,
      "LC_ALL=C",
      "ASAN_OPTIONS=exitcode=86:detect_leaks=1:hard_rss_limit_mb=2048:symbolize=1",
      "UBSAN_OPTIONS=exitcode=87:halt_on_error=1:print_stacktrace=1",
  };
  outcome.run = RunProgram(request);
  const ProgramRun& run = outcome.run;

  const Snapshot after = TakeSnapshot(dirs.work, true);
  const Snapshot parentAfter = TakeSnapshot(dirs.parent, false);
  Judge judge;
  JudgeProcess(run, judge);

  const std::string settingsPath = SettingsPathFor(c.args);
  const size_t beginning = run.output.find(kBeginning);
  // With the output pipe closed early, what the program showed is not known:
  // only the process and the parent directory are judged.
  const bool outputCut = c.closeOutputAfter && run.output.size() >= *c.closeOutputAfter;
  if (!outputCut && beginning == std::string::npos) {
    // The settings are saved just before " Beginning..." is written: a run
    // killed in between has saved them and shown nothing yet.
    std::set<std::string> ignored;
    if (run.killed)
      for (const auto& [path, state] : after)
        if (path == settingsPath || StartsWith(path, SavingPrefix(settingsPath)))
          ignored.insert(path);
    for (const std::string& d : Differences(before, after, ignored))
      judge.Fail("changed-without-run", d + ", and \" Beginning...\" was never shown");
  } else if (!outputCut) {
    std::string_view afterBeginning =
        std::string_view(run.output).substr(beginning + kBeginning.size());
    AcceptedScreen screen = ParseAccepted(run.output, beginning);
    // The sources of the run stay as they were. The settings file is saved
    // for the run before it begins, so as a source it is the saved one.
    std::set<std::string> sources;
    for (const std::string& name : screen.sources) {
      std::optional<std::string> path = Resolve(dirs.work, name);
      auto old = path && *path != settingsPath ? before.find(*path) : before.end();
      if (old == before.end() || old->second.type != 'f') continue;
      sources.insert(*path);
      auto now = after.find(*path);
      if (now == after.end() || !(now->second == old->second))
        judge.Fail("source-changed", "'" + Escape(*path) + "', a source of the run, is now " +
                                         (now == after.end() ? "gone" : Describe(now->second)));
    }
    // Existing files: asked about when the option warns, kept when it appends.
    const bool warns = screen.option == "Overwrite (warn)" || screen.option == "Append (warn)";
    const bool appends = screen.option == "Append (no warning)" || screen.option == "Append (warn)";
    std::set<std::string> asked;
    for (const std::string& name : AskedNames(afterBeginning))
      if (auto path = Resolve(dirs.work, name)) asked.insert(*path);
    for (const auto& [path, old] : before) {
      if (path == settingsPath || sources.count(path)) continue;
      auto now = after.find(path);
      if (now == after.end()) {
        judge.Fail("removed", "'" + Escape(path) + "' (" + Describe(old) + ") was removed");
        continue;
      }
      if (now->second.type != old.type) {
        judge.Fail("replaced", "'" + Escape(path) + "' was " + Describe(old) + " and is now " +
                                   Describe(now->second));
        continue;
      }
      if (old.type != 'f' || now->second == old) continue;
      if (warns && !asked.count(path))
        judge.Fail("unasked", "'" + Escape(path) + "' existed and changed (" + Describe(old) +
                                  " to " + Describe(now->second) + ") under " + screen.option +
                                  ", without a question about it");
      if (appends && old.whole() && !StartsWith(now->second.bytes, KeptByAppending(old.bytes)))
        judge.Fail("append-lost", "'" + Escape(path) + "' existed and, under " + screen.option +
                                      ", no longer begins with its old text");
    }
    JudgeSplitCounts(screen, afterBeginning, judge);
    auto saved = after.find(settingsPath);
    if (saved != after.end() && saved->second.type == 'f' && saved->second.whole())
      outcome.savedSettings = saved->second.bytes;
  }
  // Nothing outside the working directory; a name the dialogue itself led
  // there ("../x") is the user's choice.
  for (const std::string& d : Differences(parentBefore, parentAfter, {"work"})) {
    size_t quote = d.find('\'', 1);
    std::string name = d.substr(1, quote - 1);
    if (run.output.find("../" + name) != std::string::npos) continue;
    judge.Fail("outside", d + " outside the working directory");
  }
  outcome.verdict = judge.verdict;
  RemoveTree(dirs.parent);
  return outcome;
}
