#pragma once

#include <QObject>

class QSocketNotifier;

namespace mxb {

// Ends the run through the event loop when SIGINT, SIGTERM or SIGHUP arrives. The
// handler only writes the signal's number into a pipe, which is all a handler may
// safely do; the event loop reads it and quits with 128 + the number as exit code,
// so the run ends the ordinary way and everything it puts back at its end (the
// decimal separator) goes back there, outside any handler. A signal the program was
// started to ignore (nohup) stays ignored. One instance at a time.
class QuitOnSignal : public QObject {
  Q_OBJECT
 public:
  explicit QuitOnSignal(QObject* parent = nullptr);
  // Hands the signals back to whoever handled them before.
  ~QuitOnSignal() override;

  QuitOnSignal(const QuitOnSignal&) = delete;
  QuitOnSignal& operator=(const QuitOnSignal&) = delete;

 private:
  void OnReadable();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace mxb
