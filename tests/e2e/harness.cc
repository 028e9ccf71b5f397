#include "e2e/harness.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "runner/process.h"

TempDir::TempDir() {
  std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  pattern += "/parvex-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

TempDir::~TempDir() {
  std::string command = "rm -rf '" + path + "'";
  if (std::system(command.c_str()) != 0) {
  }
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(Path(name), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool TempDir::Exists(const std::string& name) const {
  struct stat st;
  return lstat(Path(name).c_str(), &st) == 0;
}

std::vector<std::string> TempDir::List() const {
  std::vector<std::string> names;
  DIR* d = opendir(path.c_str());
  while (dirent* entry = d ? readdir(d) : nullptr) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  if (d) closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

RunResult RunParvex(const TempDir& dir, const std::vector<std::string>& args,
                    const std::string& typed, const RunOptions& options) {
  ProgramRequest request;
  request.binary = PARVEX_BINARY;
  request.directory = dir.path;
  request.args = args;
  request.input = typed;
  request.mergeErrors = true;
  if (options.fileSizeLimit >= 0) request.fileSizeLimit = options.fileSizeLimit;
  if (options.closedOutput) request.closeOutputAfter = 0;
  ProgramRun run = RunProgram(request);
  return {run.output, run.started ? run.status : 127};
}

void LimitFileSize(long long bytes) {
  // Past the limit a write fails with EFBIG instead of raising the signal.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes < 0 ? limit.rlim_max : static_cast<rlim_t>(bytes);
  setrlimit(RLIMIT_FSIZE, &limit);
}

std::string BannerText() {
  const std::string indent(13, ' ');
  return "\n" + indent + "            Parvex\n" + indent + "            Version 3.5\n" + indent +
         "   Combine & Split Chess Game Files\n\n" + indent + std::string(39, '_') +
         "\n\n    (enter H for Help)\n\n Enter an item you want changed. When ready, press "
         "Enter.\n";
}
