/*
 * Moves matrices out of and into grid windows and checks both the clipboard text and the workbench
 * matrix behind the grid. A result is published through core and then shown by Sync, while A is
 * sized by CreateA and filled by publishing, pasting or dropping. Shortcuts go to a window only
 * after Activate, because they depend on an active window and on focus. A refused drop must leave
 * A exactly as the last accepted one did.
 */
#include <sys/stat.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cstring>
#include <memory>

#include "core/grids/Populate.h"
#include "core/Publish.h"
#include "core/ResultsLog.h"
#include "support/Matrices.h"
#include "support/ScreenRig.h"
#include "ui/GridWindowForm.h"

using mxb::FrameId;

// Matrices in and out of the grid windows through the real clipboard, the keyboard,
// the context menu and a dropped file.
class TestClipboard : public QObject {
  Q_OBJECT

 private:
  // Built by init and destroyed by cleanup, so a pointer obtained through it is good for one test
  // only.
  std::unique_ptr<mxb::test::ScreenRig> rig;

  // Null when the window does not exist or is of another class. View dereferences the result
  // unchecked, so the window must be there before View or ClickCell is called.
  mxb::GridWindowForm* Form(FrameId f) { return qobject_cast<mxb::GridWindowForm*>(rig->GridWindow(f)); }
  QTableView* View(FrameId f) { return Form(f)->grid(); }

