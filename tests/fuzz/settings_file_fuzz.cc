// libFuzzer target: arbitrary bytes as a settings text and a settings file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz/settings_file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The file each input is written to; removed when the fuzzer ends.
  static const struct Scratch {
    std::string path = "/tmp/parvex-fuzz-" + std::to_string(getpid()) + ".INI";
    ~Scratch() { unlink(path.c_str()); }
  } scratch;
  std::string failure = settings_check::Check(data, size, scratch.path);
  if (!failure.empty()) {
    std::fprintf(stderr, "settings file check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
