// Compressed fixtures, made in the test by the libraries the program
// decodes with: a text packed as one gzip member, zstd frame, bzip2 stream
// or xz stream, and a zstd skippable frame as a parallel compressor writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class Packing { kGzip, kZstd, kBzip2, kXz };

// Every kind, for tables of cases; empty when the build decodes none.
std::vector<Packing> AllPackings();

// The kind's name, for traces: "gzip", "zstd", "bzip2", "xz".
std::string PackingName(Packing packing);

// `text` packed as one member, frame or stream of the kind (zstd's frame
// with its checksum, xz's stream with CRC64).
std::string Pack(Packing packing, std::string_view text);

// `text` as one zstd frame whose header asks for a window of 2^windowLog
// bytes, however short the text.
std::string PackZstdWindow(std::string_view text, int windowLog);

// A zstd skippable frame holding `payload`.
std::string SkippableFrame(std::string_view payload);
