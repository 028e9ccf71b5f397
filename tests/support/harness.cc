#include "support/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>

#include "runner/process.h"
#include "screen/screen_actions.h"
#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The file system's path for a name as the program writes it: UTF-8, which
// Windows' narrow paths would take in the system's code page. On POSIX the
// bytes are the name, whatever they are.
fs::path FilePath(const std::string& name) {
#if defined(_WIN32)
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(name.data()), name.size()));
#else
  return fs::path(name);
#endif
}

// Removes `path` and everything in it, as far as it can, and gives up on
// what it cannot remove: on Windows a file still open stays until it is
// closed (the library's own remove_all waits for it without end there).
void RemoveTree(const fs::path& path) {
  std::error_code ignored;
  if (fs::is_directory(fs::symlink_status(path, ignored))) {
    std::vector<fs::path> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, ignored))
      entries.push_back(entry.path());
    for (const fs::path& entry : entries) RemoveTree(entry);
  }
  // A read-only file could not be removed on Windows.
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ignored);
  fs::remove(path, ignored);
}

int ProcessId() {
#if defined(_WIN32)
  return _getpid();
#else
  return getpid();
#endif
}

// The directory that holds every TempDir of this test process. A death
// test's child finds its parent's in the environment (or, forked, in its
// memory); only the process that made it removes it when it ends.
const std::string& RootDirectory() {
  static const struct Root {
    Root() {
      if (const char* inherited = std::getenv("PARVEX_TEST_ROOT")) {
        path = inherited;
        return;
      }
      std::random_device random;
      fs::path made;
      do {
        char name[32];
        std::snprintf(name, sizeof name, "px%06x", random() & 0xFFFFFF);
        made = fs::temp_directory_path() / name;
      } while (!fs::create_directory(made));
      path = made.string();
      owner = ProcessId();
#if defined(_WIN32)
      _putenv_s("PARVEX_TEST_ROOT", path.c_str());
#else
      setenv("PARVEX_TEST_ROOT", path.c_str(), 1);
#endif
    }
    ~Root() {
      if (owner == ProcessId()) RemoveTree(path);
    }
    std::string path;
    int owner = -1;
  } root;
  return root.path;
}

// A short name for the next directory of the running test: the names the
// tests make in it are kept within the 63 characters of a file name.
std::string NextName() {
  static std::string test;
  static int made = 0;
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string current = info ? std::string(info->test_suite_name()) + "." + info->name() : "";
  if (current != test) {
    test = current;
    made = 0;
  }
  char name[32];
  std::snprintf(name, sizeof name, "%06zx-%d", std::hash<std::string>{}(current)&0xFFFFFF, ++made);
  return name;
}

}  // namespace

#include "runner/process.h"

TempDir::TempDir() {
  fs::path made = fs::path(RootDirectory()) / NextName();
  RemoveTree(made);
  std::error_code error;
  fs::create_directory(made, error);
  if (error) throw std::runtime_error("cannot make " + made.string());
  path = made.string();
}

