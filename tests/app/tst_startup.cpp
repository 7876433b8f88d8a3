// The start of the program with its decimal-separator guard, and the Results window,
// driven through the real widgets.

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <fstream>
#include <functional>
#include <string>

#include "app/SubMain.h"
#include "support/Screenshots.h"
#include "core/Core.h"
#include "core/ResultsLog.h"
#include "ui/QtDesktop.h"
#include "ui/Screen.h"

using namespace mxb;

namespace {

// Matches on the object name alone and counts hidden windows too, so nullptr means that no such
// window exists at the moment. The tests rely on this to tell a window that is loaded but hidden
// from one that was never loaded or is already destroyed.
QWidget* TopLevel(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == name) return w;
  }
  return nullptr;
}

QWidget* VisibleMainWindow() {
  QWidget* w = TopLevel(QStringLiteral("frmMXB"));
  return w != nullptr && w->isVisible() ? w : nullptr;
}

// Calls step every few milliseconds from the event loop until it returns true. A run
// that never gets there is ended after a while, so a fault fails the test instead of
// hanging it.
void PollUntil(std::function<bool()> step, bool* timedOut) {
  // Both objects live on the heap because PollUntil returns before the event loop has run once.
  // The lambda copies step and the pointers, so whatever timedOut and step point to must outlive
  // the run that follows.
  auto* timer = new QTimer;
  auto* clock = new QElapsedTimer;
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [=] {
    if (step()) {
      // The timer is inside its own signal here, so it may only be deleted later. The clock can go
      // at once, because the stopped timer no longer calls the lambda that reads it.
      timer->stop();
      timer->deleteLater();
      delete clock;
      return;
    }
    // Reached only when step has just returned false, so a step that succeeds late still counts as
    // a success.
    if (clock->elapsed() > 20000) {
      *timedOut = true;
      timer->stop();
      timer->deleteLater();
      delete clock;
      // A message box still open is dismissed before the quit, so that a run waiting for its
      // answer can go on to its end.
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
      QCoreApplication::quit();
    }
  });
  // Nothing is polled until an event loop runs. That is why the tests arm their polls first and
  // then call RunWorkbench, which blocks until the run is over.
  timer->start(10);
}

// What the guard's box showed, and what the program had loaded behind it.
struct SeenBox {
  // Stays false when no box ever came up; the tests check it before the other fields, which would
  // then hold only their defaults.
  bool seen = false;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool threeButtons = false;
  bool yesIsDefault = false;
  bool mainWindowLoaded = false;
};