  // Waits until window f is shown and active, ready for its shortcuts.
  bool Activate(FrameId f) {
    QWidget* w = rig->GridWindow(f);
    if (w == nullptr) return false;
    w->activateWindow();
    // Returns false if the window is not active within Qt's default timeout, so callers wrap it in
    // QVERIFY.
    return QTest::qWaitForWindowActive(w);
  }
  // Row and column count from 0, as in the model. visualRect is in viewport coordinates, so the
  // click goes to the viewport and not to the view itself.
  void ClickCell(FrameId f, int modelRow, int modelCol) {
    QTableView* v = View(f);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(modelRow, modelCol)).center());
  }
  // setText does not emit textEdited, the signal of real typing, so the same texts are also
  // written into core's fields before the button reads the size.
  void CreateA(const char* rows, const char* cols) {
    rig->Control<QLineEdit>("txtRowsA")->setText(QString::fromLatin1(rows));
    rig->Control<QLineEdit>("txtColsA")->setText(QString::fromLatin1(cols));
    rig->core.main[mxb::ctl::txtRowsA].text = rows;
    rig->core.main[mxb::ctl::txtColsA].text = cols;
    rig->Click("cmdCreateA");
  }

 private Q_SLOTS:
  void init() {
    rig = std::make_unique<mxb::test::ScreenRig>();
    // Connects the rig's desktop to the real clipboard, which lets a test read what was copied
    // through QGuiApplication::clipboard().
    rig->desktop.realClipboard = &rig->qtDesktop;
    mxb::ComputeColumnWidths(rig->core.wb, rig->screen.gridWindows().ReadDefaultColumnWidth());
    QVERIFY(rig->Start());
    // The clipboard belongs to the application and outlives the rig. Without this, text left by
    // one test could satisfy a comparison in the next.
    QGuiApplication::clipboard()->clear();
  }

  void cleanup() { rig.reset(); }

  // Ctrl+C on a result, Ctrl+V into A's open editor: every bit comes back.
  void copyThenPasteRoundTripsEveryBit() {
    // Values that a careless conversion loses: a sum that needs 17 digits, a negative zero, two
    // subnormals, the largest finite double and a repeating fraction.
    const mxb::Matrix awkward =
        mxb::test::Rows({{0.1 + 0.2, -0.0, 1e-310}, {1.7976931348623157e308, 5e-324, -1.0 / 7.0}});
    mxb::PublishMatrix(rig->core, FrameId::Transpose, awkward);
    rig->screen.Sync();
    QVERIFY(Activate(FrameId::Transpose));
    View(FrameId::Transpose)->setFocus();
    // Tabs separate the entries and a newline ends each row, the last one included.
    QTest::keyClick(View(FrameId::Transpose), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("0.30000000000000004\t-0\t1e-310\n1.7976931348623157e+308\t5e-324\t-0.14285714285714285\n"));

    CreateA("2", "3");
    QVERIFY(Activate(FrameId::A));
    // From the top left cell the 2 by 3 block covers A exactly.
    ClickCell(FrameId::A, 0, 0);
    QLineEdit* editor = Form(FrameId::A)->editor();
    QTRY_VERIFY(editor->isVisible() && editor->hasFocus());
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QVERIFY2(rig->desktop.messages.empty(), rig->desktop.lastText().c_str());
    // Bytes are compared because == would accept 0.0 in place of -0.0. The count 6 is the 2 by 3
    // entries.
    QCOMPARE(std::memcmp(rig->core.wb.A().data(), awkward.data(), 6 * sizeof(double)), 0);
    // Model index (1, 2) is the last entry, row 2 and column 3 in core's counting.
    QCOMPARE(View(FrameId::A)->model()->index(1, 2).data().toString(), QStringLiteral("-0.14285714285714285"));
    QVERIFY(!editor->isVisible());
  }

  // Shift+arrows from the editor's cell select a rectangle; Ctrl+A the whole matrix.
  void theKeyboardSelectsWhatIsCopied() {
    CreateA("3", "3");
    mxb::PublishMatrix(rig->core, FrameId::A, mxb::test::Rows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    rig->screen.Sync();
    QVERIFY(Activate(FrameId::A));
    ClickCell(FrameId::A, 1, 1);
    QLineEdit* editor = Form(FrameId::A)->editor();
    QTRY_VERIFY(editor->hasFocus());
    // The first key goes to the editor, which holds the focus; the following ones go to the grid.
    // The selection grows from the 5 to the right and then down, which gives 5 6 over 8 9.
    QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(View(FrameId::A), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(View(FrameId::A), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("5\t6\n8\t9\n"));

    QTest::keyClick(View(FrameId::A), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(View(FrameId::A), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1\t2\t3\n4\t5\t6\n7\t8\t9\n"));
    // The shortcuts must not have been taken as typing into a cell.
    QCOMPARE(rig->core.wb.A(), mxb::test::Rows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
  }

  // The context menu offers the other forms; a display grid offers no Paste.
  void theContextMenuCopiesForPapersAndPrograms() {
    mxb::PublishMatrix(rig->core, FrameId::Inverse, mxb::test::Rows({{1, 2}, {3, 4}}));
    rig->screen.Sync();
    QStringList texts;
    // The triggers below pick actions by position, so this comparison also guards the indices 1
    // and 2.
    for (QAction* a : View(FrameId::Inverse)->actions()) texts << a->text();
    QCOMPARE(texts, QStringList({"Copy", "Copy as LaTeX", "Copy as array literal", "Select All",
                                 "Export as CSV...", "Export as Matrix Market..."}));
    View(FrameId::Inverse)->actions().at(1)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("\\begin{bmatrix}\n1 & 2 \\\\\n3 & 4\n\\end{bmatrix}\n"));
    View(FrameId::Inverse)->actions().at(2)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("[1 2; 3 4]"));
  }

  // A text file of numbers dropped on A's grid goes in like a paste; a file with a
  // word in it is refused and A stays as it was.
  void aDroppedFileOfNumbersIsPasted() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Gives an empty path if the file cannot be opened. The QFile is closed on return, so the text
    // is on disk before the path is used.
    auto write = [&](const char* name, const char* text) {
      QFile f(dir.filePath(QString::fromLatin1(name)));
      if (!f.open(QIODevice::WriteOnly)) return QString();
      f.write(text);
      return f.fileName();
    };
    const QString good = write("good.txt", "1.5, 2\n3, 4\n");
    const QString bad = write("bad.txt", "1 2\n3 four\n");
    CreateA("2", "2");
    rig->screen.Sync();

    // Sends the two events a real drag ends with. sendEvent delivers them synchronously, so A and
    // the message can be checked right after the call. A failing QVERIFY in here leaves the lambda
    // only, not the test.
    auto drop = [&](const QString& path) {
      QMimeData mime;
      mime.setUrls({QUrl::fromLocalFile(path)});
      QWidget* target = Form(FrameId::A);
      QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(target, &enter);
      QVERIFY(enter.isAccepted());
      QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(target, &dropped);
    };
    drop(good);
    QCOMPARE(rig->core.wb.A(), mxb::test::Rows({{1.5, 2}, {3, 4}}));
    // The file's first row, 1 2, is readable, yet A keeps 1.5 2: a block goes in whole or not at
    // all.
    drop(bad);
    QCOMPARE(rig->core.wb.A(), mxb::test::Rows({{1.5, 2}, {3, 4}}));
    QCOMPARE(rig->desktop.lastText(),
             std::string("Row 2, column 2 of the pasted block is not a number: \"four\". Nothing was pasted."));
    // A named pipe is refused at once: opening it would wait for a writer for ever.
    const QString pipe = dir.filePath(QStringLiteral("pipe.txt"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    drop(pipe);
    QCOMPARE(rig->desktop.lastText(),
             std::string("The file pipe.txt could not be read: it is a named pipe (FIFO), not a regular file."));
    QCOMPARE(rig->core.wb.A(), mxb::test::Rows({{1.5, 2}, {3, 4}}));
  }

  void resultsLinesCanBeCopied() {
    mxb::AppendLine(rig->core, "EVL(1)= 2");
    mxb::AppendLine(rig->core, "EVL(2)= 3");
    mxb::ShowResults(rig->core);
    rig->screen.Sync();
    auto* list = rig->screen.resultsWindow().window()->findChild<QListView*>(QStringLiteral("lstResults"));
    QVERIFY(list != nullptr);
    // With no line selected, Copy takes the whole list; with one selected, as below, that line
    // alone.
    list->actions().at(0)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("EVL(1)= 2\nEVL(2)= 3\n"));
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    list->actions().at(0)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("EVL(2)= 3\n"));
  }
};

QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
