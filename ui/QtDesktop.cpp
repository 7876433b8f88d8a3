#include "ui/QtDesktop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <clocale>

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

std::string QtDesktop::ChooseFileToOpen() {
  Sync();
  return QFileDialog::getOpenFileName(mainWindow_).toStdString();
}

std::string QtDesktop::ChooseFileToSave() {
  Sync();
  return QFileDialog::getSaveFileName(mainWindow_).toStdString();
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

}  // namespace mxb
