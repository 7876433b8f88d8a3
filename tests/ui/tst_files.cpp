/*
 * Saves projects and matrices to real files in a temporary directory, reads them back and checks
 * what the windows then show. Each test starts its own workbench, and those that check a whole
 * project start a second one, so that what appears there can come only from the file. The answer
 * for a file dialog is queued in desktop.fileNames before the click that brings the dialog up.
 * Failures are looked for in the desktop's recorded messages.
 */
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

#include "core/grids/Populate.h"
#include "support/ScreenRig.h"

using mxb::FrameId;

// Projects and matrix files as a person meets them: the File menu and the frame
// buttons of the real windows, with the file dialogs answered by script.
class TestFiles : public QObject {
  Q_OBJECT

 private:
  // Shared by all tests of the class and deleted with it, so each test uses file names of its own.
  QTemporaryDir dir;

  // Returns null when the rig does not start, and the caller checks for that. QVERIFY cannot be
  // used here, because it leaves the function with a plain return and this one returns a value.
  static std::unique_ptr<mxb::test::ScreenRig> StartedRig() {
    auto rig = std::make_unique<mxb::test::ScreenRig>();
    mxb::ComputeColumnWidths(rig->core.wb, rig->screen.gridWindows().ReadDefaultColumnWidth());
    if (!rig->Start()) return nullptr;
    return rig;
  }
  std::string Path(const char* name) const {
    return dir.filePath(QLatin1String(name)).toStdString();
  }

