// The least of the work of many small pieces, for the benchmark to set
// Parvex beside: reads the source in blocks of 1 MiB and writes it, as read,
// to `count` new files of about equal size (the last takes the rest), each
// created, written and closed in turn; what is left is the file system's own
// create, write and close.
//
//   pieces_floor count prefix source
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "write_all.h"

namespace {

constexpr size_t kBlock = 1 << 20;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::atol(argv[1]) <= 0) {
    std::fprintf(stderr, "usage: pieces_floor count prefix source\n");
    return 2;
  }
  const long count = std::atol(argv[1]);
  int in = open(argv[3], O_RDONLY);
  if (in < 0) return 1;
  const off_t total = lseek(in, 0, SEEK_END);
  if (total < 0 || lseek(in, 0, SEEK_SET) != 0) return 1;
  const uint64_t each = static_cast<uint64_t>(total) / count;
  std::vector<char> block(kBlock);
  size_t have = 0, at = 0;  // bytes in the block, and how many of them are written
  for (long file = 0; file < count; ++file) {
    std::string name = std::string(argv[2]) + std::to_string(file);
    int out = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0) return 1;
    uint64_t left = file + 1 == count ? UINT64_MAX : each;
    while (left > 0) {
      if (at == have) {
        ssize_t n = read(in, block.data(), kBlock);
        if (n < 0) return 1;
        if (n == 0) break;
        have = static_cast<size_t>(n);
        at = 0;
      }
      size_t part = have - at < left ? have - at : static_cast<size_t>(left);
      if (!WriteAll(out, block.data() + at, part)) return 1;
      at += part;
      left -= part;
    }
    if (close(out) != 0) return 1;
  }
  return close(in) == 0 ? 0 : 1;
}
