// The standard streams as files of a command-line run: standard input read
// as a source ("-"), standard output written as Combine's destination.
#pragma once

#include "platform/directory.h"
#include "platform/raw_file.h"

enum class StandardStream { kInput, kOutput };

// Opens a file of its own on the stream, whatever the stream is (a pipe, a
// file, a terminal, the null device): closing it leaves the stream as it
// was. Returns 0 or the result code of the failure.
[[nodiscard]] int OpenStandardStream(StandardStream stream, RawFile& file);

// The identity of the regular file behind standard input; exists is false
// for anything else.
FileIdentity IdentityOfStandardInput();

// True for the result code of a write whose reader went away: a pipe closed
// at its other end. A regular file never gives it.
bool IsReaderGoneError(int code);
