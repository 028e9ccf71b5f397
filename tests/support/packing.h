// Compressed fixtures, made in the test by the libraries the program
// decodes with: a text packed as one gzip member, zstd frame, bzip2 stream
// or xz stream, or as the one file of a zip archive (deflated), and a zstd
// skippable frame as a parallel compressor writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class Packing { kGzip, kZstd, kBzip2, kXz, kZip };

// Every kind, for tables of cases; empty when the build decodes none.
std::vector<Packing> AllPackings();

// The kind's name, for traces: "gzip", "zstd", "bzip2", "xz", "zip".
std::string PackingName(Packing packing);

// Whether packed texts set one after the other are read as their texts in
// turn (several members, frames or streams): all but zip, which holds one.
inline bool ReadsInTurn(Packing packing) {
  return packing != Packing::kZip;
}

// `text` packed as one member, frame or stream of the kind (zstd's frame
// with its checksum, xz's stream with CRC64), or as a zip archive of one file.
std::string Pack(Packing packing, std::string_view text);

// `text` as one zstd frame whose header asks for a window of 2^windowLog
// bytes, however short the text.
std::string PackZstdWindow(std::string_view text, int windowLog);

// A zstd skippable frame holding `payload`.
std::string SkippableFrame(std::string_view payload);
