/*
 * Binds the platform's raw calls into one constant table and points the replaceable pointer,
 * through which the Raw wrappers call, at it.
 */
#include "platform/raw_file.h"

#include "platform/system_raw_file.h"

namespace {

// Entries are matched by position to the members of RawFileCalls: swapping two of one signature,
// such as Close and Sync, would still compile.
constexpr RawFileCalls kSystemCalls{system_raw::Open,
                                    system_raw::Read,
                                    system_raw::Write,
                                    system_raw::Size,
                                    system_raw::Truncate,
                                    system_raw::ReadAt,
                                    system_raw::Close,
                                    system_raw::Reserve,
                                    system_raw::Sync,
                                    system_raw::FileSystem,
                                    system_raw::Resolve,
                                    system_raw::Replace,
                                    system_raw::Remove,
                                    system_raw::FindOrdinary,
                                    system_raw::IsOrdinary,
                                    system_raw::Kind,
                                    system_raw::Identity,
                                    system_raw::IdentityOfOpen,
                                    system_raw::IdentityOfStream};

}  // namespace

// Set at compile time, so it is usable even during static initialization elsewhere.
const RawFileCalls* rawFileCalls = &kSystemCalls;

// Gives the table even while a double is in use, which lets UseRawFileCalls(nullptr) restore it.
const RawFileCalls& SystemRawFileCalls() {
  return kSystemCalls;
}
