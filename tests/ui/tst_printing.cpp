#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/grids/Populate.h"
#include "core/Publish.h"
#include "report/Reports.h"
#include "support/Eigen.h"
#include "support/FakeDesktop.h"
#include "support/ScreenRig.h"
#include "ui/QtPrinter.h"

using mxb::FrameId;

namespace {

// The text of a PDF file page by page, read on the character grid of the listing's
// font, so each line keeps its blanks as laid out; empty when it could not be read.
std::vector<QStringList> PdfPages(const QString& pdf) {
  const mxb::PageFormat format = mxb::PdfPageFormat("Courier New");
  const QString text = pdf + QStringLiteral(".txt");
  const QStringList arguments{
      QStringLiteral("-fixed"), QString::number(format.charWidthPoints),
      // The crop starts at the left margin, so column 1 of the text is column 1 of the line.
      QStringLiteral("-x"), QString::number(static_cast<int>(format.leftMarginPoints)),
      QStringLiteral("-y"), QStringLiteral("0"), QStringLiteral("-W"), QStringLiteral("2000"),
      QStringLiteral("-H"), QStringLiteral("2000"), pdf, text};
  if (QProcess::execute(QStringLiteral("pdftotext"), arguments) != 0) return {};
  QFile file(text);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QString all = QString::fromUtf8(file.readAll());
  std::vector<QStringList> pages;
  for (const QString& page : all.split(QLatin1Char('\f'))) {
    if (page.trimmed().isEmpty()) continue;
    QStringList lines = page.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
    pages.push_back(lines);
  }
  return pages;
}

// The lines that carry text, without trailing blanks: what a page shows.
QStringList Shown(const QStringList& lines) {
  QStringList shown;
  for (QString line : lines) {
    while (line.endsWith(QLatin1Char(' '))) line.chop(1);
    if (!line.isEmpty()) shown.push_back(line);
  }
  return shown;
}

QStringList Shown(const mxb::PrintLines& lines) {
  QStringList all;
  for (std::size_t i = 0; i < lines.size(); ++i)
    all.push_back(QString::fromStdString(std::string(lines[i])));
  return Shown(all);
}

}  // namespace

