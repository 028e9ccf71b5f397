// Interrupted runs. When the user interrupts the program (SIGINT, SIGTERM,
// SIGHUP when its terminal is closed, or SIGQUIT; on Windows the console's
// Ctrl-C or Ctrl-Break), it writes an empty line and " Run interrupted: NAME
// is incomplete" for each destination that is still being written (nothing
// when there is none), removes the work file of a settings save in progress,
// gives back the space reserved past the end of each file still open for
// writing, and then ends by that interruption, as it would have ended
// without all this.
//
// What the interruption concerns is held in a small table of marks in static
// storage, the only storage its handler can reach: the text writer holds one
// for each file it writes and one for the file it reserves space in, the
// settings save one for its work file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/console.h"

// From now on an interruption is answered as above; its report lines go to
// the output of `console`, each ended as that console ends lines.
void CatchInterruptions(const Console& console);

struct InterruptionSlot;
struct InterruptionMark {
  struct Release {
    void operator()(InterruptionSlot* slot) const;
  };
  std::unique_ptr<InterruptionSlot, Release> slot;  // none when the table was full
};

// Until the mark is released, an interruption reports `name` as incomplete
// (its control characters shown as "?", as on the rest of the console).
InterruptionMark MarkIncomplete(std::string_view name);
// Until the mark is released, an interruption removes the file at `path`.
InterruptionMark MarkForRemoval(std::string_view path);
// Until the mark is released, an interruption sets the size of the open file
// `handle` to what it holds, which gives back the space reserved past its
// end. Released before the file is closed, after which the handle may name
// another file.
InterruptionMark MarkForCut(intptr_t handle);

// Brackets each write, reservation, size change or close of a file that an
// interruption may cut, on whatever thread, so that no cut stands beside
// one: a size set while a write is under way could leave a hole of zeros in
// the file. Once an interruption has begun, BeginFileChange never returns:
// the program is ending, and the file keeps what it has.
void BeginFileChange();
void EndFileChange();

// For the platform's handler: takes every mark still held, so that none is
// released or changed from then on, and gives each to `remove` (a path),
// `report` (a whole report line, without its line end) or `cut` (a handle),
// removals first and cuts last, each kind in the order the marks were made.
// The cuts wait (by `pauseBriefly`, a while at most) for the file changes
// under way on other threads to end, and are left out if they do not.
// Only atomic operations and the three calls: safe in a signal handler when
// they are.
void TakeInterruptionMarks(void (*remove)(const char* path),
                           void (*report)(const char* line, size_t size),
                           void (*cut)(intptr_t handle), void (*pauseBriefly)());

// The names an interruption would now report as incomplete, as that report
// shows them, in the order their marks were made: at most `room` of them go
// to `names`, each viewing its mark's text (valid while the mark is held),
// and their count is returned. Nothing is taken or changed, and nothing is
// allocated: a run that cannot go on for want of memory names them so.
size_t IncompleteNames(std::string_view* names, size_t room);
