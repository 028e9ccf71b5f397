// The choice prompts for the settings that are not file names. Each takes a
// preset answer (the data typed after the item number): an empty preset shows
// the prompt, a valid one is taken silently, a bad one is answered with its
// message and the prompt. Bad answers are asked again; there is no quit answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "settings/settings.h"

// The action menu, one choice per action; an empty answer is the first, Combine.
ActionKind ChooseAction(Console& console, std::string_view preset);
// The output handling menu; an empty answer keeps `current`.
OutputOption ChooseOutputOption(Console& console, OutputOption current, std::string_view preset);
// Games per output file, kFewestGamesPerFile to kMostGamesPerFile; an empty answer stands for
// `current`.
int16_t AskGamesPerFile(Console& console, int16_t current, std::string_view preset);
// The signal string, at most 9 characters; an empty answer is "<<".
std::string AskSignalString(Console& console, std::string_view preset);
