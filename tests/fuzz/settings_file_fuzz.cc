// libFuzzer target: arbitrary bytes as a settings text and a settings file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz/settings_file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string scratch = "/tmp/parvex-fuzz-" + std::to_string(getpid()) + ".INI";
  std::string failure = settings_check::Check(data, size, scratch);
  if (!failure.empty()) {
    std::fprintf(stderr, "settings file check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
