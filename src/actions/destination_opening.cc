#include "actions/destination_opening.h"

#include <iterator>
#include <string_view>

#include "actions/run_request.h"
#include "console/file_checks.h"
#include "console/message_line.h"
#include "console/replies.h"
#include "platform/interruption.h"
#include "platform/standard_streams.h"
#include "platform/waits.h"
#include "text/decode/decoder.h"

namespace {

struct OpeningWords {
  std::string_view overwrite;
  std::string_view append;
  std::string_view exists;  // follows the name in the question's first line
};

constexpr OpeningWords kSplitWords{"writing", "appending", " exists."};
constexpr OpeningWords kOtherWords{"written", "appended", " exists"};

constexpr std::string_view kWrittenEarlier = " is not opened: it was written earlier in this run";

// Set apart from a failed open: a result code is never negative.
constexpr int kRefused = -1;

bool AnyIs(const std::vector<FileIdentity>& files, const FileIdentity& id) {
  for (const FileIdentity& f : files)
    if (SameFile(f, id)) return true;
  return false;
}

// ConsoleFileOf, with the console's files asked once a run.
std::string_view KnownConsoleFileOf(const Console& console, const ProtectedFiles& protectedFiles,
                                    const FileIdentity& file) {
  if (!file.exists) return {};  // the same file as none of them
  if (!protectedFiles.consoleKnown) {
    protectedFiles.consoleIn = IdentityOfConsoleStream(console.in);
    protectedFiles.consoleOut = IdentityOfConsoleStream(console.out);
    if (console.standard)
      protectedFiles.consoleError = IdentityOfConsoleStream(StandardErrorHandle());
    protectedFiles.consoleKnown = true;
  }
  if (SameFile(protectedFiles.consoleIn, file)) return "the console's input file";
  if (SameFile(protectedFiles.consoleOut, file)) return "the console's output file";
  if (SameFile(protectedFiles.consoleError, file)) return "the console's error file";
  return {};
}

// What opening a destination takes, decided before anything is shown or touched.
struct OpeningPlan {
  std::string refusal;  // why it is not opened; empty when it is
  bool ask = false;     // the question comes first
  bool append = false;
  std::string_view openWord;
};

// The policy itself, for a name that `FileExists` has taken (so that it ends
// no program).
OpeningPlan PlanOpening(Console& console, const std::string& name, uint8_t outputOption,
                        const OpeningWords& words, const ProtectedFiles& protectedFiles) {
  OpeningPlan plan;
  RequireUsableName(console, name);
  // An option that no settings screen gives is taken as the careful one.
  bool append = outputOption == kAppendNoWarning || outputOption == kAppendWarn;
  bool warn = outputOption != kOverwriteNoWarning && outputOption != kAppendNoWarning;

  // The name itself, not only what it matches as a pattern: a hidden file or a
  // name holding wildcards exists too when an entry of exactly that name does.
  // Anything but a regular file is left to the open, which refuses it. Where
  // there is a regular file it exists, whatever the pattern matches.
  EntryKind entry = KindOfEntry(name);
  bool exists = entry == EntryKind::kRegularFile || FileExists(console, name);

  // Compared by identity, so that another name for the same file (a link,
  // "./" in front) is caught too, and whether or not it counts as existing.
  FileIdentity id = IdentityOf(name);
  if (AnyIs(protectedFiles.sources, id)) {
    plan.refusal = " is not opened: it is a source of this run";
    return plan;
  }
  if (std::string_view file = KnownConsoleFileOf(console, protectedFiles, id); !file.empty()) {
    plan.refusal = " is not opened: it is " + std::string(file);
    return plan;
  }
  if (!append && HoldsIdentity(protectedFiles.written, id)) {
    plan.refusal = kWrittenEarlier;
    return plan;
  }

  if (exists && entry != EntryKind::kOther && outputOption == kRefuseExisting) {
    plan.refusal = " exists; give --overwrite or --append to write to it";
    return plan;
  }
  if (exists && entry != EntryKind::kOther) {
    plan.append = append;
    plan.ask = warn;
    plan.openWord = append ? words.append : words.overwrite;
  } else {
    plan.openWord = words.overwrite;
  }
  return plan;
}

// Opens by the plan. Returns 0 when the file is open, kRefused after a
// refusal (reported here), or the result code of a failed open (not reported).
int OpenDestination(Console& console, const std::string& name, uint8_t outputOption,
                    const OpeningWords& words, ProtectedFiles& protectedFiles,
                    TextWriter& destination, std::string& openWord) {
  OpeningPlan plan = PlanOpening(console, name, outputOption, words, protectedFiles);
  if (!plan.refusal.empty()) {
    WriteMessageLine(console, " " + name + plan.refusal);
    return kRefused;
  }
  openWord = plan.openWord;
  if (plan.ask) {
    WriteMessageLine(console, " " + name + std::string(words.exists));
    ConsoleWrite(console, plan.append ? " Press Enter to append (or type c to cancel) > "
                                      : " Press Enter to overwrite (or type c to cancel) > ");
    AskCancel(console);
  }
  int result = plan.append ? AppendTextFile(destination, name) : CreateTextFile(destination, name);
  if (result == 0) AddIdentity(protectedFiles.written, IdentityOfWriter(destination));
  return result;
}

}  // namespace