// Listings on paper and in PDF files: the page layout through Qt's print support, and
// the way a person without a printer gets a listing from the main window.
class TestPrinting : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
      QFAIL("pdftotext is missing; scripts/setup installs poppler-utils");
    }
  }

  // An eigen listing long enough for several pages: every page is filled from the top
  // before the next begins, and the boxes and vectors beside the eigenvalues keep
  // column 40 on paper.
  void pdfKeepsPageBreaksAndColumnForty() {
    mxb::test::FakeDesktop desktop;
    mxb::Core core(desktop);
    constexpr std::int32_t n = 12;
    mxb::EigenResult& e = mxb::test::EmptyEigenResult(core.wb, n, n);
    for (std::int32_t k = 1; k <= n; ++k) {
      e.eigenvalues(k, 1) = -1.0 / k;
      e.positions(k, 1) = k;
      e.statuses(k, 1) = k % 3 == 0 ? 1.0 : (k % 5 == 0 ? -1.0 : 0.0);
      for (std::int32_t i = 1; i <= n; ++i) e.eigenvectors(i, k) = (i - k) / 7.0;
    }
    mxb::Listing listing;
    mxb::PrintEigenListing(core, listing);
    mxb::PrintDocument document;
    document.lines = listing.Finish();
    document.fontName = "Courier New";

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("eigen.pdf"));
    mxb::QtPrinter printer;
    const mxb::PrintOutcome outcome = printer.SaveAsPdf(document, pdf.toStdString());
    QVERIFY2(outcome.done, outcome.problem.c_str());

    const std::vector<QStringList> pages = PdfPages(pdf);
    QVERIFY(pages.size() >= 2);

    // Every line comes out, in order, and nothing else.
    QStringList shown;
    for (const QStringList& page : pages) shown += Shown(page);
    QCOMPARE(shown, Shown(document.lines));

    // Pages are filled from the top and broken when full: page p holds document lines
    // p * L to p * L + L - 1, L being the lines that fit on a page.
    const auto perPage = static_cast<std::size_t>(mxb::PdfPageFormat("Courier New").linesPerPage);
    QVERIFY(perPage > 40);  // a listing page holds a good screenful
    QCOMPARE(pages.size(), (document.lines.size() + perPage - 1) / perPage);
    for (std::size_t p = 0; p < pages.size(); ++p) {
      QStringList expected;
      for (std::size_t i = p * perPage; i < std::min(document.lines.size(), (p + 1) * perPage);
           ++i) {
        expected.push_back(QString::fromStdString(std::string(document.lines[i])));
      }
      QCOMPARE(Shown(pages[p]), Shown(expected));
    }

    // Column 40: the vector components and the status boxes start there, and the
    // closing asterisks of the boxes stand one above the other.
    int boxes = 0;
    int components = 0;
    for (const QStringList& page : pages) {
      for (const QString& line : page) {
        if (line.contains(QLatin1String("EVC("))) {
          QCOMPARE(line.indexOf(QLatin1String("EVC(")), 39);
          ++components;
        }
        if (line.contains(QLatin1String("***"))) {
          QCOMPARE(line.indexOf(QLatin1String("***")), 39);
          QCOMPARE(line.lastIndexOf(QLatin1String("***")), 39 + 32);
          ++boxes;
        }
      }
    }
    QVERIFY(components > 0);
    QVERIFY(boxes > 0);
  }

  // A person without a printer clicks the Print button of A's frame, agrees to a
  // PDF file and names it; then the same from the menu bar's "Print".
  void withoutAPrinterTheListingBecomesAPdfFile() {
    auto rig = std::make_unique<mxb::test::ScreenRig>();
    mxb::ComputeColumnWidths(rig->core.wb, rig->screen.gridWindows().ReadDefaultColumnWidth());
    QVERIFY(rig->Start());
    mxb::Matrix a(2, 2);
    a(1, 1) = 1.0;
    a(1, 2) = -2.5;
    a(2, 1) = 0.5;
    a(2, 2) = 4.0;
    mxb::PublishMatrix(rig->core, FrameId::A, a);
    rig->screen.Sync();

    mxb::QtPrinter pdfWriter;
    rig->desktop.printer.pdfWriter = &pdfWriter;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString framePdf = dir.filePath(QStringLiteral("a.pdf"));
    rig->desktop.answers.push_back(mxb::Answer::Yes);
    rig->desktop.fileNames.push_back(framePdf.toStdString());

    auto* print = rig->Control<QPushButton>("cmdPrint(0)");
    QVERIFY(print->isVisible() && print->isEnabled());
    rig->Click("cmdPrint(0)");
    QCOMPARE(rig->desktop.messages.size(), std::size_t{1});
    QVERIFY(QString::fromStdString(rig->desktop.messages[0].text).contains(QLatin1String("PDF")));
    std::vector<QStringList> pages = PdfPages(framePdf);
    QCOMPARE(pages.size(), std::size_t{1});
    QCOMPARE(Shown(pages[0]), (QStringList{"MATRIX [A]:", "A( 1 , 1 )= 1", "A( 1 , 2 )=-2.5",
                                           "A( 2 , 1 )= 0.5", "A( 2 , 2 )= 4"}));

    rig->core.wb.determinant = {-2.0, true};
    const QString workbenchPdf = dir.filePath(QStringLiteral("workbench.pdf"));
    rig->desktop.answers.push_back(mxb::Answer::Yes);
    rig->desktop.fileNames.push_back(workbenchPdf.toStdString());
    QMenuBar* bar = rig->screen.mainWindow().menuBar();
    QAction* item = rig->screen.mainWindow().menuItem("mnuPrint");
    QVERIFY(item != nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(item).center());
    QTRY_COMPARE(rig->desktop.printer.pdfs.size(), std::size_t{2});
    QCOMPARE(rig->desktop.printer.pdfs[1].fontName, std::string("Courier New"));
    pages = PdfPages(workbenchPdf);
    QCOMPARE(pages.size(), std::size_t{1});
    QCOMPARE(Shown(pages[0]).back(), QStringLiteral("Determinant of A=-2"));
  }

  // A line wider than the page is carried on in the next line, not cut at the edge.
  void aLineTooWideForThePageGoesOnInTheNextLine() {
    const auto width = mxb::PdfPageFormat("Courier New").charsPerLine;
    QVERIFY(width >= 80);  // every listing line of an ordinary matrix fits
    std::string wide = "               MAXIMUM ERROR:";
    while (static_cast<qsizetype>(wide.size()) < width + 20) wide += "0123456789";
    mxb::PrintDocument document;
    document.fontName = "Courier New";
    document.lines.Add(wide);
    document.lines.Add("after");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("wide.pdf"));
    mxb::QtPrinter printer;
    QVERIFY(printer.SaveAsPdf(document, pdf.toStdString()).done);
    const std::vector<QStringList> pages = PdfPages(pdf);
    QCOMPARE(pages.size(), std::size_t{1});
    const QString all = QString::fromStdString(wide);
    QCOMPARE(Shown(pages[0]),
             (QStringList{all.left(width), all.mid(width), QStringLiteral("after")}));
  }

  // A PDF file that cannot be written is reported with its name.
  void aPdfThatCannotBeWrittenIsReported() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("missing/a.pdf")).toStdString();
    mxb::PrintDocument document;
    document.lines.Add("MATRIX [A]:");
    mxb::QtPrinter printer;
    const mxb::PrintOutcome outcome = printer.SaveAsPdf(document, path);
    QVERIFY(!outcome.done);
    QVERIFY(outcome.problem.find(path) != std::string::npos);
  }
};

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
