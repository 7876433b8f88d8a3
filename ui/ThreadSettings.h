#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QMainWindow;
class QSpinBox;

namespace mxb {

// The person's cap on the threads of the computations, stored per user (QSettings,
// organisation and application "Matrivo", key "threads"); 0 or none: every core. The
// variable MATRIVO_THREADS of a run wins over it.
int StoredThreadSetting();
void StoreThreadSetting(int threads);
// Hands the stored setting to the numeric routines' teams.
void ApplyStoredThreadSetting();

// "Threads": one field for the cap, 0 shown as "Every core", and a line that says
// what the computations use now (and that MATRIVO_THREADS decides this run when it
// is set). OK stores the field and applies it at once; Cancel changes nothing.
class ThreadSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ThreadSettingsDialog(QWidget* owner);

  void accept() override;

 private:
  void ShowInForce();

  QSpinBox* threads_;
  QLabel* inForce_;
};

// Applies the stored setting and adds the menu bar's item "Threads" (mnuThreads),
// which opens the dialog, to the window; returns the item.
QAction* AddThreadSettingsItem(QMainWindow* window);

}  // namespace mxb
