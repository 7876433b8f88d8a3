#include "ui/QtDesktop.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <atomic>
#include <clocale>
#include <exception>
#include <optional>
#include <thread>

#include "core/desktop/LongTask.h"

#include "ui/AboutWindow.h"
#include "ui/HelpWindow.h"

namespace mxb {

namespace {

// The message texts separate their lines with carriage returns, as the desktop the
// program was designed for does; Qt breaks lines at line feeds.
QString DisplayText(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

QMessageBox::StandardButton ToQt(Answer a) {
  switch (a) {
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Ok: break;
  }
  return QMessageBox::Ok;
}

}  // namespace

void QtDesktop::Sync() {
  if (beforeModal_) beforeModal_();
}

Answer QtDesktop::ShowMessage(const MessageRequest& request) {
  Sync();
  QMessageBox box(mainWindow_);
  box.setObjectName(QStringLiteral("MessageBox"));
  box.setWindowTitle(QString::fromStdString(request.caption));
  box.setText(DisplayText(request.text));
  box.setIcon(request.icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon);
  if (request.buttons == MessageButtons::YesNoCancel) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setDefaultButton(ToQt(request.defaultButton == Answer::Ok ? Answer::Yes
                                                                  : request.defaultButton));
    box.setEscapeButton(QMessageBox::Cancel);
  } else if (request.buttons == MessageButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(ToQt(request.defaultButton == Answer::Ok ? Answer::Yes
                                                                  : request.defaultButton));
    box.setEscapeButton(QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: break;
  }
  switch (request.buttons) {
    case MessageButtons::Ok: return Answer::Ok;
    case MessageButtons::YesNo: return Answer::No;
    case MessageButtons::YesNoCancel: break;
  }
  return Answer::Cancel;
}

QString FileDialogFilters(FileDialogFor purpose) {
  const QString project = QStringLiteral("Project files (*.mxb)");
  const QString all = QStringLiteral("All files (*)");
  if (purpose == FileDialogFor::Exchange) {
    return QStringLiteral("CSV and Matrix Market files (*.csv *.tsv *.mtx *.mm);;CSV files (*.csv *.tsv);;"
                          "Matrix Market files (*.mtx *.mm);;") +
           all;
  }
  return purpose == FileDialogFor::Project ? project + QStringLiteral(";;") + all
                                           : all + QStringLiteral(";;") + project;
}

std::string QtDesktop::ChooseFileToOpen(FileDialogFor purpose) {
  Sync();
  return QFileDialog::getOpenFileName(mainWindow_, {}, {}, FileDialogFilters(purpose)).toStdString();
}

std::string QtDesktop::ChooseFileToSave(FileDialogFor purpose) {
  Sync();
  return QFileDialog::getSaveFileName(mainWindow_, {}, {}, FileDialogFilters(purpose)).toStdString();
}

void QtDesktop::Beep() { QApplication::beep(); }

void QtDesktop::RaiseMainWindow() {
  // The windows that the handler showed are brought out first, so the main window
  // really ends up in front of them.
  Sync();
  if (mainWindow_) {
    mainWindow_->raise();
    mainWindow_->activateWindow();
  }
}

void QtDesktop::ProcessPendingEvents() {
  Sync();
  // Paints and window-system events only: a click queued while a task runs must wait
  // for the task to end, or another handler would run in the middle of this one.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

namespace {

// How long a task runs before its progress dialog appears.
constexpr int kQuietMilliseconds = 500;

// Refuses every close request while a task runs: the windows it would close are the
// ones the task's result is about to reach.
class CloseGuard : public QObject {
 public:
  CloseGuard() { qApp->installEventFilter(this); }
  ~CloseGuard() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    event->ignore();
    return true;
  }
};

}  // namespace

bool QtDesktop::RunLongTask(std::string_view caption, const std::function<void()>& work) {
  Sync();
  struct Shared : ProgressSink {
    std::atomic<bool> cancel{false};
    std::atomic<int> permille{0};
    std::atomic<bool> done{false};
    bool Advance(double fraction) override {
      permille.store(static_cast<int>(fraction * 1000.0), std::memory_order_relaxed);
      return !cancel.load(std::memory_order_relaxed);
    }
  } shared;
  bool cancelled = false;
  std::exception_ptr error;
  QEventLoop loop;
  CloseGuard guard;

  const auto run = [&] {
    ProgressScope scope(&shared);
    try {
      work();
    } catch (const TaskCancelled&) {
      cancelled = true;
    } catch (...) {
      error = std::current_exception();
    }
  };
  std::optional<std::thread> worker = TryStartThread([&] {
    run();
    shared.done.store(true);
    QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  if (!worker) {
    // The system gives no thread (its limits are reached): the work runs here, to its
    // end, without a dialog, and the windows wait for it as for any handler.
    run();
    Sync();
    if (error) std::rethrow_exception(error);
    return !cancelled;
  }

  // A short task ends before anyone could see a dialog: the windows only repaint.
  QTimer::singleShot(kQuietMilliseconds, &loop, [&loop] { loop.quit(); });
  loop.exec(QEventLoop::ExcludeUserInputEvents);

  if (!shared.done.load()) {
    const QString name = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    QProgressDialog dialog(name + QStringLiteral(" is being computed..."), QStringLiteral("Cancel"), 0, 1000,
                           mainWindow_);
    dialog.setObjectName(QStringLiteral("frmProgress"));
    dialog.setWindowTitle(name);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
      shared.cancel.store(true);
      dialog.setLabelText(name + QStringLiteral(" is being cancelled..."));
    });
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, &dialog, [&] {
      if (!dialog.wasCanceled()) dialog.setValue(shared.permille.load(std::memory_order_relaxed));
    });
    ticks.start(50);
    dialog.setValue(shared.permille.load());
    dialog.show();
    // The dialog is modal: it alone takes input, its Cancel among it.
    if (!shared.done.load()) loop.exec();
    ticks.stop();
  }
  // The loop ends before the work only when the whole run is ending (a signal asked
  // the event loop to quit): the work is cancelled then, not waited for.
  if (!shared.done.load()) shared.cancel.store(true);
  worker->join();
  Sync();
  if (error) std::rethrow_exception(error);
  return !cancelled;
}

std::string QtDesktop::ClipboardText() {
  return QGuiApplication::clipboard()->text().toStdString();
}

void QtDesktop::SetClipboardText(std::string_view text) {
  QGuiApplication::clipboard()->setText(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::uint32_t QtDesktop::ClockSeed() {
  return static_cast<std::uint32_t>(QDateTime::currentMSecsSinceEpoch());
}

std::string QtDesktop::ReadDecimalSeparator() {
  // The default locale starts as the system locale and is what Qt formats numbers
  // with; after a switch it is the period locale, so a second read sees the period.
  return QLocale().decimalPoint().toStdString();
}

void QtDesktop::WriteDecimalSeparator(std::string_view separator) {
  if (separator == ".") {
    // A period already in force in both stays as it is: the write at the end of a
    // run that started with a period must leave the locales as they were found.
    const std::lconv* c = std::localeconv();
    if (!beforeSwitch_ && QLocale().decimalPoint() == QLatin1String(".") && c != nullptr &&
        std::string_view(c->decimal_point) == ".") {
      return;
    }
    if (!beforeSwitch_) {
      const char* current = std::setlocale(LC_NUMERIC, nullptr);
      beforeSwitch_ = NumberLocale{current != nullptr ? current : "C", QLocale()};
    }
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
    return;
  }
  if (beforeSwitch_) {
    std::setlocale(LC_NUMERIC, beforeSwitch_->cNumeric.c_str());
    QLocale::setDefault(beforeSwitch_->qt);
    beforeSwitch_.reset();
  }
}

// --- Desktop integration ---

QtDesktop::~QtDesktop() {
  // Windows the main window did not take with it (there was none) go here.
  delete help_.data();
  delete about_.data();
}

HelpWindow* QtDesktop::helpWindow() const { return help_; }
AboutWindow* QtDesktop::aboutWindow() const { return about_; }

std::string QtDesktop::ProgramFolder() {
  if (programFolder_) return *programFolder_;
  return QCoreApplication::applicationDirPath().toStdString();
}

std::string QtDesktop::EnvironmentVariable(const std::string& name) {
  return qEnvironmentVariable(name.c_str()).toStdString();
}

void QtDesktop::ShowHelpContents(const std::string& helpFile) {
  Sync();
  if (!help_) help_ = new HelpWindow(mainWindow_);
  help_->OpenContents(helpFile);
  help_->showNormal();
  help_->raise();
  help_->activateWindow();
}

void QtDesktop::ShowAboutWindow(const std::vector<std::string>& lines) {
  if (!about_) about_ = new AboutWindow(mainWindow_);
  about_->show();
  about_->raise();
  about_->Print(lines);
}

bool QtDesktop::RunToolIfPresent(const std::string& tool, const std::vector<std::string>& arguments) {
  const QString program = QStandardPaths::findExecutable(QString::fromStdString(tool));
  if (program.isEmpty()) return false;
  QStringList args;
  for (const std::string& a : arguments) args << QString::fromStdString(a);
  QProcess process;
  process.setProgram(program);
  process.setArguments(args);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start();
  // The desktop's tools finish in a moment; one that hangs is not waited for forever.
  if (process.waitForStarted() && !process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
  }
  return true;
}

}  // namespace mxb
