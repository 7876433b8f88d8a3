/*
 * Drives the widgets of the main window against a Core on a fake desktop and checks the link
 * between them in both directions. Input on a widget has to change core->main and run the matching
 * handler; a change made straight in core->main has to show on the widgets after window->Sync().
 * The callback that init() hands to the window counts handler runs in syncs and then syncs, so
 * tests that use input need no Sync() of their own. Other tests check layout, captions, accessible
 * names, colours and resizing against fixed expectations. Each test, and each row of a data-driven
 * one, runs on a fresh desktop, Core and window, so tests may change state freely.
 */
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QUrl>
#include <memory>
#include <set>
#include <string>

#include "core/Core.h"
#include "core/mainwindow/MainWindowControls.h"
#include "core/mainwindow/MainWindowEvents.h"
#include "support/FakeDesktop.h"
#include "support/Screenshots.h"
#include "support/StartStates.h"
#include "ui/MainWindow.h"

using mxb::Core;
using mxb::MainWindow;

namespace {

// Passes the length along because a string_view need not end in a null character.
QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The colour in the middle of a widget's left edge, inside its border, where no
// caption is drawn.
QColor Background(QWidget* w) {
  // grab() renders the widget itself, not the screen, so another window lying over it does not
  // change the result. The row comes from the image's own height, which stays the middle when the
  // display scales the picture.
  const QImage image = w->grab().toImage();
  return image.pixelColor(3, image.height() / 2);
}

}  // namespace

// Qt Test finds the tests by reflection: private slots are run in the order of declaration, while
// init, cleanup and slots ending in _data are called around them. A helper therefore has to stay
// out of the slots section, or it would be taken for a test.
class TestMainWindow : public QObject {
  Q_OBJECT

 private:
  // Declared in order of dependence: Core is built on *desktop and the window on *core. Members
  // are destroyed in reverse, so this order has to be kept.
  std::unique_ptr<mxb::test::FakeDesktop> desktop;
  std::unique_ptr<Core> core;
  std::unique_ptr<MainWindow> window;
  int syncs = 0;  // the main window runs a handler, then asks for a sync: once per event

  // The cast gives null both for an unknown name and for a widget of another type, and either one
  // ends the whole run through qFatal. Callers can use the result unchecked, also inside lambdas,
  // where QVERIFY would only leave the lambda. Menu items are actions, not widgets, and have to be
  // fetched with window->menuItem().
  template <typename T = QWidget>
  T* W(std::string_view name) {
    T* w = qobject_cast<T*>(window->control(name));
    if (w == nullptr) qFatal("no widget %s", std::string(name).c_str());
    return w;
  }

  // The click lands in the widget's centre and is handled before this returns, so a test may look
  // at core on the next line.
  void Click(std::string_view name) { QTest::mouseClick(W(name), Qt::LeftButton); }

