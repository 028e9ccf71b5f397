// The least of the work an action does, for the benchmark to set Parvex
// beside: reads the sources one after another in blocks of 1 MiB and writes
// each block to one new file as it was read; with --cr, a CR is put before
// every LF first (as Parvex writes LF input with CR LF ends).
//
//   floor [--cr] output source...
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "write_all.h"

namespace {

constexpr size_t kBlock = 1 << 20;

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool cr = argc > 1 && std::strcmp(argv[1], "--cr") == 0;
  if (cr) ++first;
  if (argc - first < 2) {
    std::fprintf(stderr, "usage: floor [--cr] output source...\n");
    return 2;
  }
  int out = open(argv[first], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) return 1;
  std::vector<char> in(kBlock), doubled(2 * kBlock);
  for (int i = first + 1; i < argc; ++i) {
    int fd = open(argv[i], O_RDONLY);
    if (fd < 0) return 1;
    for (;;) {
      ssize_t n = read(fd, in.data(), kBlock);
      if (n < 0) return 1;
      if (n == 0) break;
      const char* from = in.data();
      size_t size = static_cast<size_t>(n);
      if (cr) {
        char* to = doubled.data();
        for (const char* p = from; p != from + size;) {
          const char* lf = static_cast<const char*>(std::memchr(p, '\n', from + size - p));
          const char* end = lf != nullptr ? lf : from + size;
          std::memcpy(to, p, end - p);
          to += end - p;
          if (lf == nullptr) break;
          *to++ = '\r';
          *to++ = '\n';
          p = lf + 1;
        }
        from = doubled.data();
        size = to - doubled.data();
      }
      if (!WriteAll(out, from, size)) return 1;
    }
    close(fd);
  }
  return close(out) == 0 ? 0 : 1;
}
