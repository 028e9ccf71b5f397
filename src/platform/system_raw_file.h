// The system's raw file calls, one twin for each platform; raw_file.cc puts
// them in the table the program uses. Nothing but the platform layer includes this.
#pragma once

#include "platform/raw_file.h"

namespace system_raw {

int Open(const std::string& path, RawOpenMode mode, RawFile& file);
int Read(RawFile& file, void* buffer, size_t count, size_t& done);
int Write(RawFile& file, const void* data, size_t count, size_t& done);
int Size(RawFile& file, uint64_t& bytes);
int Truncate(RawFile& file, uint64_t bytes);
int ReadAt(RawFile& file, uint64_t offset, void* buffer, size_t count, size_t& done);
int Close(RawFile& file);
int Reserve(RawFile& file, uint64_t offset, uint64_t bytes);
int Sync(RawFile& file);
RawFileSystem FileSystem(RawFile& file);
int Resolve(const std::string& name, RawSaveTarget& target);
int Replace(const std::string& work, const RawSaveTarget& target);
int Remove(const std::string& path);
bool FindOrdinary(const std::string& pattern);
bool IsOrdinary(const std::string& path);
RawEntryKind Kind(const std::string& path);
RawIdentity Identity(const std::string& path);
RawIdentity IdentityOfOpen(const RawFile& file);
RawIdentity IdentityOfStream(intptr_t stream);

}  // namespace system_raw
