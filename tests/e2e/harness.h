// Runs the built parvex binary the way a user does: in a directory of its
// own, with arguments and typed lines, and gives back the exact console
// output, the exit status and the files it left.
#pragma once

#include <string>
#include <vector>

// A fresh temporary directory, removed with everything in it at the end.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Path(const std::string& name) const { return path + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;  // "" when missing
  bool Exists(const std::string& name) const;
  // The names in the directory (subdirectories included), sorted.
  std::vector<std::string> List() const;

  std::string path;
};

struct RunResult {
  std::string output;  // every byte written to standard output
  int status = -1;     // exit status (8 bits, as the shell sees it)
};

// How the program's surroundings differ from a plain run.
struct RunOptions {
  // With 0 or more, no file the program writes can grow past that many
  // bytes: a write beyond it fails as on a full disk (EFBIG).
  long long fileSizeLimit = -1;
  // Standard output is a pipe that nobody reads: every console write fails.
  bool closedOutput = false;
};

// Runs parvex in `dir` with `args`; `typed` is the whole standard input.
RunResult RunParvex(const TempDir& dir, const std::vector<std::string>& args,
                    const std::string& typed, const RunOptions& options = {});

// Texts the program writes on every run, for building expected transcripts.
std::string BannerText();
// The item prompt as written after a settings screen.
inline const char* kItemPrompt = "\n         Change item number? > ";
