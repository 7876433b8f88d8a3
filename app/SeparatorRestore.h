#pragma once

#include "core/DecimalPoint.h"

namespace mxb {

// Puts the separator found at start back in force however the run ends: by closing
// the main window, by returning from Main, or by exit(). SIGINT, SIGTERM and SIGHUP
// end the run through the event loop (app/QuitOnSignal), so they take the first way.
// One instance is armed at a time, from the moment the guard let start-up go on.
class SeparatorRestore {
 public:
  explicit SeparatorRestore(DecimalPoint& decimalPoint);
  // Restores, if that has not happened yet.
  ~SeparatorRestore();

  SeparatorRestore(const SeparatorRestore&) = delete;
  SeparatorRestore& operator=(const SeparatorRestore&) = delete;

  // Writes the saved separator back; only the first call of a run writes.
  void RestoreNow();
};

}  // namespace mxb
