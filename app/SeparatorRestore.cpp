#include "app/SeparatorRestore.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace mxb {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// The guard whose saved separator is still to be written back; null once written.
std::atomic<DecimalPoint*> armed{nullptr};
struct sigaction previous[kSignalCount];
volatile std::sig_atomic_t installed[kSignalCount] = {};

void RestoreArmed() {
  // The exchange makes the write happen once, whichever way of ending comes first.
  if (DecimalPoint* decimalPoint = armed.exchange(nullptr)) decimalPoint->RestoreDecimalSeparator();
}

void RestoreAtExit() { RestoreArmed(); }

// Only restores, then lets the signal do what it would have done without us. The
// restore is not async-signal-safe in general, but the locale calls it makes are not
// running anywhere else once the main window is up, and the process ends right after.
void RestoreOnSignal(int sig) {
  RestoreArmed();
  for (int i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] == sig && installed[i]) {
      sigaction(sig, &previous[i], nullptr);
      installed[i] = 0;
    }
  }
  std::raise(sig);
}

void InstallSignalHandlers() {
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction current {};
    sigaction(kSignals[i], nullptr, &current);
    // A signal the program was started to ignore (nohup) stays ignored.
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RestoreOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    if (sigaction(kSignals[i], &action, &previous[i]) == 0) installed[i] = 1;
  }
}

void RemoveSignalHandlers() {
  for (int i = 0; i < kSignalCount; ++i) {
    if (!installed[i]) continue;
    sigaction(kSignals[i], &previous[i], nullptr);
    installed[i] = 0;
  }
}

}  // namespace

SeparatorRestore::SeparatorRestore(DecimalPoint& decimalPoint) {
  static const bool atExitRegistered = std::atexit(RestoreAtExit) == 0;
  (void)atExitRegistered;
  armed.store(&decimalPoint);
  InstallSignalHandlers();
}

SeparatorRestore::~SeparatorRestore() {
  RestoreNow();
  RemoveSignalHandlers();
}

void SeparatorRestore::RestoreNow() { RestoreArmed(); }

}  // namespace mxb
