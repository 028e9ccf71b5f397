#include "driver/program.h"

#include <iterator>
#include <string>

#include "actions/combine/combine.h"
#include "actions/custom_split/custom_split.h"
#include "actions/split/split.h"
#include "console/command_parameter.h"
#include "console/message_line.h"
#include "console/quoted_line.h"
#include "console/replies.h"
#include "console/text.h"
#include "driver/banner.h"
#include "platform/file_names.h"
#include "screen/edit_item.h"
#include "screen/screen_actions.h"
#include "screen/screen_request.h"
#include "screen/show_settings.h"
#include "screen/validate.h"
#include "settings/settings_file.h"

namespace {

bool HoldsDirectorySeparator(std::string_view text) {
  for (char c : text)
    if (IsDirectorySeparator(c)) return true;
  return false;
}

// Puts the parameter's directory in front of every list entry without one.
void ApplyParameter(Settings& settings, const std::string& parameter,
                    const std::string& directory) {
  settings.action = kSplit;
  Assign(settings.splitSource, parameter);
  Assign(settings.combineDestination, parameter);
  for (int i = 0; i < kListEntries; ++i) {
    for (FileName* entry : {&settings.combineSources[i], &settings.splitDestinations[i]}) {
      std::string_view text = View(*entry);
      // A directory in front of an empty entry or of kAsRequired would turn it into a file name,
      // so both are left alone. With "games/", a.pgn becomes games/a.pgn, while old/a.pgn stays.
      if (text.empty() || text == kAsRequired || HoldsDirectorySeparator(text)) continue;
      Assign(*entry, directory + std::string(text));
    }
  }
}

// The run of each action, in the order of the screen's table.
using ActionRun = bool (*)(Console& console, const RunRequest& request);
constexpr ActionRun kActionRuns[] = {RunCombine, RunSplit, RunCustomSplit};
static_assert(std::size(kActionRuns) == kActionCount);

}  // namespace

bool RunRequestedAction(Console& console, const RunRequest& request) {
  // A byte no action has runs nothing and fails nothing.
  return FindScreenAction(request.action) ? kActionRuns[request.action](console, request) : true;
}

bool RunChosenAction(Console& console, const Settings& settings) {
  return RunRequestedAction(console, ScreenRunRequest(settings));
}

void RunProgram(Console& console, const CommandLine& commandLine) {
  SetConsoleGeometry(console);
  std::string commandParameter, parameterDirectory;
  // Lower-cased only where names are case-blind: where case counts, it
  // would name another file, so the parameter is kept as typed.
  if (GetSingleParameter(console, commandLine, commandParameter, kNameCapacity)) {
    if (FileNamesAreCaseBlind()) LowerCaseAscii(commandParameter);
    parameterDirectory = DirectoryPart(commandParameter);
  }
  bool deleteHintPending = true;
  Settings settings;
  // Kept whole: a cut path would name some other file.
  std::string settingsFilePath = parameterDirectory + "Parvex.INI";
  if (!LoadSettings(console, settingsFilePath, settings)) SetDefaultSettings(settings);
  if (!parameterDirectory.empty()) ApplyParameter(settings, commandParameter, parameterDirectory);
  ShowBanner(console);

  bool accepted = false;
  while (!accepted) {
    ShowSettings(console, settings);
    ConsoleEndLine(console);
    ConsoleWrite(console, "         Change item number? > ");
    std::string itemLine = TypedItemLine(ConsoleReadAnswer(console, kQuotedLineRoom));
    NormalizeBlanks(itemLine);
    ReplaceFirst(" ", " : ", itemLine);
    if (itemLine.size() == 1 && (itemLine[0] == '0' || itemLine[0] == 'Q' || itemLine[0] == 'q'))
      QuitProgram(console);
    if (itemLine.empty()) {
      accepted = ValidateSettings(console, settings, settingsFilePath);
    } else if (itemLine[0] == 'H' || itemLine[0] == 'h') {
      ShowHelp(console);
    } else {
      EditItem(console, itemLine, settings, deleteHintPending);
    }
  }

  CompactSettings(settings);
  SaveSettings(settingsFilePath, settings);
  WriteMessageLine(console, " Beginning...");
  bool succeeded = RunChosenAction(console, settings);
  ConsoleEndLine(console);
  ConsoleWrite(console, " Done. Press Enter... ");
  std::string ignored;
  ConsoleReadLine(console, 0, ignored);  // the end of input here is an ordinary end
  ConsoleExit(console, succeeded ? kExitNormal : kExitFailure);
}