  // Chooses an item of the File menu the way a mouse does: open the menu, click the
  // item.
  static void ChooseFromFileMenu(mxb::test::ScreenRig& rig, const char* item) {
    QMenuBar* bar = rig.screen.mainWindow().menuBar();
    auto* file = bar->findChild<QMenu*>(QStringLiteral("mnuFile"));
    QVERIFY(file != nullptr);
    QAction* action = rig.screen.mainWindow().menuItem(item);
    QVERIFY(action != nullptr);
    // A click on a greyed item would do nothing, so this check makes the cause plain before the
    // menu opens.
    QVERIFY(action->isEnabled());
    // popup returns at once, whereas exec would wait for a choice and the click below would never
    // be sent.
    file->popup(bar->mapToGlobal(bar->actionGeometry(file->menuAction()).bottomLeft()));
    QTRY_VERIFY(file->isVisible());
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(action).center());
    QTRY_VERIFY(!file->isVisible());
  }

  static void TypeA(mxb::test::ScreenRig& rig, const char* const* entries, int count) {
    rig.Click("cmdCreateA");  // 2 by 2 as the boxes start
    QWidget* a = rig.GridWindow(FrameId::A);
    QTRY_VERIFY(a != nullptr && a->isVisible());
    auto* grid = a->findChild<QTableView*>(QStringLiteral("MSFlexGridA"));
    QVERIFY(grid != nullptr);
    grid->setFocus();
    // The first character typed on the grid opens the editor, which takes the rest.
    QTest::keyClicks(grid, QString(QLatin1Char(entries[0][0])));
    auto* editor = a->findChild<QLineEdit*>(QStringLiteral("txtDataEntry"));
    QVERIFY(editor != nullptr);
    // For "1.5" the grid got "1" and the editor gets ".5". For a one-character entry such as "7"
    // nothing is left to type.
    QTest::keyClicks(editor, QLatin1String(entries[0] + 1));
    for (int k = 1; k < count; ++k) {
      // Entries run row by row: Right steps to the next cell and wraps at the end of a row, so
      // entry 2 of a 2 by 2 matrix goes to (2,1).
      QTest::keyClick(editor, Qt::Key_Right);
      QTest::keyClicks(editor, entries[k]);
    }
  }

 private Q_SLOTS:
  // Runs once before the tests; without a valid directory none of the paths would be usable.
  void initTestCase() { QVERIFY(dir.isValid()); }

  void saveAProjectAndOpenItInAnotherWorkbench() {
    auto first = StartedRig();
    QVERIFY(first != nullptr);
    const char* entries[] = {"1.5", "2", "3", "-4"};
    TypeA(*first, entries, 4);
    first->Click("cmdTask(3)");
    // 1.5 * -4 - 2 * 3 = -12.
    QCOMPARE(first->Control<QLabel>("lblDeterminantOfA")->text(), QStringLiteral("-12"));

    first->desktop.fileNames.push_back(Path("mine"));
    ChooseFromFileMenu(*first, "mnuSaveAs");
    QVERIFY2(first->desktop.messages.empty(), first->desktop.lastText().c_str());
    // The name was given without an extension, and the project is written with .mxb added. Opening
    // by the same bare name below finds that file.
    QVERIFY(QFile::exists(QString::fromStdString(Path("mine.mxb"))));

    auto second = StartedRig();
    QVERIFY(second != nullptr);
    second->desktop.fileNames.push_back(Path("mine"));
    ChooseFromFileMenu(*second, "mnuOpen");
    QVERIFY2(second->desktop.messages.empty(), second->desktop.lastText().c_str());
    QCOMPARE(second->Control<QLineEdit>("txtRowsA")->text(), QStringLiteral("2"));
    // With A loaded, Create is greyed and Clear is offered, just as after creating A by hand.
    QVERIFY(!second->Control("cmdCreateA")->isEnabled());
    QVERIFY(second->Control("cmdClearA")->isEnabled());
    // No task was run in this workbench, so the determinant can only have come from the project
    // file.
    QCOMPARE(second->Control<QLabel>("lblDeterminantOfA")->text(), QStringLiteral("-12"));
    QVERIFY(second->Control("cmdShowResults")->isEnabled());
    // A's grid is filled but its window waits for Show.
    QWidget* a = second->GridWindow(FrameId::A);
    QVERIFY(a != nullptr);
    QVERIFY(!a->isVisible());
    second->Click("cmdShow(0)");
    QTRY_VERIFY(a->isVisible());
    auto* grid = a->findChild<QTableView*>(QStringLiteral("MSFlexGridA"));
    // Model indexes count from 0 without headers, so (0,0) is A(1,1) and (1,1) is A(2,2).
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("1.5"));
    QCOMPARE(grid->model()->index(1, 1).data().toString(), QStringLiteral("-4"));

    // Save Project now writes to the opened file without asking.
    QFile::remove(QString::fromStdString(Path("mine.mxb")));
    ChooseFromFileMenu(*second, "mnuSave");
    // The file was removed first, since otherwise the one from the earlier Save As would satisfy
    // this check.
    QVERIFY(QFile::exists(QString::fromStdString(Path("mine.mxb"))));
  }

  void aRetrievedMatrixGreysOpenProject() {
    auto rig = StartedRig();
    QVERIFY(rig != nullptr);
    const char* entries[] = {"7", "8", "9", "10"};
    TypeA(*rig, entries, 4);
    rig->desktop.fileNames.push_back(Path("a22"));
    rig->Click("cmdSave(0)");
    // Unlike a project, a matrix file keeps the bare name it was given.
    QVERIFY(QFile::exists(QString::fromStdString(Path("a22"))));

    // The same file is named again, because retrieving asks through a dialog of its own.
    rig->desktop.fileNames.push_back(Path("a22"));
    rig->Click("cmdRetrieveB");
    QVERIFY2(rig->desktop.messages.empty(), rig->desktop.lastText().c_str());
    QCOMPARE(rig->Control<QLineEdit>("txtColsB")->text(), QStringLiteral("2"));
    QVERIFY(rig->Control("cmdExchangeAandB")->isEnabled());
    QVERIFY(!rig->screen.mainWindow().menuItem("mnuOpen")->isEnabled());
  }

  void aFileDroppedOntoTheMainWindowOpensAsAProject() {
    // This workbench serves only to produce the project file that is dropped on the other one.
    auto first = StartedRig();
    QVERIFY(first != nullptr);
    const char* entries[] = {"1", "2", "3", "4"};
    TypeA(*first, entries, 4);
    first->desktop.fileNames.push_back(Path("dropped"));
    ChooseFromFileMenu(*first, "mnuSaveAs");

    auto rig = StartedRig();
    QVERIFY(rig != nullptr);
    QMimeData data;
    // The second file does not exist, yet no message is expected below: only the first of several
    // dropped files is opened.
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Path("dropped.mxb"))),
                  QUrl::fromLocalFile(QStringLiteral("/nowhere/else.mxb"))});
    QWidget& main = rig->screen.mainWindow();
    const QPointF at(main.width() / 2.0, main.height() / 2.0);
    // Both events hold a pointer to data, which therefore has to outlive them. The enter event
    // goes first and must be accepted, as in a real drag, where a refused one means no drop
    // follows.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns after the window has handled the drop, so the results can be checked
    // without waiting.
    QApplication::sendEvent(&main, &drop);
    QVERIFY2(rig->desktop.messages.empty(), rig->desktop.lastText().c_str());
    QCOMPARE(rig->Control<QLineEdit>("txtRowsA")->text(), QStringLiteral("2"));
    QVERIFY(!rig->Control("cmdCreateA")->isEnabled());
    QCOMPARE(rig->core.wb.CurrentPath, Path("dropped.mxb"));
  }

  void aBrokenFileIsReportedAndTheWindowsStayAsTheyWere() {
    auto rig = StartedRig();
    QVERIFY(rig != nullptr);
    QFile broken(QString::fromStdString(Path("broken.mxb")));
    // Opened without text mode, so the line ending is written exactly as given on every platform.
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("#TRUE#,#MAYBE#\r\n");
    // Closing flushes the bytes to disk before the program reads the file.
    broken.close();
    rig->desktop.fileNames.push_back(Path("broken.mxb"));
    ChooseFromFileMenu(*rig, "mnuOpen");
    QCOMPARE(rig->desktop.messages.size(), std::size_t{1});
    // The message has to name the line that could not be read, here the first and only one.
    QVERIFY(rig->desktop.lastText().find("on line 1") != std::string::npos);
    // Create still enabled and results still greyed is the state of a fresh start, so nothing of
    // the failed file has reached the windows.
    QVERIFY(rig->Control("cmdCreateA")->isEnabled());
    QVERIFY(!rig->Control("cmdShowResults")->isEnabled());
  }
};

QTEST_MAIN(TestFiles)
#include "tst_files.moc"