 private Q_SLOTS:
  // Runs before each test and each data row. If the check at the end fails, Qt Test does not go on
  // to the test itself.
  void init() {
    desktop = std::make_unique<mxb::test::FakeDesktop>();
    core = std::make_unique<Core>(*desktop);
    syncs = 0;
    // The callback uses window, which is still empty until make_unique has returned, so it must
    // not be called from inside the MainWindow constructor.
    window = std::make_unique<MainWindow>(*core, [this] {
      ++syncs;
      window->Sync();
    });
    window->show();
    // isVisible(), focus and mouse input in the tests depend on the window being on screen, and
    // show() alone does not wait for that.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }

  void cleanup() {
    // The fixture object lives through the whole run, so its members are not destroyed between
    // tests. Without these resets the next init() would replace the desktop while the old Core and
    // window were still built on it.
    window.reset();
    core.reset();
    desktop.reset();
  }

  void everyControlIsOneWidgetNamedAsTheSystemNamesIt() {
    for (const auto& [name, control] : core->main.all()) {
      const QString n = Q(name);
      const auto widgets = window->findChildren<QWidget*>(n);
      const auto actions = window->findChildren<QAction*>(n);
      // A control is either a widget or a menu action. If an action carries the name, it is the
      // one menuItem() has to return; otherwise exactly one widget may carry it, so a duplicate
      // object name fails here.
      QVERIFY2(widgets.size() + actions.size() >= 1, qPrintable(n));
      if (!actions.isEmpty()) {
        QCOMPARE(window->menuItem(name), actions.front());
      } else {
        QCOMPARE(widgets.size(), 1);
        QCOMPARE(window->control(name), widgets.front());
      }
    }
  }

  void theMenuBarHasFileEditAndPlainItems() {
    const auto bar = window->menuBar()->actions();
    // The last, "Threads", is the program's own (tst_threadsettings).
    QCOMPARE(bar.size(), 8);
    QCOMPARE(bar[0]->text(), QStringLiteral("File"));
    QVERIFY(bar[0]->menu() != nullptr);
    QCOMPARE(bar[1]->text(), QStringLiteral("Edit"));
    const auto edit = bar[1]->menu()->actions();
    QCOMPARE(edit.size(), 2);
    QCOMPARE(edit[0]->text(), QStringLiteral("Undo"));
    QVERIFY(!edit[0]->isEnabled());
    QCOMPARE(edit[1]->text(), QStringLiteral("Redo"));
    // The plain items stand behind File and Edit, hence the shift by two: bar[2] is compared with
    // plain[0], "Print", and bar[6] with plain[4], "About".
    const QStringList plain{"Print", "Exact", "Checks", "Help", "About"};
    for (int i = 2; i < 7; ++i) {
      QCOMPARE(bar[i]->text(), plain[i - 2]);
      QVERIFY(bar[i]->menu() == nullptr);
      QVERIFY(bar[i]->isEnabled());
    }
    const auto items = bar[0]->menu()->actions();
    // names and texts run in parallel, and an empty text marks a separator: entry 1, mnuFileBar1,
    // has to be one, while entry 2, mnuSave, has to read "Save Project".
    const QStringList names{"mnuOpen",     "mnuFileBar1", "mnuSave",         "mnuSaveAs",
                            "mnuFileBar3", "mnuImportA",  "mnuImportB",      "mnuImportSystem",
                            "mnuFileBar4", "mnuAssociate", "mnuFileBar2"};
    const QStringList texts{"Open Project",
                            "",
                            "Save Project",
                            "Save Project As",
                            "",
                            "Import into A...",
                            "Import into B...",
                            "Import into the system...",
                            "",
                            "Associate .mxb extension with this program",
                            ""};
    QCOMPARE(items.size(), names.size());
    for (int i = 0; i < items.size(); ++i) {
      QCOMPARE(items[i]->objectName(), names[i]);
      QCOMPARE(items[i]->isSeparator(), texts[i].isEmpty());
      if (!texts[i].isEmpty()) QCOMPARE(items[i]->text(), texts[i]);
      QVERIFY(items[i]->isEnabled());
    }
    // By default a QMenu hides separators at its ends and merges neighbouring ones. The list ends
    // in the separator mnuFileBar2, which shows only with collapsing turned off.
    QVERIFY(!bar[0]->menu()->separatorsCollapsible());
  }

  // At start only the panels' Create and Retrieve, the text boxes but txtUnknowns,
  // the task buttons, the options, the check boxes and the system's Create and
  // Retrieve can be used; the result frames and the solution are not shown.
  void initialStatesAsDesigned() {
    const std::set<std::string>& disabled = mxb::test::DisabledAtStart();
    QSet<QWidget*> usable;
    for (const auto& [name, control] : core->main.all()) {
      QWidget* w = window->control(name);
      // Menu items have no widget, so control() gives null for them and they take no part in the
      // count.
      if (w == nullptr) continue;
      QVERIFY2(w->isEnabled() == !disabled.count(name), name.c_str());
      // isVisible() is also false for a widget inside a hidden frame, so controls of the hidden
      // result frames drop out here. Labels and frames are left out because they are enabled
      // without being something to operate.
      if (w->isVisible() && w->isEnabled() && !qobject_cast<QLabel*>(w) &&
          !qobject_cast<QGroupBox*>(w)) {
        usable.insert(w);
      }
    }
    // The parts add up to 52. A control added to the window that is visible and enabled at start
    // changes this sum, and its part has to be added here.
    QCOMPARE(usable.size(), 17 + 3 /*OptSystem*/ + 4 /*OptCreate*/ + 2 /*OptPivot*/ +
                                2 /*check boxes*/ + 15 /*text boxes*/ +
                                6 /*Create, Retrieve of A, B and the system*/ + 1 /*Exact...*/ + 1 /*Checks*/ +
                                1 /*Steps...*/);
    for (int f = 0; f < mxb::kFrameCount; ++f) {
      // These four frames are the ones on screen at start; the loop requires the others to be
      // hidden.
      const bool shown = f == 0 || f == 1 || f == 15 || f == 18;
      QCOMPARE(W(mxb::ctl::Name(mxb::ctl::fraFrame(f)))->isVisible(), shown);
    }
    for (const char* name : {"OptCreate(0)", "OptSystem(0)", "OptPivot(0)"}) {
      QVERIFY2(W<QRadioButton>(name)->isChecked(), name);
    }
    for (const char* name : {"OptCreate(1)", "OptCreate(2)", "OptCreate(3)", "OptSystem(1)",
                             "OptSystem(2)", "OptPivot(1)"}) {
      QVERIFY2(!W<QRadioButton>(name)->isChecked(), name);
    }
    QVERIFY(!W<QCheckBox>("chkSymmetric")->isChecked());
    QVERIFY(!W<QCheckBox>("chkIntegers")->isChecked());
    QCOMPARE(W<QLineEdit>("txtError")->text(), QStringLiteral(".001"));
    QCOMPARE(W<QLineEdit>("txtRandLow")->text(), QStringLiteral("-10"));
    QCOMPARE(W<QLabel>("lblColsEigenvalues")->text(), QStringLiteral("1"));
    // The comparison treats a null QString and an empty one as equal, so this asks for a label
    // without text.
    QCOMPARE(W<QLabel>("lblRowsEigenvalues")->text(), QString());
    QCOMPARE(W<QGroupBox>("fraFrame(9)")->title(), QStringLiteral("Inverse(A)"));
  }

  void taskButtonsStandInFourColumnsOfFourWithShowResultsBelow() {
    const char* grid[4][4] = {
        {"A + B", "Trace(A)", "Adjoint(A)", "LU factors of A"},
        {"A - B", "Definiteness of A", "Adjoint(A) (by inverse)", "QR factors of A"},
        {"A * B", "Symmetry of A", "Transpose(A)", "Multiply A by scalar"},
        {"Determinant(A)", "Inverse(A)", "Eigen(A)", "Shift A by scalar"},
    };
    QWidget* tasks = W("fraTask");
    // Keyed by caption, so two buttons with the same caption would fall together and make the
    // count below too small. The 19 are the 16 of the grid and the three buttons named beside it.
    QHash<QString, QPushButton*> byCaption;
    for (QPushButton* b : tasks->findChildren<QPushButton*>()) {
      if (b->objectName() != QStringLiteral("cmdChecks")) byCaption.insert(b->text(), b);
    }
    QCOMPARE(byCaption.size(), 19);  // with "Exact..." and "Steps..." beside "Show Results"
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        QPushButton* b = byCaption.value(QString::fromLatin1(grid[r][c]));
        QVERIFY2(b != nullptr, grid[r][c]);
        QVERIFY(b->objectName().startsWith(QStringLiteral("cmdTask(")));
        // Comparing a button with its left and upper neighbours is enough for the whole grid,
        // since equal rows and columns carry over from cell to cell. Row 1, column 2, for example,
        // must share its y with "Definiteness of A" and its x with "Adjoint(A)", without
        // overlapping either.
        if (c > 0) {
          QPushButton* left = byCaption.value(QString::fromLatin1(grid[r][c - 1]));
          QCOMPARE(b->y(), left->y());
          QVERIFY(b->x() >= left->x() + left->width());
        }
        if (r > 0) {
          QPushButton* above = byCaption.value(QString::fromLatin1(grid[r - 1][c]));
          QCOMPARE(b->x(), above->x());
          QVERIFY(b->y() >= above->y() + above->height());
        }
      }
    }
    QPushButton* show = W<QPushButton>("cmdShowResults");
    QCOMPARE(show->text(), QStringLiteral("Show Results"));
    QVERIFY(show->y() >= byCaption.value("Determinant(A)")->geometry().bottom());
    // The button's x counts from its parent, so comparing it with half the width of fraTask relies
    // on the button being a direct child of that frame. The centre may be off by 2 pixels, which
    // leaves room for integer halving.
    QVERIFY(qAbs(show->geometry().center().x() - tasks->width() / 2) <= 2);
    // Task 18 lives in the special-matrix frame.
    QCOMPARE(W("cmdTask(18)")->parentWidget(), W("fraFrame(15)"));
  }

  void resultFramesStandInTwoRowsOfSevenBetweenTheMatricesAndTheSystem() {
    // The frame numbers from left to right. Entries with the same index form a column: frame 9
    // stands below frame 2, and frame 6 below frame 12.
    const int row2[7] = {2, 3, 4, 7, 8, 13, 12};
    const int row3[7] = {9, 10, 11, 16, 17, 5, 6};
    for (int f = 2; f <= 17; ++f) core->main[mxb::ctl::fraFrame(f)].visible = true;
    window->Sync();
    auto frame = [this](int f) { return W(mxb::ctl::Name(mxb::ctl::fraFrame(f))); };
    for (int i = 0; i < 7; ++i) {
      // Positions are relative to the parent widget, so these comparisons hold a meaning only
      // while the compared widgets share one parent.
      QVERIFY(frame(row2[i])->y() >= frame(0)->geometry().bottom());
      QVERIFY(frame(row3[i])->y() > frame(row2[i])->geometry().bottom());
      QVERIFY(frame(15)->y() > frame(row3[i])->geometry().bottom());
      QCOMPARE(frame(row3[i])->x(), frame(row2[i])->x());
      // Only the upper row is checked from left to right. The lower row follows, because each of
      // its frames has the same x as the one above it.
      if (i > 0) QVERIFY(frame(row2[i])->x() > frame(row2[i - 1])->geometry().right());
    }
    // Frame 14 belongs to neither row: it takes its x from frame 13 and its y from frame 18.
    QCOMPARE(frame(14)->x(), frame(13)->x());
    QCOMPARE(frame(14)->y(), frame(18)->y());
    QVERIFY(frame(14)->x() > frame(18)->geometry().right());
    QVERIFY(W("fraTask")->y() > frame(18)->geometry().bottom());
    QVERIFY(W("fraScalar")->y() > frame(15)->geometry().bottom());
    QVERIFY(W("fraShift")->y() > W("fraScalar")->geometry().bottom());
    QVERIFY(W("cmdSaveLU")->y() > W("fraPivot")->geometry().bottom());
    QVERIFY(W("cmdExchangeAandB")->x() > frame(0)->geometry().right());
    QVERIFY(W("cmdExchangeAandB")->geometry().right() < frame(1)->x());
    QVERIFY(W("fraEigenControls")->x() > frame(1)->geometry().right());
    mxb::test::KeepScreenshot(*window, QStringLiteral("main_all_frames"));
  }

  void assistiveTechnologyFindsEveryControlByItsCaption() {
    for (const auto& [name, control] : core->main.all()) {
      QWidget* w = window->control(name);
      if (w == nullptr) continue;
      // QAbstractButton covers push buttons, radio buttons and check boxes in one cast.
      if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w)) {
        QCOMPARE(w->accessibleName(), Q(control.text));
      }
      if (auto* frame = qobject_cast<QGroupBox*>(w)) {
        // A frame without a caption would have no name to read out, so its tool tip takes that
        // place.
        QCOMPARE(frame->accessibleName(), Q(control.text.empty() ? control.toolTip : control.text));
      }
    }
    for (const mxb::ControlId id : mxb::kMainWindowTextBoxes) {
      const std::string box = mxb::ctl::Name(id);
      QVERIFY2(!W(box)->accessibleName().isEmpty(), box.c_str());
    }
    // Pairs each box with the label that names it. The label must be tied to the box as its buddy,
    // and the box must carry the label's text as its accessible name.
    const struct {
      const char* box;
      const char* label;
    } buddies[] = {{"txtRowsA", "lblRows(0)"},
                   {"txtColsB", "lblCols(1)"},
                   {"txtError", "lblError"},
                   {"txtPert", "lblPert"},
                   {"txtEquations", "lblNumEquations"},
                   {"txtUnknowns", "lblNumUnknowns"},
                   {"txtRowsCreated", "lblRows(15)"},
                   {"txtRandHigh", "lblRandom"},
                   {"txtScalar", "lblScalar"},
                   {"txtShift", "lblShift"}};
    for (const auto& b : buddies) {
      QLabel* label = W<QLabel>(b.label);
      QCOMPARE(label->buddy(), W(b.box));
      QCOMPARE(W(b.box)->accessibleName(), label->text());
    }
    // A QLabel can have one buddy, and lblRandom already belongs to txtRandHigh, so the other end
    // of the range needs a name of its own.
    QCOMPARE(W("txtRandLow")->accessibleName(), QStringLiteral("For random matrix"));

    // A value label is known by its value.
    core->main[mxb::ctl::lblDeterminantOfA].text = " 5";
    // Sync() has to renew the accessible name together with the text. The leading space is kept in
    // both.
    window->Sync();
    QCOMPARE(W("lblDeterminantOfA")->accessibleName(), QStringLiteral(" 5"));
  }

  void clickingIntoATextBoxSelectsItsTextSoTypingReplacesIt() {
    for (const mxb::ControlId id : mxb::kMainWindowTextBoxes) {
      if (id == mxb::ctl::txtUnknowns) continue;  // disabled at start
      const std::string name = mxb::ctl::Name(id);
      QLineEdit* box = W<QLineEdit>(name);
      // Clicks 4 pixels inside the right edge. A plain QLineEdit would only place the caret there,
      // so the selection has to come from the window's own handling.
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
      // Keeps the event loop running until the selection appears, so it may come after the click
      // was delivered. hasSelectedText() is false for an empty box, which means each box tested
      // here must have a start text.
      QTRY_VERIFY2(box->hasSelectedText() && box->selectedText() == box->text(),
                   std::string(name).c_str());
      // With the text selected, typing 5 into txtError turns ".001" into "5"; without the
      // selection the old characters would remain.
      QTest::keyClicks(box, QStringLiteral("5"));
      QCOMPARE(box->text(), QStringLiteral("5"));
      QCOMPARE(core->main[id].text, std::string("5"));
    }
  }

  void typingGoesIntoCoreOnEveryEditAndSyncKeepsTheCaret() {
    QLineEdit* box = W<QLineEdit>("txtScalar");
    box->setFocus();
    // Setting the caret also drops any selection, so the typed digits are added instead of
    // replacing the text. The box starts with "2": typing 34 at position 1 gives "234" with the
    // caret at 3, and Backspace leaves "23".
    box->setCursorPosition(1);
    QTest::keyClicks(box, QStringLiteral("34"));
    QCOMPARE(core->main[mxb::ctl::txtScalar].text, std::string("234"));
    QCOMPARE(box->cursorPosition(), 3);
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(core->main[mxb::ctl::txtScalar].text, std::string("23"));
  }

  // Assistive tools and test drivers set a box's text through the accessibility
  // interface, which types nothing: core follows the box all the same, and Create
  // reads the new counts.
  void aCountSetThroughAccessibilityIsWhatCreateReads() {
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(W("txtRowsA"));
    QVERIFY(rows != nullptr && rows->editableTextInterface() != nullptr && rows->textInterface() != nullptr);
    // The two boxes are filled by two different routes, replacing a range of the text here and
    // setting the value below, since either may be used. Neither sends a key event, so a window
    // that listened for keys alone would miss both.
    rows->editableTextInterface()->replaceText(0, rows->textInterface()->characterCount(), QStringLiteral("5"));
    QAccessibleInterface* cols = QAccessible::queryAccessibleInterface(W("txtColsA"));
    QVERIFY(cols != nullptr);
    cols->setText(QAccessible::Value, QStringLiteral("4"));
    QCOMPARE(W<QLineEdit>("txtRowsA")->text(), QStringLiteral("5"));
    QCOMPARE(core->main[mxb::ctl::txtRowsA].text, std::string("5"));
    QCOMPARE(core->main[mxb::ctl::txtColsA].text, std::string("4"));

    // Rows and columns differ, 5 and 4, so counts that were swapped on the way would be noticed.
    Click("cmdCreateA");
    QCOMPARE(core->wb.A().rows(), 5);
    QCOMPARE(core->wb.A().cols(), 4);

    // The box of a count whose change has a handler: the handler runs once per change.
    QAccessibleInterface* equations = QAccessible::queryAccessibleInterface(W("txtEquations"));
    QVERIFY(equations != nullptr);
    equations->setText(QAccessible::Value, QStringLiteral("3"));
    QCOMPARE(core->main[mxb::ctl::txtEquations].text, std::string("3"));
    QCOMPARE(W<QLineEdit>("txtEquations")->text(), QStringLiteral("3"));
  }

  void aTaskButtonReachesTheDispatcher() {
    // There is no matrix A in a fresh Core, so the task answers with a message instead of a
    // result. One message shows that it ran once, and lastTask shows that the button's index, 3,
    // came through.
    Click("cmdTask(3)");
    QCOMPARE(desktop->messages.size(), std::size_t{1});
    QCOMPARE(desktop->lastText(), std::string("Please create matrix A"));
    QCOMPARE(core->wb.lastTask, 3);
  }

  void optionsAndCheckBoxesSetCoresState() {
    Click("OptCreate(3)");
    QVERIFY(core->main[mxb::ctl::OptCreate(3)].checked);
    QVERIFY(!core->main[mxb::ctl::OptCreate(0)].checked);
    QVERIFY(core->main[mxb::ctl::OptSystem(0)].checked);  // another frame, another group
    Click("OptPivot(1)");
    QVERIFY(core->main[mxb::ctl::OptPivot(1)].checked);
    QVERIFY(!core->main[mxb::ctl::OptPivot(0)].checked);
    QVERIFY(W<QRadioButton>("OptCreate(3)")->isChecked());
    Click("chkSymmetric");
    QVERIFY(core->main[mxb::ctl::chkSymmetric].checked);
    Click("chkSymmetric");
    QVERIFY(!core->main[mxb::ctl::chkSymmetric].checked);
  }

  // Every way a person changes an option or a check box runs its handler once; a
  // change the program makes and Sync shows runs none.
  void everyOptionAndCheckBoxRunsItsHandlerOnceWhicheverWayItChanges_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("way");
    const char* const names[] = {"OptCreate(0)", "OptCreate(1)", "OptCreate(2)", "OptCreate(3)", "OptSystem(0)",
                                 "OptSystem(1)", "OptSystem(2)", "OptPivot(0)",  "OptPivot(1)",  "chkSymmetric",
                                 "chkIntegers"};
    for (const char* name : names) {
      for (const char* way : {"mouse", "space key", "accessible toggle"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 by %2").arg(QLatin1String(name), QLatin1String(way))))
            << QString::fromLatin1(name) << QString::fromLatin1(way);
      }
    }
  }
  void everyOptionAndCheckBoxRunsItsHandlerOnceWhicheverWayItChanges() {
    QFETCH(QString, name);
    QFETCH(QString, way);
    const std::string n = name.toStdString();
    auto* button = W<QAbstractButton>(n);
    const bool option = qobject_cast<QRadioButton*>(button) != nullptr;
    // The program selects another member of the group (or clears the box) first.
    if (option) {
      // Splits a name such as "OptCreate(2)" into the group "OptCreate" and the index 2; stoi
      // stops at the closing bracket. Option 0 is then selected, or option 1 if the one under test
      // is 0 itself, because clicking a radio button that is already checked changes nothing.
      const std::string group = n.substr(0, n.find('('));
      const int index = std::stoi(n.substr(n.find('(') + 1));
      mxb::SelectOption(core->main, *mxb::ctl::ArrayNamed(group), index == 0 ? 1 : 0);
    } else {
      core->main.ByName(n).checked = false;
    }
    window->Sync();
    // The direct Sync() call is not counted, only the window's callback is. A count above 0 here
    // would mean that setting the widgets from core had set off a handler.
    QCOMPARE(syncs, 0);
    QVERIFY(!button->isChecked());

    const bool accessible = way.startsWith(QLatin1String("accessible"));
    const QString action = QAccessibleActionInterface::toggleAction();
    if (accessible) {
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
      QVERIFY(a != nullptr && a->actionInterface() != nullptr);
      // QSKIP ends this row as skipped, not failed. Like QVERIFY it returns from the function it
      // stands in, so it has to stay out of the change lambda, where the test would simply carry
      // on.
      if (!a->actionInterface()->actionNames().contains(action)) QSKIP("the button offers no such action");
    }
    auto change = [&] {
      if (way == QLatin1String("mouse")) {
        QTest::mouseClick(button, Qt::LeftButton);
      } else if (way == QLatin1String("space key")) {
        button->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
      } else {
        QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(action);
      }
    };
    change();
    QTRY_COMPARE(syncs, 1);
    QCoreApplication::processEvents();  // nothing queued runs it again
    QCOMPARE(syncs, 1);
    QVERIFY(core->main.ByName(n).checked);
    QVERIFY(button->isChecked());
    // The same action clears a check box again, so it is tried a second time and the count must
    // reach 2. A radio button stays checked when clicked again, so options stop at one change.
    if (!option) {
      change();
      QTRY_COMPARE(syncs, 2);
      QCoreApplication::processEvents();
      QCOMPARE(syncs, 2);
      QVERIFY(!core->main.ByName(n).checked);
    }
    // What the handler did is what the screen shows: Create reads the same option.
    if (n == "OptCreate(2)") QVERIFY(!core->main[mxb::ctl::txtColsCreated].enabled);
  }

  void syncShowsWhatCoreSays() {
    // The assignments cover the different things Sync() carries over: visibility, label text,
    // enabled state, box text, option choice and a menu item's state.
    core->main[mxb::ctl::fraFrame(9)].visible = true;
    core->main[mxb::ctl::lblRowsInverse].text = std::string("3");
    core->main[mxb::ctl::cmdSaveLU].enabled = true;
    core->main[mxb::ctl::txtRowsA].text = std::string("7");
    // Both options are written, so that core does not hold two checked options of one group when
    // Sync() runs.
    core->main[mxb::ctl::OptSystem(2)].checked = true;
    core->main[mxb::ctl::OptSystem(0)].checked = false;
    core->main[mxb::ctl::mnuOpen].enabled = false;
    window->Sync();
    QVERIFY(W("fraFrame(9)")->isVisible());
    QCOMPARE(W<QLabel>("lblRowsInverse")->text(), QStringLiteral("3"));
    QVERIFY(W("cmdSaveLU")->isEnabled());
    QCOMPARE(W<QLineEdit>("txtRowsA")->text(), QStringLiteral("7"));
    QVERIFY(W<QRadioButton>("OptSystem(2)")->isChecked());
    QVERIFY(!W<QRadioButton>("OptSystem(0)")->isChecked());
    QVERIFY(!window->menuItem("mnuOpen")->isEnabled());
  }

  void createAEnablesItsShowWhichShowsAsWindowWithoutRaisingTheMainWindow() {
    QVERIFY(!W("cmdShow(0)")->isEnabled());
    Click("cmdCreateA");
    QVERIFY(core->wb.exists(mxb::FrameId::A));
    QVERIFY(W("cmdShow(0)")->isEnabled());
    // Once A exists, its Create button and row count are locked and only Show is open, the reverse
    // of the state at start.
    QVERIFY(!W("cmdCreateA")->isEnabled());
    QVERIFY(!W("txtRowsA")->isEnabled());
    mxb::test::KeepScreenshot(*window, QStringLiteral("main_after_create_a"));

    mxb::GridWindow* a = core->grids.Find(mxb::FrameId::A);
    QVERIFY(a != nullptr);
    a->window.Hide();  // the person closed it
    // Counts are taken just before the click and compared with those after it, so shows and raises
    // caused by Create do not matter.
    const auto shows = a->window.showCount;
    const int raises = desktop->raises;
    Click("cmdShow(0)");
    QVERIFY(a->window.visible);
    QCOMPARE(a->window.showCount, shows + 1);
    QCOMPARE(desktop->raises, raises);
  }

  void filesDroppedOntoTheWindowAreAccepted() {
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/project.mxb"))});
    // The event is sent straight to the window, with no real drag. It starts out ignored, so
    // isAccepted() is true only if the window accepted it. It holds a pointer to files, which
    // therefore has to outlive it.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(window.get(), &drop);
    QVERIFY(drop.isAccepted());

    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    QDragEnterEvent other(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(window.get(), &other);
    QVERIFY(!other.isAccepted());
    // A QLineEdit takes drops by default and would catch a file dropped on it as text, before the
    // window could see it.
    QVERIFY(!W("txtRowsA")->acceptDrops());
  }

  void closingIsAnnouncedBeforeTheWindowCloses() {
    QSignalSpy spy(window.get(), &MainWindow::closing);
    // close() returns true only if the window accepted the close event, so this also shows that
    // nothing held the closing up.
    QVERIFY(window->close());
    QCOMPARE(spy.count(), 1);
  }

  // A clipped caption is a caption the person cannot read.
  void everyCaptionFitsItsControl() {
    for (const auto& [name, control] : core->main.all()) {
      QWidget* w = window->control(name);
      if (w == nullptr || control.text.empty()) continue;
      const QFontMetrics fm(w->font());
      const int text = fm.horizontalAdvance(Q(control.text));
      int room = w->width();
      // room is the width left for the caption: a push button 100 pixels wide may hold a caption
      // of up to 92.
      if (qobject_cast<QPushButton*>(w)) room -= 8;  // border and padding
      if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) {
        room -= w->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6;
      }
      // A wrapping label may have a text wider than itself, so the width check does not apply; the
      // height needed at its present width decides instead.
      if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap()) {
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(), name.c_str());
        continue;
      }
      if (qobject_cast<QGroupBox*>(w)) room -= 16;
      QVERIFY2(text <= room,
               qPrintable(QStringLiteral("%1: %2 > %3").arg(Q(name)).arg(text).arg(room)));
      QVERIFY2(fm.height() <= w->height(), name.c_str());
    }
    // The window has to fit a screen of 1366 by 768 with 40 pixels kept free in height.
    // frameGeometry() includes the title bar and borders, so title bar and content together may
    // take 728.
    QVERIFY(window->width() <= 1366);
    QVERIFY(window->frameGeometry().height() <= 768 - 40);
  }

  void coloursAndFontAsDesigned() {
    const QColor cyan(192, 255, 255), teal(0, 192, 192), yellow(255, 255, 128),
        orange(255, 192, 128), green(192, 255, 192), paleYellow(255, 255, 192);
    QCOMPARE(Background(W("fraTask")), cyan);
    QCOMPARE(Background(W("cmdTask(5)")), teal);
    QCOMPARE(Background(W("cmdTask(18)")), teal);
    QCOMPARE(Background(W("cmdShowResults")), yellow);
    QCOMPARE(Background(W("cmdCreateA")), orange);
    QCOMPARE(Background(W("cmdSaveLU")), orange);
    QCOMPARE(Background(W("txtRowsA")), green);
    QCOMPARE(Background(W("lblDeterminantOfA")), paleYellow);
    QCOMPARE(Background(W("lblRowsSolution")), paleYellow);
    // The content sits inside a scroll area, so the inner widget is grabbed, and a pixel by its
    // lower right corner is read.
    const QImage client = qobject_cast<QScrollArea*>(window->centralWidget())->widget()->grab().toImage();
    QCOMPARE(client.pixelColor(client.width() - 2, client.height() - 2), cyan);

    const QFont font = W("cmdTask(5)")->font();
    // pointSizeF() is needed for the fraction, as pointSize() returns a whole number.
    QCOMPARE(font.pointSizeF(), 8.25);
    QVERIFY(font.bold());
    mxb::test::KeepScreenshot(*window, QStringLiteral("main_start"));
  }

  // The person may size the window: the panels keep their places and sizes, a larger
  // window shows the window's colour around them, a smaller one scrolls to them.
  void theWindowResizesAndItsPanelsKeepTheirPlaces() {
    const QColor cyan(192, 255, 255);
    QWidget* task = W("fraTask");
    const QRect before = task->geometry();
    const QSize start = window->size();
    // With a minimum size as large as the opening size, the window could not shrink and the last
    // step below could not work.
    QVERIFY(window->minimumSize().width() < start.width() && window->minimumSize().height() < start.height());
    auto* scroll = qobject_cast<QScrollArea*>(window->centralWidget());
    QVERIFY(scroll != nullptr);
    // Where the screen has room, every control shows at the opening size without scrolling.
    const QSize room = window->screen()->availableGeometry().size();
    if (room.width() >= 1100 && room.height() >= 720) {
      QVERIFY(!scroll->horizontalScrollBar()->isVisible() && !scroll->verticalScrollBar()->isVisible());
    } else {
      QVERIFY(window->frameGeometry().width() <= room.width() && window->frameGeometry().height() <= room.height());
    }

    // Sized from the content rather than from the window, so that 300 pixels stay free in both
    // directions even if the window opened smaller than its content.
    const QSize larger = scroll->widget()->size() + QSize(300, 300);
    window->resize(larger);
    // The window system may carry out a resize later, so the new size is waited for.
    QTRY_COMPARE(window->size(), larger);
    QCOMPARE(task->geometry(), before);
    QTRY_VERIFY(!scroll->horizontalScrollBar()->isVisible() && !scroll->verticalScrollBar()->isVisible());
    const QImage shot = window->centralWidget()->grab().toImage();
    QCOMPARE(shot.pixelColor(shot.width() - 2, shot.height() - 2), cyan);
    // The two pixels lie by the lower and the upper right corner, in the space beyond the content,
    // which has to be coloured as well.
    QCOMPARE(shot.pixelColor(shot.width() - 2, 2), cyan);

    window->resize(start / 2);
    QTRY_COMPARE(window->size(), start / 2);
    // geometry() is relative to the parent, so scrolling does not affect it; a difference would
    // mean that the panel itself was moved or resized.
    QCOMPARE(task->geometry(), before);
    // A maximum above 0 means the content is larger than the view in that direction and can be
    // scrolled to.
    QTRY_VERIFY(scroll->horizontalScrollBar()->maximum() > 0 && scroll->verticalScrollBar()->maximum() > 0);
  }
};

// Supplies main(), which creates the application object and runs the slots. The moc file has to be
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
