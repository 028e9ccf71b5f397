/*
 * Fills, packs and repairs the settings record in place. Assign writes only a length and that many
 * bytes, so the two functions that build a whole record zero it first.
 */
#include "settings/settings.h"

void SetDefaultSettings(Settings& s) {
  // Zero also chooses Combine as the action and leaves the other list entries empty.
  std::memset(&s, 0, sizeof s);
  Assign(s.versionTag, "@3.5");
  s.gamesPerFile = 200;
  Assign(s.signalString, "<<");
  s.outputOption = kOverwriteWarn;
  Assign(s.splitSource, kDefaultFileName);
  Assign(s.combineDestination, kDefaultFileName);
  Assign(s.combineSources[0], kDefaultFirstEntry);
  Assign(s.combineSources[1], kDefaultSecondEntry);
  Assign(s.splitDestinations[0], kDefaultFirstEntry);
  Assign(s.splitDestinations[1], kDefaultSecondEntry);
  Assign(s.splitDestinations[2], kAsRequired);
}

void CompactSettings(Settings& s) {
  Settings packed;
  // Only the bytes in use are carried into the zeroed record, so leftovers of longer texts vanish;
  // codecHeader and endByte are not copied and end as zero.
  std::memset(&packed, 0, sizeof packed);
  Assign(packed.versionTag, View(s.versionTag));
  packed.action = s.action;
  packed.outputOption = s.outputOption;
  packed.gamesPerFile = s.gamesPerFile;
  Assign(packed.signalString, View(s.signalString));
  Assign(packed.splitSource, View(s.splitSource));
  Assign(packed.combineDestination, View(s.combineDestination));
  int sources = 0, destinations = 0;
  for (int i = 0; i < kListEntries; ++i) {
    if (s.combineSources[i].length != 0)
      Assign(packed.combineSources[sources++], View(s.combineSources[i]));
    if (s.splitDestinations[i].length != 0)
      Assign(packed.splitDestinations[destinations++], View(s.splitDestinations[i]));
  }
  s = packed;
}

void TerminateDestinationList(Settings& s) {
  int n = kListEntries;
  // Trailing empty and "+" entries are peeled off: from a, b, "+" and seven empty ones, n ends at
  // 2 and "+" goes back to index 2. With ten named entries n stays 10 and no "+" is added.
  while (n >= 1 && (s.splitDestinations[n - 1].length == 0 ||
                    View(s.splitDestinations[n - 1]) == kAsRequired)) {
    s.splitDestinations[n - 1].length = 0;
    --n;
  }
  if (n == 0) {
    Assign(s.splitDestinations[0], kDefaultFirstEntry);
    Assign(s.splitDestinations[1], kAsRequired);
  } else if (n < kListEntries) {
    Assign(s.splitDestinations[n], kAsRequired);
  }
}
