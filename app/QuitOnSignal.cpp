#include "app/QuitOnSignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace mxb {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

struct sigaction previous[kSignalCount];
bool installed[kSignalCount] = {};
// The pipe's ends; the handler writes to [1]. -1 while no instance exists.
int pipeEnds[2] = {-1, -1};

// write() is async-signal-safe; nothing else is done here. errno belongs to the
// interrupted code, so it is put back. A full pipe already holds a request to quit.
void RequestQuit(int sig) {
  const int savedErrno = errno;
  const auto number = static_cast<unsigned char>(sig);
  if (pipeEnds[1] >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &number, 1);
  }
  errno = savedErrno;
}

}  // namespace

QuitOnSignal::QuitOnSignal(QObject* parent) : QObject(parent) {
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
    // Without a pipe the signals keep their usual effect.
    pipeEnds[0] = pipeEnds[1] = -1;
    return;
  }
  notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { OnReadable(); });

  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction current {};
    sigaction(kSignals[i], nullptr, &current);
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RequestQuit;
    sigemptyset(&action.sa_mask);
    // A system call the signal interrupts goes on afterwards.
    action.sa_flags = SA_RESTART;
    if (sigaction(kSignals[i], &action, &previous[i]) == 0) installed[i] = true;
  }
}

QuitOnSignal::~QuitOnSignal() {
  // The handlers go before the pipe, so none writes to a closed end.
  for (int i = 0; i < kSignalCount; ++i) {
    if (!installed[i]) continue;
    sigaction(kSignals[i], &previous[i], nullptr);
    installed[i] = false;
  }
  delete notifier_;
  notifier_ = nullptr;
  for (int& end : pipeEnds) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

void QuitOnSignal::OnReadable() {
  unsigned char number = 0;
  int last = 0;
  // Several signals may have come at once; the last one names the end. Ending the
  // event loop also ends a modal box that is open: it answers Cancel.
  while (::read(pipeEnds[0], &number, 1) == 1) last = number;
  if (last != 0) QCoreApplication::exit(128 + last);
}

}  // namespace mxb
