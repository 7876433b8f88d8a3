// The menu items that connect the program with the desktop, on the real windows:
// About, the help window over the help file the build compiled, the icon beside the
// executable, and the desktop tools the association runs.

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QListWidget>
#include <QMenuBar>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <memory>

#include "core/Core.h"
#include "ui/AboutWindow.h"
#include "ui/HelpWindow.h"
#include "ui/MainWindow.h"
#include "ui/QtDesktop.h"
#include "ui/Screen.h"

using namespace mxb;

namespace {

const QString kProgramDir = QStringLiteral(MATRIVO_PROGRAM_DIR);

// The whole screen over the real desktop.
struct Rig {
  QtDesktop desktop;
  Core core{desktop};
  Screen screen{core, desktop};

  bool Start() {
    screen.Sync();
    screen.mainWindow().show();
    return QTest::qWaitForWindowExposed(&screen.mainWindow());
  }
  // Clicks an item of the menu bar, as a person does.
  void ClickMenu(const char* name) {
    QMenuBar* bar = screen.mainWindow().menuBar();
    QAction* action = screen.mainWindow().menuItem(name);
    QVERIFY(action != nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
  }
};

// Pixels that differ from the window's background, in rows [top, bottom).
int InkInRows(const QImage& image, int top, int bottom) {
  const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
  int ink = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
    for (int x = 0; x < image.width(); ++x) ink += image.pixel(x, y) != background;
  }
  return ink;
}

// Where a person sees the first link of the page shown, and its target.
bool FindFirstLink(QTextBrowser* browser, QPoint* where, QString* href) {
  QTextDocument* doc = browser->document();
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isAnchor() || fragment.length() < 2) continue;
      QTextCursor cursor(doc);
      cursor.setPosition(fragment.position() + fragment.length() / 2);
      browser->setTextCursor(cursor);
      browser->ensureCursorVisible();
      *where = browser->cursorRect(cursor).center();
      *href = fragment.charFormat().anchorHref();
      return true;
    }
  }
  return false;
}

}  // namespace

