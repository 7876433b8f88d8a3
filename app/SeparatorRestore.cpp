#include "app/SeparatorRestore.h"

#include <atomic>
#include <cstdlib>

namespace mxb {

namespace {

// The guard whose saved separator is still to be written back; null once written.
std::atomic<DecimalPoint*> armed{nullptr};

void RestoreArmed() {
  // The exchange makes the write happen once, whichever way of ending comes first.
  if (DecimalPoint* decimalPoint = armed.exchange(nullptr)) decimalPoint->RestoreDecimalSeparator();
}

void RestoreAtExit() { RestoreArmed(); }

}  // namespace

SeparatorRestore::SeparatorRestore(DecimalPoint& decimalPoint) {
  static const bool atExitRegistered = std::atexit(RestoreAtExit) == 0;
  (void)atExitRegistered;
  armed.store(&decimalPoint);
}

SeparatorRestore::~SeparatorRestore() { RestoreNow(); }

void SeparatorRestore::RestoreNow() { RestoreArmed(); }

}  // namespace mxb