// Has to be called before the run, since the box appears inside it. The findings are written
// through seen while the run lasts and are read after RunWorkbench returns.
void AnswerGuard(QMessageBox::StandardButton answer, SeenBox* seen, bool* timedOut) {
  PollUntil(
      [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return false;
        seen->seen = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        // Compares the whole set, so an extra button fails the test just as a missing one does.
        seen->threeButtons = box->standardButtons() ==
                             (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Tells something only together with threeButtons: without a Yes button both sides could
        // be null and compare equal.
        seen->yesIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
        // Looked up before the click, because the answer may let the main window load. A window
        // that is loaded but still hidden counts too.
        seen->mainWindowLoaded = TopLevel(QStringLiteral("frmMXB")) != nullptr;
        QTest::mouseClick(box->button(answer), Qt::LeftButton);
        return true;
      },
      timedOut);
}

// What the run looked like once its main window was up; then the window is closed
// as the person would.
struct SeenRun {
  bool mainWindowShown = false;
  QString decimalPoint;
  QString half;
  std::string cNumeric;
  bool otherWindowVisibleAfterClose = false;
  bool aWindowLoadedHidden = false;
};

// May be armed together with AnswerGuard: it holds back while a modal widget is up, so the guard's
// box is answered first and the main window is closed after that.
void CloseMainWindowOnceShown(SeenRun* seen, bool* timedOut, const QString& screenshot = {}) {
  PollUntil(
      [=] {
        QWidget* main = VisibleMainWindow();
        if (main == nullptr || QApplication::activeModalWidget() != nullptr) return false;
        seen->mainWindowShown = true;
        const QWidget* a = TopLevel(QStringLiteral("frmA"));
        // A missing window does not pass for a hidden one; it must exist and be invisible.
        seen->aWindowLoadedHidden = a != nullptr && !a->isVisible();
        // The separator is read before close(), while the switched setting is still in force.
        // After the run these same calls would show the restored one.
        seen->decimalPoint = QLocale().decimalPoint();
        seen->half = QLocale().toString(0.5);
        seen->cNumeric = std::setlocale(LC_NUMERIC, nullptr);
        if (!screenshot.isEmpty()) test::KeepScreenshot(*main, screenshot);
        main->close();
        return true;
      },
      timedOut);
}

// The expected text of the box, one element for each line after a split at the line breaks. The
// empty strings are its blank lines, and the two adjacent literals after "(See HELP FILE" form a
// single line.
const QStringList kWarningLines = {
    QStringLiteral("Proper operation of this application requires the use of the DECIMAL POINT."),
    QStringLiteral("Your system is currently using the DECIMAL COMMA."),
    QString(),
    QStringLiteral("Do you wish to temporarily change this system setting to decimal point?"),
    QStringLiteral("(Upon exiting, this application will restore your setting.)"),
    QStringLiteral("(See HELP FILE or visit https://wiki.debian.org/Locale for instructions on how "
                   "to change MANUALLY)"),
    QString(),
    QStringLiteral("Press YES to change."),
};

// Gives nullptr as long as the Results window has not been created, so callers sync the screen
// first and check the pointer.
QListView* ResultsList(Screen& screen) {
  QWidget* w = screen.resultsWindow().window();
  return w != nullptr ? w->findChild<QListView*>(QStringLiteral("lstResults")) : nullptr;
}

QStringList ListedLines(QListView* list) {
  QStringList lines;
  for (int r = 0; r < list->model()->rowCount(); ++r) {
    lines << list->model()->index(r, 0).data().toString();
  }
  return lines;
}

}  // namespace

