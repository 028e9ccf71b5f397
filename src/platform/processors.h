// How many processors the process may run on.
#pragma once

// The processors this process is allowed to run on (at least 1). With only
// one, a second thread cannot work while the first does: the text files then
// read and write in place.
int UsableProcessors();
