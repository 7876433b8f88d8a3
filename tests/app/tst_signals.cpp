// SIGINT, SIGTERM and SIGHUP end the program through its event loop: the run ends the
// ordinary way, with the decimal separator put back, and never hangs inside a handler.

#include <signal.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <cstdint>
#include <string>

#include "app/QuitOnSignal.h"
#include "app/SubMain.h"
#include "numeric/Progress.h"
#include "ui/QtDesktop.h"

using namespace mxb;

namespace {

// Whether process pid has a handler of its own for sig, as Linux reports it.
bool CatchesSignal(qint64 pid, int sig) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("SigCgt:")) continue;
    bool ok = false;
    const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
    return ok && (mask >> (sig - 1) & 1u) != 0;
  }
  return false;
}

QWidget* VisibleMainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String("frmMXB") && w->isVisible()) return w;
  }
  return nullptr;
}

}  // namespace

class SignalsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The program is started and signalled again and again, the signal landing at
  // different moments of its start and of its idle loop; it must end by itself every
  // time, with the exit code that names the signal.
  void sigtermEndsTheRunningProgramEveryTime() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A period locale, so that no question keeps the program from starting.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    constexpr int kRuns = 40;
    for (int run = 0; run < kRuns; ++run) {
      QProcess program;
      program.setProcessEnvironment(environment);
      program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      program.start(QStringLiteral(MXB_PROGRAM), QStringList());
      QVERIFY2(program.waitForStarted(20000), qPrintable(program.errorString()));
      const qint64 pid = program.processId();

      // Until the program handles SIGTERM it would only die of it; that is not what
      // is tested here.
      QElapsedTimer clock;
      clock.start();
      while (!CatchesSignal(pid, SIGTERM) && program.state() == QProcess::Running &&
             clock.elapsed() < 20000) {
        QTest::qWait(1);
      }
      QVERIFY2(CatchesSignal(pid, SIGTERM), qPrintable(QStringLiteral("run %1").arg(run)));
      usleep(static_cast<useconds_t>((run % 6) * 4000));

      QCOMPARE(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
      const bool ended = program.waitForFinished(20000);
      if (!ended) program.kill();
      QVERIFY2(ended, qPrintable(QStringLiteral("run %1 hung after SIGTERM").arg(run)));
      QCOMPARE(program.exitStatus(), QProcess::NormalExit);
      QCOMPARE(program.exitCode(), 128 + SIGTERM);
    }
  }

  // Inside a run whose separator was switched, a signal ends the run and the comma
  // comes back, in both the C library and Qt.
  void signalEndsTheRunAndPutsTheSeparatorBack() {
    std::setlocale(LC_NUMERIC, "C.UTF-8");
    const std::string startCNumeric = std::setlocale(LC_NUMERIC, nullptr);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    bool answered = false;
    bool signalled = false;
    QString decimalPointDuringRun;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        answered = true;
        return;
      }
      if (!signalled && VisibleMainWindow() != nullptr) {
        decimalPointDuringRun = QLocale().decimalPoint();
        signalled = true;
        ::kill(::getpid(), SIGTERM);
      }
    });
    poll->start(10);
    // A run that does not end is ended, so the fault fails the test instead of hanging it.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    giveUp.start(20000);

    QtDesktop desktop;
    const int exitCode = RunWorkbench(desktop, "");
    delete poll;

    QVERIFY(answered);
    QVERIFY(signalled);
    QCOMPARE(exitCode, 128 + SIGTERM);
    QCOMPARE(decimalPointDuringRun, QStringLiteral("."));
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    QCOMPARE(std::string(std::setlocale(LC_NUMERIC, nullptr)), startCNumeric);
    QLocale::setDefault(QLocale::system());
  }

  // A signal that comes while a long task computes ends its wait: the task is
  // cancelled, publishes nothing, and the run can end at once.
  void aSignalDuringALongTaskCancelsIt() {
    QuitOnSignal quitOnSignal;
    QtDesktop desktop;
    QElapsedTimer clock;
    clock.start();
    bool gaveUp = false;
    QTimer signal;
    signal.setSingleShot(true);
    QObject::connect(&signal, &QTimer::timeout, [] { ::kill(::getpid(), SIGTERM); });
    signal.start(100);

    const bool finished = desktop.RunLongTask("Eigen(A)", [&] {
      for (std::int64_t step = 0;; ++step) {
        ReportProgress(step % 1000, 1000);
        if (clock.elapsed() > 20000) {
          gaveUp = true;  // nobody cancelled it
          return;
        }
        usleep(1000);
      }
    });

    QVERIFY(!gaveUp);
    QVERIFY(!finished);
    // The run would end now; this test program goes on, so its event loop may run again.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
  }
};

QTEST_MAIN(SignalsTest)
#include "tst_signals.moc"
