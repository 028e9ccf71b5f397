// Zip archives made in the tests, byte by byte, their data deflated by zlib:
// entries stored or deflated, with or without data descriptors and zip64
// fields, ended with or without the zip64 records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/decode/zip_records.h"

// Appends `value` as `width` little-endian bytes.
void PutNumber(std::string& s, uint64_t value, int width);

// One entry of an archive made here.
struct Member {
  std::string name;
  std::string text;
  uint16_t method = kZipDeflated;  // other than 0 and 8: the text stored, under that method
  uint16_t flags = 0;
  bool descriptor = false;  // sizes and CRC after the data only
  bool zip64 = false;       // sizes and offset in zip64 extra fields
};

// How an archive ends: by the end record alone, or with the zip64 record
// and its locator before it, whose values count when the end record's hold
// their largest values, or stand in both.
enum class Ending { kPlain, kZip64, kZip64AndPlain };

// The archive of `members`.
std::string Archive(const std::vector<Member>& members, Ending ending = Ending::kPlain);
