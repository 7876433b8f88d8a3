/*
 * Carries one number, the thread cap, between the user's QSettings store, the live setting of the
 * numeric routines and a small dialog. AddThreadSettingsItem pushes the stored value into the live
 * setting before it adds the menu item, and the dialog fills its field from the live setting, not
 * from the store. Accepting the dialog writes both.
 */
#include "ui/ThreadSettings.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QSettings>
#include <QSpinBox>
#include <algorithm>

#include "core/desktop/MachineThreads.h"

namespace mxb {

namespace {

const QString kKey = QStringLiteral("threads");

QSettings Store() { return QSettings(QStringLiteral("Matrivo"), QStringLiteral("Matrivo")); }

}  // namespace

int StoredThreadSetting() {
  bool ok = false;
  // A missing key yields the default 0, text that is no number clears ok, and a stored -3 is
  // raised to 0, so callers never see a negative cap.
  const int threads = Store().value(kKey, 0).toInt(&ok);
  return ok ? std::max(0, threads) : 0;
}

void StoreThreadSetting(int threads) {
  QSettings store = Store();
  if (threads > 0) {
    store.setValue(kKey, threads);
  } else {
    // Zero is kept as an absent key, which StoredThreadSetting reads back as 0 through its
    // default.
    store.remove(kKey);
  }
  store.sync();
}

void ApplyStoredThreadSetting() { SetThreadSetting(StoredThreadSetting()); }

ThreadSettingsDialog::ThreadSettingsDialog(QWidget* owner)
    : QDialog(owner), threads_(new QSpinBox(this)), inForce_(new QLabel(this)) {
  setObjectName(QStringLiteral("frmThreads"));
  setWindowTitle(QStringLiteral("Threads"));
  threads_->setObjectName(QStringLiteral("txtThreads"));
  // A setting made on a larger machine stays as it was unless the person changes it.
  threads_->setRange(0, std::max(Cores(), ThreadSetting()));
  // Qt shows this text in place of the range's minimum, so it stands for 0 only while the range
  // starts at 0.
  threads_->setSpecialValueText(QStringLiteral("Every core"));
  threads_->setValue(ThreadSetting());
  inForce_->setObjectName(QStringLiteral("lblThreadsInForce"));
  inForce_->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("Threads for the computations:"), threads_);
  form->addRow(inForce_);
  form->addRow(buttons);
  ShowInForce();
}

void ThreadSettingsDialog::ShowInForce() {
  // The cap can exceed the machine: a cap of 16 on 8 cores reads "up to 8 of the 8 cores".
  QString text = QStringLiteral("This run's computations use up to %1 of the %2 cores.")
                     .arg(std::min(ThreadCap(), Cores()))
                     .arg(Cores());
  if (const int variable = ThreadsVariable(); variable > 0) {
    text += QStringLiteral(" MATRIVO_THREADS=%1 is set for this run and decides over this setting.")
                .arg(variable);
  }
  inForce_->setText(text);
}

void ThreadSettingsDialog::accept() {
  StoreThreadSetting(threads_->value());
  SetThreadSetting(threads_->value());
  QDialog::accept();
}

QAction* AddThreadSettingsItem(QMainWindow* window) {
  ApplyStoredThreadSetting();
  QAction* item = window->menuBar()->addAction(QStringLiteral("Threads"));
  item->setObjectName(QStringLiteral("mnuThreads"));
  // With the window as context, the connection ends when the window is destroyed, so the captured
  // pointer is not used after that.
  QObject::connect(item, &QAction::triggered, window, [window] {
    auto* dialog = new ThreadSettingsDialog(window);
    // open() returns at once, so the dialog has to outlive this lambda; closing it deletes it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
  });
  return item;
}

}  // namespace mxb