class TestDesktopIntegration : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<Rig> rig;
  QTemporaryDir shots;

  // Screenshots go to a temporary folder, kept for a look when
  // MATRIVO_KEEP_SCREENSHOTS is set.
  void Shoot(QWidget* w, const char* name) {
    if (!qEnvironmentVariableIsSet("MATRIVO_KEEP_SCREENSHOTS")) return;
    shots.setAutoRemove(false);
    const QString file = shots.filePath(QString::fromLatin1(name));
    QVERIFY(w->grab().save(file));
    qInfo("screenshot %s", qPrintable(file));
  }

 private Q_SLOTS:
  void init() {
    rig = std::make_unique<Rig>();
    QVERIFY(rig->Start());
  }
  void cleanup() { rig.reset(); }

  void aboutPrintsTheTitleBelowThreeEmptyLinesAndAClickClosesIt() {
    rig->ClickMenu("mnuAbout");
    QPointer<AboutWindow> about = rig->desktop.aboutWindow();
    QVERIFY(about != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QCOMPARE(about->objectName(), QStringLiteral("frmAbout"));
    QCOMPARE(about->windowTitle(), QStringLiteral("About Matrivo"));
    QCOMPARE(about->printed(), (QStringList{"", "", "", "Matrivo 2"}));
    QVERIFY(!about->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    // The title stands on the fourth line of the default font, and nothing above it.
    const int line = QFontMetrics(about->font()).height();
    const QImage image = about->grab().toImage();
    QCOMPARE(InkInRows(image, 0, 3 * line), 0);
    QVERIFY(InkInRows(image, 3 * line, 4 * line) > 0);
    QCOMPARE(InkInRows(image, 4 * line, image.height()), 0);
    // The text keeps its distance from the left edge.
    QCOMPARE(InkInRows(image.copy(0, 0, kAboutMargin, image.height()), 0, image.height()), 0);
    QVERIFY(InkInRows(image.copy(kAboutMargin, 0, 3 * kAboutMargin, image.height()), 3 * line, 4 * line) > 0);
    Shoot(about, "frmAbout.png");

    // The main window can still be used while About is open.
    rig->ClickMenu("mnuAbout");
    QCOMPARE(rig->desktop.aboutWindow(), about.data());

    QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(about->width() / 2, about->height() - 5));
    QTRY_VERIFY(about.isNull());

    // The next About starts on a fresh window with the same text.
    rig->ClickMenu("mnuAbout");
    AboutWindow* again = rig->desktop.aboutWindow();
    QVERIFY(again != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(again));
    QCOMPARE(again->printed(), (QStringList{"", "", "", "Matrivo 2"}));
  }

  void aboutChosenAgainWhileOpenPrintsBelowWhatIsThere() {
    rig->ClickMenu("mnuAbout");
    rig->ClickMenu("mnuAbout");
    QCOMPARE(rig->desktop.aboutWindow()->printed(),
             (QStringList{"", "", "", "Matrivo 2", "", "", "", "Matrivo 2"}));
  }

  void helpShowsTheContentsBesideTheFirstPageAndFollowsLinks() {
    rig->desktop.setProgramFolder(kProgramDir.toStdString());
    rig->ClickMenu("mnuHelp");
    HelpWindow* help = rig->desktop.helpWindow();
    QVERIFY(help != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QCOMPARE(help->windowTitle(), QStringLiteral("Matrivo Help"));

    QTreeWidget* tree = help->contentsTree();
    QVERIFY(tree->topLevelItemCount() > 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Welcome to Matrivo"));
    QTextBrowser* browser = help->browser();
    QCOMPARE(browser->source(), QUrl(QStringLiteral("chm:/index.html")));
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Matrivo")));
    QVERIFY(help->indexList()->count() > 0);
    Shoot(help, "frmHelp-welcome.png");

    // A click on an entry of the contents shows its page.
    QTreeWidgetItem* second = tree->topLevelItem(1);
    const QRect itemRect = tree->visualItemRect(second);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, itemRect.center());
    QTRY_COMPARE(browser->source(), second->data(0, Qt::UserRole).toUrl());
    const QString secondText = browser->toPlainText();
    QVERIFY(!secondText.contains(QStringLiteral("has no page")));

    // A click on a link of the page shows the page it names.
    QPoint where;
    QString href;
    QVERIFY(FindFirstLink(browser, &where, &href));
    const QUrl target = browser->source().resolved(QUrl(href));
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, where);
    QTRY_COMPARE(browser->source(), target);
    QVERIFY(browser->toPlainText() != secondText);
    QVERIFY(!browser->toPlainText().contains(QStringLiteral("has no page")));
    // The contents follow the page.
    if (tree->currentItem() != nullptr) {
      QCOMPARE(tree->currentItem()->data(0, Qt::UserRole).toUrl().path(), target.path());
    }
    Shoot(help, "frmHelp-link.png");
  }

  void helpReportsAMissingOrUnreadableFileInItsWindow() {
    QTemporaryDir empty;
    rig->desktop.setProgramFolder(empty.path().toStdString());
    rig->ClickMenu("mnuHelp");
    HelpWindow* help = rig->desktop.helpWindow();
    QVERIFY(help != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QCOMPARE(help->contentsTree()->topLevelItemCount(), 0);
    const QString expected = empty.filePath(QStringLiteral("mxb.chm"));
    QVERIFY(help->browser()->toPlainText().contains(expected + QStringLiteral(" was not found")));
    Shoot(help, "frmHelp-missing.png");

    QFile broken(expected);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("this is no compiled help file");
    broken.close();
    rig->ClickMenu("mnuHelp");
    QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("not a compiled help file")));

    // The file is read afresh each time: once it is there, its contents show.
    rig->desktop.setProgramFolder(kProgramDir.toStdString());
    rig->ClickMenu("mnuHelp");
    QCOMPARE(rig->desktop.helpWindow(), help);
    QVERIFY(help->contentsTree()->topLevelItemCount() > 0);
  }

  void theIconBesideTheExecutableHoldsSeveralSizesOnATransparentGround() {
    const QString path = kProgramDir + QStringLiteral("/pi_data.ico");
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("ico"));
    QList<int> sizes;
    do {
      const QImage image = reader.read();
      QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
      QCOMPARE(image.width(), image.height());
      sizes << image.width();
      // Rounded corners on a transparent ground, an opaque face.
      QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
      QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
    } while (reader.jumpToNextImage());
    for (int wanted : {16, 32, 48}) QVERIFY2(sizes.contains(wanted), qPrintable(QString::number(wanted)));
    QVERIFY(!QIcon(path).availableSizes().isEmpty());
  }

  void associationFromTheFileMenuWritesTheFilesAndRunsTheTools() {
    // Everything the association and its tools write goes into a temporary home.
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("data"));
    qputenv("XDG_DATA_HOME", data.toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    const QString folder = home.filePath(QStringLiteral("my programs"));
    rig->desktop.setProgramFolder(folder.toStdString());

    // File, then its item, as a person chooses them.
    MainWindow& window = rig->screen.mainWindow();
    QMenuBar* bar = window.menuBar();
    auto* file = window.findChild<QMenu*>(QStringLiteral("mnuFile"));
    QVERIFY(file != nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    QTRY_VERIFY(file->isVisible());
    QAction* associate = window.menuItem("mnuAssociate");
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(associate).center());
    QTRY_VERIFY(!file->isVisible());

    QFile entry(data + QStringLiteral("/applications/Matrivo.desktop"));
    QTRY_VERIFY(entry.exists());
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    QVERIFY(text.contains("\nExec=\"" + folder.toUtf8() + "/mxb\" %f\n"));
    QVERIFY(text.contains("\nIcon=" + folder.toUtf8() + "/pi_data.ico\n"));
    QVERIFY(QFile::exists(data + QStringLiteral("/mime/packages/Matrivo.xml")));
    // Where the MIME tool is installed, it has taken the package into its cache.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
      QVERIFY(QFile::exists(data + QStringLiteral("/mime/application/x-matrivo.xml")));
    }
  }

  void toolsRunOnlyWhenTheyAreInstalledAndAreWaitedFor() {
    QTemporaryDir temp;
    const QString mark = temp.filePath(QStringLiteral("ran"));
    QVERIFY(rig->desktop.RunToolIfPresent("sh", {"-c", "echo \"$0\" > \"$1\"", "done",
                                                 mark.toStdString()}));
    QFile ran(mark);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    QCOMPARE(ran.readAll(), QByteArray("done\n"));
    QVERIFY(!rig->desktop.RunToolIfPresent("matrivo-no-such-tool", {}));
  }
};

QTEST_MAIN(TestDesktopIntegration)
#include "tst_desktopintegration.moc"