// Qt Test calls init before and cleanup after each test function and each of its data rows. The
// default QLocale and the C numeric locale belong to the whole process, so a test that depends on
// the separator sets its own locale before it starts the run.
class StartupTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() {
    // The process starts with a numeric locale of the C library that differs from
    // the period one the guard switches to, so a restore can be seen.
    std::setlocale(LC_NUMERIC, "C.UTF-8");
    // Copied into a string, because a later setlocale call may overwrite the buffer that the
    // returned pointer refers to.
    startCNumeric_ = std::setlocale(LC_NUMERIC, nullptr);
  }
  // Runs after a failed test as well, so a German default does not leak into the next one. The C
  // library's locale is set afresh by init.
  void cleanup() { QLocale::setDefault(QLocale::system()); }

  void commaLocaleAnsweredNoEndsBeforeTheMainWindowLoads_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("No") << int(QMessageBox::No);
    QTest::newRow("Cancel") << int(QMessageBox::Cancel);
  }
  void commaLocaleAnsweredNoEndsBeforeTheMainWindowLoads() {
    QFETCH(int, answer);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QtDesktop desktop;
    SeenBox box;
    bool timedOut = false;
    // The answer travels as an int in the data table and is turned back into the button here.
    AnswerGuard(QMessageBox::StandardButton(answer), &box, &timedOut);

    QCOMPARE(RunWorkbench(desktop, ""), 0);

    QVERIFY(!timedOut);
    QVERIFY(box.seen);
    QVERIFY2(!box.mainWindowLoaded, "the guard runs before the main window loads");
    QVERIFY(TopLevel(QStringLiteral("frmMXB")) == nullptr);
    // Nothing was switched, so the comma is still in force.
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    QCOMPARE(std::string(std::setlocale(LC_NUMERIC, nullptr)), startCNumeric_);
  }

  // Two polls run side by side, each with its own time limit but sharing one timedOut flag: the
  // first answers the box, the second waits until the box is gone and the main window is visible.
  void commaLocaleAnsweredYesRunsWithAPeriodAndRestoresTheComma() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QtDesktop desktop;
    SeenBox box;
    SeenRun run;
    bool timedOut = false;
    AnswerGuard(QMessageBox::Yes, &box, &timedOut);
    CloseMainWindowOnceShown(&run, &timedOut, QStringLiteral("startup_main"));

    QCOMPARE(RunWorkbench(desktop, ""), 0);

    QVERIFY(!timedOut);
    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Decimal Comma Warning!"));
    QCOMPARE(box.text.split(QLatin1Char('\n')), kWarningLines);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY(box.threeButtons);
    QVERIFY(box.yesIsDefault);
    QVERIFY(!box.mainWindowLoaded);

    QVERIFY(run.mainWindowShown);
    QCOMPARE(run.decimalPoint, QStringLiteral("."));
    QCOMPARE(run.half, QStringLiteral("0.5"));
    // The name "C" differs from the "C.UTF-8" set by init, which shows that the C library was
    // switched along with Qt.
    QCOMPARE(run.cNumeric, std::string("C"));

    // Closing the main window put back what was found at start.
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    QCOMPARE(std::string(std::setlocale(LC_NUMERIC, nullptr)), startCNumeric_);
    QVERIFY(TopLevel(QStringLiteral("frmMXB")) == nullptr);
  }

  void periodLocaleStartsWithoutAsking() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QtDesktop desktop;
    SeenRun run;
    bool timedOut = false;
    // An unanswered box would keep the main window from showing until the timeout.
    CloseMainWindowOnceShown(&run, &timedOut);

    QCOMPARE(RunWorkbench(desktop, ""), 0);

    QVERIFY(!timedOut);
    QVERIFY(run.mainWindowShown);
    QVERIFY2(run.aWindowLoadedHidden, "the load creates A's grid window, hidden");
    QCOMPARE(run.decimalPoint, QStringLiteral("."));
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral("."));
    QCOMPARE(std::string(std::setlocale(LC_NUMERIC, nullptr)), startCNumeric_);
  }

  void closingTheMainWindowEndsTheRunWithEveryWindow() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QtDesktop desktop;
    bool timedOut = false;
    bool resultsWasShown = false;
    bool resultsHiddenByClose = false;
    PollUntil(
        [&] {
          QWidget* main = VisibleMainWindow();
          if (main == nullptr) return false;
          // No writer runs here, so the button is enabled by hand to bring up the
          // Results window through its real click.
          auto* results = qobject_cast<QPushButton*>(
              main->findChild<QWidget*>(QStringLiteral("cmdShowResults")));
          if (results == nullptr) return false;
          results->setEnabled(true);
          QTest::mouseClick(results, Qt::LeftButton);
          // Looked up after the click, since it is the click that brings the window up.
          QWidget* log = TopLevel(QStringLiteral("frmResults"));
          resultsWasShown = log != nullptr && log->isVisible();
          main->close();
          // Checked directly after close(), while the window object still exists. That it is
          // destroyed as well is checked once the run has returned.
          resultsHiddenByClose = log != nullptr && !log->isVisible();
          return true;
        },
        &timedOut);

    QCOMPARE(RunWorkbench(desktop, ""), 0);

    QVERIFY(!timedOut);
    QVERIFY(resultsWasShown);
    QVERIFY2(resultsHiddenByClose, "closing the main window takes the other windows with it");
    QVERIFY(TopLevel(QStringLiteral("frmResults")) == nullptr);
  }

  void commandLineNamesTheStartupProject_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("path");
    QTest::newRow("none") << "" << "";
    QTest::newRow("plain") << "/home/ana/work.mxb" << "/home/ana/work.mxb";
    QTest::newRow("blanks, quoted") << "\"/home/ana/my work.mxb\"" << "/home/ana/my work.mxb";
    QTest::newRow("blanks, unquoted") << "/home/ana/my work.mxb" << "/home/ana/my work.mxb";
    // One character that is both the first and the last quote; removing the pair must give an
    // empty path.
    QTest::newRow("a lone quote") << "\"" << "";
  }
  void commandLineNamesTheStartupProject() {
    QFETCH(QString, commandLine);
    QFETCH(QString, path);
    QCOMPARE(QString::fromStdString(StartupProjectPath(commandLine.toStdString())), path);
  }

  void commandLineOpensTheProjectBeforeTheMainWindowShows() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder with a blank in its name, as the quote rule is there for.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("my work")));
    const std::string path = dir.filePath(QStringLiteral("my work/p1.mxb")).toStdString();
    {
      std::ofstream file(path, std::ios::binary);
      // After the flags come the size 2,3, six entries row by row and one more value, -24.5. The
      // entry at row 1, column 2, counted from 0, is number 1*3 + 2 = 5, the sixth, so the grid
      // must show -6.5 there.
      file << "#TRUE#,#TRUE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#\r\n"
              "#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#\r\n"
              "#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#\r\n"
              "2,3\r\n 1\r\n 2\r\n 3\r\n 4\r\n 5\r\n-6.5\r\n-24.5\r\n";
    }
    QtDesktop desktop;
    bool timedOut = false;
    QString rows, cols, determinant, cell;
    // Starts as true so that the check below fails if the poll never gets to read the button.
    bool createEnabled = true;
    PollUntil(
        [&] {
          QWidget* main = VisibleMainWindow();
          if (main == nullptr) return false;
          // Reads an edit or a label by object name; a missing widget or one of another type gives
          // an empty string, which then fails the comparison.
          auto text = [main](const char* name) {
            QWidget* w = main->findChild<QWidget*>(QLatin1String(name));
            if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
            if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
            return QString();
          };
          rows = text("txtRowsA");
          cols = text("txtColsA");
          determinant = text("lblDeterminantOfA");
          createEnabled = main->findChild<QWidget*>(QStringLiteral("cmdCreateA"))->isEnabled();
          if (QWidget* a = TopLevel(QStringLiteral("frmA"))) {
            if (auto* view = a->findChild<QAbstractItemView*>()) {
              cell = view->model()->index(1, 2).data().toString();
            }
          }
          main->close();
          return true;
        },
        &timedOut);

    QCOMPARE(RunWorkbench(desktop, "\"" + path + "\""), 0);

    QVERIFY(!timedOut);
    QCOMPARE(rows, QStringLiteral("2"));
    QCOMPARE(cols, QStringLiteral("3"));
    // A 2 by 3 matrix has no determinant, so this value can only have come from the file.
    QCOMPARE(determinant, QStringLiteral("-24.5"));
    QVERIFY(!createEnabled);
    QCOMPARE(cell, QStringLiteral("-6.5"));
  }

  void commandLineIsTheWholeTextAfterTheProgramName() {
    char program[] = "mxb";
    char first[] = "/home/ana/my";
    char second[] = "work.mxb";
    char* argv[] = {program, first, second, nullptr};
    // The count decides, not the array: with 1 only the program name is taken, although more
    // arguments follow.
    QCOMPARE(CommandLineText(1, argv), std::string());
    QCOMPARE(CommandLineText(3, argv), std::string("/home/ana/my work.mxb"));
  }

  // Works on Core and Screen directly, without RunWorkbench. The writer calls change the core, and
  // Sync then carries the change to the widgets.
  void resultsWindowKeepsItsLinesWhenClosedAndShownAgain() {
    QtDesktop desktop;
    Core core(desktop);
    Screen screen(core, desktop);
    screen.Sync();
    screen.mainWindow().show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen.mainWindow()));
    QWidget* showButton = screen.mainWindow().findChild<QWidget*>(QStringLiteral("cmdShowResults"));
    QVERIFY(showButton != nullptr);
    QVERIFY2(!showButton->isEnabled(), "no writer has run yet");
    QVERIFY(screen.resultsWindow().window() == nullptr);

    // A writer's block.
    EnableShowResults(core);
    ShowResults(core);
    AppendLine(core, "SMALLEST OVERALL PIVOT=0.5");
    AppendLine(core, "");
    AppendLine(core, "PIVOTS:                       DETERMINANTS:");
    AppendRulerLine(core);
    screen.Sync();

    QWidget* form = screen.resultsWindow().window();
    QVERIFY(form != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(form->windowTitle(), QStringLiteral("Results"));
    QVERIFY(showButton->isEnabled());
    QListView* list = ResultsList(screen);
    QVERIFY(list != nullptr);
    const QStringList block = {QStringLiteral("SMALLEST OVERALL PIVOT=0.5"), QString(),
                               QStringLiteral("PIVOTS:                       DETERMINANTS:"),
                               QString(80, QChar(0x2014))};
    QCOMPARE(ListedLines(list), block);
    // QFontInfo describes the font actually in use, whereas QFont would only repeat what was asked
    // for.
    const QFontInfo font(list->font());
    QVERIFY2(font.fixedPitch(), qPrintable(font.family()));
    QCOMPARE(list->font().pointSizeF(), 8.25);
    test::KeepScreenshot(*form, QStringLiteral("results"));

    // Closed, then brought back by the button with every line.
    form->close();
    QVERIFY(!form->isVisible());
    QTest::mouseClick(showButton, Qt::LeftButton);
    QVERIFY(form->isVisible());
    // The same window object must come back, so the list pointer taken earlier stays valid for the
    // next comparison.
    QCOMPARE(screen.resultsWindow().window(), form);
    QCOMPARE(ListedLines(list), block);

    // Minimised, then restored by the button.
    form->showMinimized();
    // The window system may change the state with a delay, so this is retried instead of checked
    // once.
    QTRY_VERIFY(form->isMinimized());
    QTest::mouseClick(showButton, Qt::LeftButton);
    QTRY_VERIFY(!form->isMinimized());
    QVERIFY(form->isVisible());

    // Clear empties the list, and the next block starts at the top.
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("cmdClearResults")),
                      Qt::LeftButton);
    // The button must empty the log in the core too, not just the list on the screen.
    QVERIFY(core.results.lines.empty());
    QCOMPARE(list->model()->rowCount(), 0);
    AppendLine(core, "ERROR:");
    screen.Sync();
    QCOMPARE(ListedLines(list), QStringList{QStringLiteral("ERROR:")});
  }

  void resultsWindowAppendsOnlyTheNewLines() {
    QtDesktop desktop;
    Core core(desktop);
    Screen screen(core, desktop);
    ShowResults(core);
    for (int i = 0; i < 1000; ++i) AppendLine(core, "EVL(" + std::to_string(i) + ")=1");
    screen.Sync();
    QListView* list = ResultsList(screen);
    QVERIFY(list != nullptr);
    QCOMPARE(list->model()->rowCount(), 1000);

    // The spies are attached after the first Sync, so filling in the first 1000 lines is not
    // counted.
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(list->model(), &QAbstractItemModel::rowsInserted);
    AppendLine(core, "EVL(1000)=1");
    AppendRulerLine(core);
    screen.Sync();
    QCOMPARE(resets.count(), 0);
    QCOMPARE(inserts.count(), 1);
    // The arguments of rowsInserted are parent, first and last. With rows 0 to 999 present, the
    // two new lines must arrive as one insertion of rows 1000 to 1001.
    QCOMPARE(inserts.at(0).at(1).toInt(), 1000);
    QCOMPARE(inserts.at(0).at(2).toInt(), 1001);
    screen.Sync();
    QCOMPARE(inserts.count(), 1);  // nothing new, nothing to do

    // After a clear the list starts afresh, even when as many lines came back.
    ClearLog(core);
    // 1002 lines is exactly what the list held before the clear (1000 + 2), so comparing counts
    // alone would find nothing changed; one model reset is expected.
    for (int i = 0; i < 1002; ++i) AppendLine(core, "x");
    screen.Sync();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("x"));
  }

 private:
  // The C numeric locale found by init, against which the tests compare after a run.
  std::string startCNumeric_;
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