TempDir::~TempDir() {
  RemoveTree(path);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(FilePath(Path(name)), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempDir::Read(const std::string& name) const {
  // Read whole into a string of the file's size: tens of mebibytes taken
  // through a string stream cost seconds.
  std::ifstream in(FilePath(Path(name)), std::ios::binary | std::ios::ate);
  if (!in) return "";
  std::string content(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  content.resize(static_cast<size_t>(in.gcount()));
  return content;
}

bool TempDir::Exists(const std::string& name) const {
  std::error_code ignored;
  return fs::symlink_status(FilePath(Path(name)), ignored).type() != fs::file_type::not_found;
}

std::vector<std::string> TempDir::List() const {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(path, ignored))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

RunResult RunParvex(const TempDir& dir, const std::vector<std::string>& args,
                    const std::string& typed, const RunOptions& options) {
  ProgramRequest request;
  request.binary = ParvexBinary();
  request.directory = dir.path;
  request.args = args;
  request.input = typed;
  request.inputPieces = options.typedPieces;
  request.inputZeros = options.typedZeros;
  request.inputZerosAt = options.typedZerosAt;
  request.mergeErrors = !options.separateErrors;
  if (options.fileSizeLimit >= 0) request.fileSizeLimit = options.fileSizeLimit;
  if (options.closedOutput) request.closeOutputAfter = 0;
  request.oneProcessor = options.oneProcessor;
  request.addressSpaceMiB = options.addressSpaceMiB;
  request.closedStreams = options.closedStreams;
  request.absentStreams = options.absentStreams;
  request.inputFile = Native(options.inputFile);
  request.outputFile = Native(options.outputFile);
  request.errorFile = Native(options.errorFile);
  request.outputAppends = options.outputAppends;
  if (options.outputReadOnly >= 0) request.closeOutputAfter = options.outputReadOnly;
  if (options.interruptSignal != 0) {
    // Looked for in the output as written, with CR LF line ends on Windows.
    std::string after;
    for (char c : options.interruptAfter)
      after += kWindows && c == '\n' ? "\r\n" : std::string(1, c);
    request.interruptAt = ProgramRequest::Interruption{after, options.interruptSignal,
                                                       !options.outputStopsAtInterruption};
  }
  request.timeLimit = options.timeLimit;
  ProgramRun run = RunProgram(request);
  RunResult result;
  result.bytes = run.output;
  // Console lines end with CR LF on Windows: given back as LF, one transcript serves both.
  result.output = kWindows ? WithoutCarriageReturns(run.output) : run.output;
  result.errors = kWindows ? WithoutCarriageReturns(run.errors) : run.errors;
  result.status = run.started ? run.status : 127;
  result.interrupted = run.interrupted;
  return result;
}

bool MakeDirectory(const std::string& path) {
  std::error_code error;
  return fs::create_directory(FilePath(path), error);
}

bool MakeHardLink(const std::string& existing, const std::string& link) {
  std::error_code error;
  fs::create_hard_link(existing, link, error);
  return !error;
}

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
  std::error_code error;
  fs::create_symlink(target, link, error);
  return !error && fs::is_symlink(fs::symlink_status(link, error));
}

bool MakeReadOnly(const std::string& path) {
  std::error_code error;
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                  error);
  return !error;
}

bool RenameEntry(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::rename(from, to, error);
  return !error;
}

std::string LiteralPattern(const std::string& text) {
  std::string pattern;
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

std::string WithoutCarriageReturns(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

std::string BannerText() {
  const std::string indent(13, ' ');
  return "\n" + indent + "            Parvex\n" + indent + "            Version 3.5\n" + indent +
         "   Combine & Split Chess Game Files\n\n" + indent + std::string(39, '_') +
         "\n\n    (enter H for Help)\n\n Enter an item you want changed. When ready, press "
         "Enter.\n";
}

Settings ActionSettings(const TempDir& dir, uint8_t action, const std::vector<std::string>& sources,
                        const std::vector<std::string>& destinations) {
  const ScreenAction& row = kScreenActions[action];
  const std::vector<std::string>& single = row.listHoldsSources ? destinations : sources;
  const std::vector<std::string>& list = row.listHoldsSources ? sources : destinations;
  EXPECT_EQ(single.size(), 1u) << "one single file";
  EXPECT_LE(list.size(), size_t{kListEntries});
  auto named = [&dir](const std::string& name) {
    return name.empty() || name == kAsRequired || name[0] == '/' ? name : dir.Path(name);
  };
  Settings settings;
  SetDefaultSettings(settings);
  settings.action = action;
  settings.outputOption = kOverwriteNoWarning;
  Assign(settings.*row.single, single.empty() ? std::string() : named(single[0]));
  for (int i = 0; i < kListEntries; ++i)
    Assign((settings.*row.list)[i], i < static_cast<int>(list.size()) ? named(list[i]) : "");
  CompactSettings(settings);
  return settings;
}
