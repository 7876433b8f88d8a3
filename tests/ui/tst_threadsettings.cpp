// The thread setting: the menu item "Threads" and its dialog on the real main
// window, the stored per-user value that a later run reads, and MATRIVO_THREADS,
// which wins over it.

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "numeric/Threads.h"
#include "support/ScreenRig.h"
#include "support/Screenshots.h"
#include "ui/MainWindow.h"
#include "ui/ThreadSettings.h"

using namespace mxb;

class TestThreadSettings : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir settings_;
  std::unique_ptr<test::ScreenRig> rig_;

  // The menu bar's item, clicked as a person does; returns the dialog it opened.
  ThreadSettingsDialog* OpenDialog() {
    QMenuBar* bar = rig_->screen.mainWindow().menuBar();
    auto* item = rig_->screen.mainWindow().findChild<QAction*>(QStringLiteral("mnuThreads"));
    if (item == nullptr) return nullptr;
    test::KeepScreenshot(*bar, QStringLiteral("menu-bar"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(item).center());
    ThreadSettingsDialog* dialog = nullptr;
    const bool shown = QTest::qWaitFor([&] {
      dialog = rig_->screen.mainWindow().findChild<ThreadSettingsDialog*>();
      return dialog != nullptr && dialog->isVisible();
    });
    return shown ? dialog : nullptr;
  }
  static QSpinBox* Field(ThreadSettingsDialog* d) {
    return d->findChild<QSpinBox*>(QStringLiteral("txtThreads"));
  }
  static QString InForce(ThreadSettingsDialog* d) {
    return d->findChild<QLabel*>(QStringLiteral("lblThreadsInForce"))->text();
  }
  static void Press(ThreadSettingsDialog* d, QDialogButtonBox::StandardButton which) {
    QTest::mouseClick(d->findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
  }
  static void TypeThreads(QSpinBox* field, const char* text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
  }
  static void SetVariable(const char* value) {
    if (value != nullptr) {
      setenv("MATRIVO_THREADS", value, 1);
    } else {
      unsetenv("MATRIVO_THREADS");
    }
    ReadThreadsVariable();
  }

 private Q_SLOTS:
  void initTestCase() {
    // This program's settings go into a folder of its own, never the person's.
    QVERIFY(settings_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
    SetVariable(nullptr);
  }
  void init() {
    StoreThreadSetting(0);
    SetVariable(nullptr);
    rig_ = std::make_unique<test::ScreenRig>();
    QVERIFY(rig_->Start());
  }
  void cleanup() {
    rig_.reset();
    SetVariable(nullptr);
    SetThreadSetting(0);
  }

  // Typed into the field and confirmed, the setting caps the teams at once and is
  // there for the next run; Cancel changes nothing.
  void theFieldCapsTheTeamsAndIsStoredForLaterRuns() {
    if (Cores() < 3) QSKIP("fewer than three cores: no cap to show");
    ThreadSettingsDialog* dialog = OpenDialog();
    QVERIFY(dialog != nullptr);
    QCOMPARE(Field(dialog)->text(), QStringLiteral("Every core"));
    QVERIFY(InForce(dialog).contains(QStringLiteral("up to %1 of the %1 cores").arg(Cores())));
    TypeThreads(Field(dialog), "2");
    test::KeepScreenshot(*dialog, QStringLiteral("threads-dialog"));
    Press(dialog, QDialogButtonBox::Ok);
    QTRY_VERIFY(rig_->screen.mainWindow().findChild<ThreadSettingsDialog*>() == nullptr);
    QCOMPARE(ThreadCap(), 2);
    QCOMPARE(ThreadLimit(), 2);
    QCOMPARE(StoredThreadSetting(), 2);

    dialog = OpenDialog();
    QVERIFY(dialog != nullptr);
    QCOMPARE(Field(dialog)->value(), 2);
    TypeThreads(Field(dialog), "1");
    Press(dialog, QDialogButtonBox::Cancel);
    QTRY_VERIFY(rig_->screen.mainWindow().findChild<ThreadSettingsDialog*>() == nullptr);
    QCOMPARE(ThreadCap(), 2);
    QCOMPARE(StoredThreadSetting(), 2);

    // A later run: its main window reads the stored setting.
    rig_.reset();
    SetThreadSetting(0);
    QCOMPARE(ThreadCap(), Cores());
    rig_ = std::make_unique<test::ScreenRig>();
    QCOMPARE(ThreadCap(), 2);

    // "Every core" (0) removes the setting.
    QVERIFY(rig_->Start());
    dialog = OpenDialog();
    QVERIFY(dialog != nullptr);
    Field(dialog)->setValue(0);
    Press(dialog, QDialogButtonBox::Ok);
    QTRY_VERIFY(rig_->screen.mainWindow().findChild<ThreadSettingsDialog*>() == nullptr);
    QCOMPARE(ThreadCap(), Cores());
    QVERIFY(!QSettings(QStringLiteral("Matrivo"), QStringLiteral("Matrivo")).contains(QStringLiteral("threads")));
  }

  // MATRIVO_THREADS decides the run over the stored setting, and the dialog says so;
  // the setting is still stored for runs without the variable.
  void theVariableWinsOverTheSetting() {
    StoreThreadSetting(3);
    SetVariable("1");
    rig_ = std::make_unique<test::ScreenRig>();
    QVERIFY(rig_->Start());
    QCOMPARE(ThreadSetting(), 3);
    QCOMPARE(ThreadCap(), 1);
    ThreadSettingsDialog* dialog = OpenDialog();
    QVERIFY(dialog != nullptr);
    QCOMPARE(Field(dialog)->value(), 3);
    QVERIFY(InForce(dialog).contains(QStringLiteral("up to 1 of the")));
    QVERIFY(InForce(dialog).contains(QStringLiteral("MATRIVO_THREADS=1 is set for this run")));
    test::KeepScreenshot(*dialog, QStringLiteral("threads-dialog-variable"));
    Press(dialog, QDialogButtonBox::Ok);
    QTRY_VERIFY(rig_->screen.mainWindow().findChild<ThreadSettingsDialog*>() == nullptr);
    QCOMPARE(ThreadCap(), 1);
    SetVariable(nullptr);
    QCOMPARE(ThreadCap(), 3);
  }

  // A stored value that is no number, or below 0, means every core.
  void aBrokenStoredValueMeansEveryCore() {
    for (const QVariant& stored : {QVariant(QStringLiteral("many")), QVariant(-4)}) {
      QSettings(QStringLiteral("Matrivo"), QStringLiteral("Matrivo")).setValue(QStringLiteral("threads"), stored);
      QCOMPARE(StoredThreadSetting(), 0);
      ApplyStoredThreadSetting();
      QCOMPARE(ThreadCap(), Cores());
    }
  }
};

QTEST_MAIN(TestThreadSettings)
#include "tst_threadsettings.moc"