std::string_view ConsoleFileOf(const Console& console, const FileIdentity& file) {
  if (SameFile(IdentityOfConsoleStream(console.in), file)) return "the console's input file";
  if (SameFile(IdentityOfConsoleStream(console.out), file)) return "the console's output file";
  if (console.standard && SameFile(IdentityOfConsoleStream(StandardErrorHandle()), file))
    return "the console's error file";
  return {};
}

void AskCancel(Console& console) {
  std::string reply = ConsoleReadAnswer(console, 9);
  if (reply.empty()) return;
  WriteMessageLine(console, " Run cancelled");
  Delay(kCancelPauseTenths);
  QuitProgram(console);
}

bool OpenSplitDestination(Console& console, const std::string& name, uint8_t outputOption,
                          ProtectedFiles& protectedFiles, TextWriter& destination,
                          std::string& openWord) {
  int result = OpenDestination(console, name, outputOption, kSplitWords, protectedFiles,
                               destination, openWord);
  if (result > 0) ReportFailedSplitOpen(console, name, result);
  return result == 0;
}

void ReportFailedSplitOpen(Console& console, std::string_view name, int result) {
  // "ocurred", so spelt, is the program's own text for a failed open.
  WriteMessageLine(console, " A write error (" + std::to_string(result) +
                                ") ocurred while opening " + std::string(name));
}

bool OpenCombineDestination(Console& console, const std::string& name, uint8_t outputOption,
                            ProtectedFiles& protectedFiles, TextWriter& destination,
                            std::string& openWord) {
  return OpenDestination(console, name, outputOption, kOtherWords, protectedFiles, destination,
                         openWord) == 0;
}

namespace {

bool PlanQuietOpening(Console& console, const std::string& name, uint8_t outputOption,
                      const OpeningWords& words, const ProtectedFiles& protectedFiles, bool& append,
                      std::string& openWord) {
  if (!UsableFileName(name)) return false;
  OpeningPlan plan = PlanOpening(console, name, outputOption, words, protectedFiles);
  if (!plan.refusal.empty() || plan.ask) return false;
  append = plan.append;
  openWord = plan.openWord;
  return true;
}

}  // namespace

bool PlanQuietPieceOpening(Console& console, const std::string& name, uint8_t outputOption,
                           const ProtectedFiles& protectedFiles, bool& append,
                           std::string& openWord) {
  return PlanQuietOpening(console, name, outputOption, kOtherWords, protectedFiles, append,
                          openWord);
}

bool PlanQuietSplitOpening(Console& console, const std::string& name, uint8_t outputOption,
                           const ProtectedFiles& protectedFiles, bool& append,
                           std::string& openWord) {
  return PlanQuietOpening(console, name, outputOption, kSplitWords, protectedFiles, append,
                          openWord);
}

void ProtectOpenedFiles(ProtectedFiles& protectedFiles, TextWriter& destination) {
  for (const FileIdentity& id : FilesOpened(destination)) AddIdentity(protectedFiles.written, id);
}

void ReportWrittenEarlier(Console& console, std::string_view name) {
  std::string line = " ";
  line += name;
  line += kWrittenEarlier;
  WriteMessageLine(console, line);
}

bool CloseDestination(Console& console, TextWriter& destination, const std::string& name) {
  int result = CloseTextWriter(destination);
  if (result != 0) ReportWriteFailure(console, name, result);
  return result == 0;
}

void ReportWriteFailure(Console& console, std::string_view name, int error) {
  // Only standard output can lose its reader: the run ends as a reader of
  // standard output asked, with nothing more said.
  if (IsReaderGoneError(error)) ConsoleExit(console, kExitNormal);
  WriteMessageLine(console, " A write error (" + std::to_string(error) +
                                ") occurred while writing " + std::string(name) +
                                "; the file is incomplete");
}

void ReportReadFailure(Console& console, std::string_view source, int error,
                       std::string_view consequence, std::string_view refusal) {
  if (error == kRefusedData && !refusal.empty()) {
    WriteMessageLine(console, " A read error occurred while reading " + std::string(source) +
                                  ": it" + std::string(refusal) + "; " + std::string(consequence));
    return;
  }
  if (IsDecodeError(error)) {
    WriteMessageLine(console, " A read error occurred while reading " + std::string(source) + ": " +
                                  std::string(DecodeErrorMeaning(error)) + "; " +
                                  std::string(consequence));
    return;
  }
  WriteMessageLine(console, " A read error (" + std::to_string(error) +
                                ") occurred while reading " + std::string(source) + "; " +
                                std::string(consequence));
}

void ReportEarlyStop(Console& console, uint64_t written, std::string_view unit,
                     std::string_view source) {
  WriteMessageLine(console, " The run stopped after " + std::to_string(written) + " " +
                                std::string(unit) + "; the rest of " + std::string(source) +
                                " was not written");
}

void StopForWantOfMemory(Console& console, TextWriter& destination, TextReader& source) {
  AbandonTextWriter(destination);
  source = TextReader{};
  // The marks still held are the files touched and not yet reported: those
  // an interruption would name now.
  std::string_view names[8];
  size_t count = IncompleteNames(names, std::size(names));
  for (size_t i = 0; i < count; ++i) {
    // Whole or not at all: the line is made before any of it is written.
    std::string line = " Not enough memory: " + std::string(names[i]) + " is incomplete";
    if (i == 0) ConsoleEndLine(console);
    ConsoleWrite(console, line);
    ConsoleEndLine(console);
  }
  throw;
}
