// Opening a destination file by the output option, the same policy for the
// three actions, and the checked close that finishes a destination.
//
// Every opening routine: asks `FileExists` (which ends the program on an
// unusable name) and also counts an entry of exactly the name as existing, so
// that a hidden file or a name holding wildcards is never emptied unasked; an
// entry that is not a regular file cannot be opened; refuses a protected file (see
// `ProtectedFiles`) or a file of the console (see `ConsoleFileOf`) with a line that names it and
// says why; for an existing file overwrites or appends by `outputOption`, after the question and
// `AskCancel` when the option warns; a file that does not exist is created without a question and
// gets the overwrite word. On success the file is open in `destination`, `openWord` is set and the
// file's identity is added to `written`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "actions/identity_set.h"
#include "platform/console.h"
#include "platform/directory.h"
#include "text/text_reader.h"
#include "text/text_writer.h"

// Files a run must not destroy. The caller fills `sources` with the identity
// of every file the run reads (`IdentityOf` or `IdentityOfReader`) before its
// first destination is opened; the opening routines fill `written` (a set:
// a run of a million destinations checks each as fast as a run of ten).
struct ProtectedFiles {
  std::vector<FileIdentity> sources;  // never opened as a destination
  IdentitySet written;                // opened earlier in this run: never overwritten again
  // The files behind the console's streams, asked at the first opening: a
  // stream is one open file all its life, so the answer stands for the run.
  mutable bool consoleKnown = false;
  mutable FileIdentity consoleIn, consoleOut, consoleError;
};

// Empty when `file` is none of the regular files behind the console's
// streams (standard input and output, and standard error for the program's
// own console); otherwise which it is: "the console's input file", "the
// console's output file" or "the console's error file". A run neither reads
// nor writes such a file, so that file text and console text never meet.
std::string_view ConsoleFileOf(const Console& console, const FileIdentity& file);

// Reads the reply to the overwrite or append question (9 characters kept).
// Returns on an empty reply. Any other reply writes " Run cancelled", waits
// 1.5 seconds and ends the program with status 0; the end of input ends it
// with status 1.
void AskCancel(Console& console);

// Split's words: "writing", "appending", " exists.". True when the file is
// open. False when it was refused or could not be opened, with the reason
// written (for a failed open " A write error (", the result code, ") ocurred while
// opening " and the name); the run then ends.
bool OpenSplitDestination(Console& console, const std::string& name, uint8_t outputOption,
                          ProtectedFiles& protectedFiles, TextWriter& destination,
                          std::string& openWord);

// Writes, on a line of its own, " A write error (", the result code, ")
// ocurred while opening " and the name: Split's line for a failed open.
void ReportFailedSplitOpen(Console& console, std::string_view name, int result);

// Combine's words: "written", "appended", " exists". True when the file is
// open. False when it was refused (the reason is written) or could not be
// opened (nothing is written); the caller then writes its own failure line.
bool OpenCombineDestination(Console& console, const std::string& name, uint8_t outputOption,
                            ProtectedFiles& protectedFiles, TextWriter& destination,
                            std::string& openWord);

// Custom Split's piece destinations: the same routine, words and results as Combine's.
inline constexpr auto& OpenPieceDestination = OpenCombineDestination;

// For a piece destination opened while the one before is still being
// written (see ChangeTextFile): true when OpenPieceDestination would write
// nothing on the console for `name` (a usable name, no refusal, no question),
// with `append` and `openWord` set as it would open the file. It only looks:
// nothing is shown or touched.
bool PlanQuietPieceOpening(Console& console, const std::string& name, uint8_t outputOption,
                           const ProtectedFiles& protectedFiles, bool& append,
                           std::string& openWord);

// The same for a Split destination, with Split's words.
bool PlanQuietSplitOpening(Console& console, const std::string& name, uint8_t outputOption,
                           const ProtectedFiles& protectedFiles, bool& append,
                           std::string& openWord);

// After the writer is settled: adds to `written` the files `destination`
// opened by changes of file (see FilesOpened), so that a later opening
// refuses them as it refuses those it opened itself.
void ProtectOpenedFiles(ProtectedFiles& protectedFiles, TextWriter& destination);

// Writes, on a line of its own, " ", the name and " is not opened: it was
// written earlier in this run": the refusal of an open after a change that
// failed with kOpenedEarlier, worded as the opening routines word it.
void ReportWrittenEarlier(Console& console, std::string_view name);

// Hands the rest to the file and closes it. True when every write and the
// close succeeded. Otherwise writes " A write error (", the result code, ") occurred
// while writing ", the name and "; the file is incomplete" on a line of its
// own and returns false; the caller stops its action, which then fails.
bool CloseDestination(Console& console, TextWriter& destination, const std::string& name);

// Writes, on a line of its own, " A write error (", the error, ") occurred
// while writing ", the name and "; the file is incomplete".
void ReportWriteFailure(Console& console, std::string_view name, int error);

// Writes, on a line of its own, " A read error (", the error, ") occurred
// while reading ", the source's name, "; " and what that means for the run.
// A compressed source's damage (text/decode/decoder.h) is said in words:
// " A read error occurred while reading NAME: its compressed data is
// damaged; " and what that means. A decoder's refusal (SourceRefusal) is
// said as what it needs: " A read error occurred while reading NAME: it is
// zstd-compressed with a window of ...; " and what that means.
void ReportReadFailure(Console& console, std::string_view source, int error,
                       std::string_view consequence, std::string_view refusal = {});

// Called where a run catches a failed allocation: stops `destination` where
// it stands (AbandonTextWriter) and frees `source`, which gives their memory
// back, then names every destination touched and not yet reported, each on a
// line " Not enough memory: NAME is incomplete" (the first set apart by an
// empty line), and lets the failure go on: it ends the program.
[[noreturn]] void StopForWantOfMemory(Console& console, TextWriter& destination,
                                      TextReader& source);

// After a run stopped at a destination: writes, on a line of its own, " The
// run stopped after ", the count, " " and `unit` (games or lines), "; the rest
// of ", the source's name and " was not written".
void ReportEarlyStop(Console& console, uint64_t written, std::string_view unit,
                     std::string_view source);
