#include "ui/QtPrinter.h"

#include <QBuffer>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

#if defined(MATRIVO_WITH_CUPS)
#include <cups/cups.h>
#endif

namespace mxb {

namespace {

const QMarginsF kMargins(15.0, 15.0, 15.0, 15.0);  // millimetres

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The columns of a listing line up only in a fixed-pitch font: a name that the desktop
// resolves to a proportional font gives way to its fixed-pitch one.
QFont ListingFont(const std::string& name) {
  QFont font(Q(name));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPointSizeF(QtPrinter::kPointSize);
  if (name.empty() || !QFontInfo(font).fixedPitch()) {
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(QtPrinter::kPointSize);
  }
  return font;
}

// Paper as the person's country uses it: Letter where inches are the rule, else A4.
QPageSize LocalPaper() {
  return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
                       ? QPageSize::Letter
                       : QPageSize::A4);
}

// The painter's origin is the top left corner of the area inside the margins.
struct Metrics {
  QFont font;
  double lineSpacing;
  double ascent;
  PageFormat format;
};

Metrics MetricsOf(QPagedPaintDevice& device, const std::string& fontName) {
  const QFont font = ListingFont(fontName);
  const QFontMetricsF metrics(font, &device);
  const double lineSpacing = metrics.lineSpacing();
  const double charWidth = metrics.horizontalAdvance(QLatin1Char('0'));
  PageFormat format;
  format.linesPerPage =
      std::max<qsizetype>(1, static_cast<qsizetype>(std::floor(device.height() / lineSpacing)));
  format.charsPerLine =
      std::max<qsizetype>(1, static_cast<qsizetype>(std::floor(device.width() / charWidth)));
  const double pointsPerPixel = 72.0 / device.logicalDpiX();
  format.charWidthPoints = charWidth * pointsPerPixel;
  format.leftMarginPoints = device.pageLayout().paintRect(QPageLayout::Point).left();
  return {font, lineSpacing, metrics.ascent(), format};
}

void SetUpPdf(QPdfWriter& writer) {
  writer.setTitle(QStringLiteral("Matrivo listing"));
  writer.setCreator(QStringLiteral("Matrivo"));
  writer.setPageLayout(
      QPageLayout(LocalPaper(), QPageLayout::Portrait, kMargins, QPageLayout::Millimeter));
}

}  // namespace

PageFormat PageFormatOf(QPagedPaintDevice& device, const std::string& fontName) {
  return MetricsOf(device, fontName).format;
}

PageFormat PdfPageFormat(const std::string& fontName) {
  QBuffer nowhere;
  nowhere.open(QIODevice::WriteOnly);
  QPdfWriter writer(&nowhere);
  SetUpPdf(writer);
  return PageFormatOf(writer, fontName);
}

bool PaintListing(QPagedPaintDevice& device, const PrintDocument& document) {
  const Metrics m = MetricsOf(device, document.fontName);
  QPainter painter;
  if (!painter.begin(&device)) return false;
  painter.setFont(m.font);

  qsizetype row = 0;  // on the current page
  bool ok = true;
  auto put = [&](const QString& text) {
    if (row == m.format.linesPerPage) {
      if (!device.newPage()) {
        ok = false;
        return;
      }
      row = 0;
    }
    if (!text.isEmpty()) {
      painter.drawText(QPointF(0.0, static_cast<double>(row) * m.lineSpacing + m.ascent), text);
    }
    ++row;
  };
  for (std::size_t i = 0; i < document.lines.size() && ok; ++i) {
    const QString line = Q(document.lines[i]);
    if (line.size() <= m.format.charsPerLine) {
      put(line);
      continue;
    }
    for (qsizetype from = 0; from < line.size() && ok; from += m.format.charsPerLine) {
      put(line.mid(from, m.format.charsPerLine));
    }
  }
  painter.end();
  return ok;
}

bool QtPrinter::HasDefaultPrinter() { return !QPrinterInfo::defaultPrinter().isNull(); }

std::string QtPrinter::FontName() {
  if (!fontName_)
    fontName_ = QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toStdString();
  return *fontName_;
}

void QtPrinter::SetFontName(std::string_view name) { fontName_ = std::string(name); }

PrintOutcome QtPrinter::Print(const PrintDocument& document) {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return PrintOutcome::Failed("there is no default printer");
  QPrinter printer(info, QPrinter::HighResolution);
  if (!printer.isValid()) {
    return PrintOutcome::Failed("the printer " + info.printerName().toStdString() +
                                " cannot be used");
  }
  printer.setDocName(QStringLiteral("Matrivo listing"));
  printer.setPageMargins(kMargins, QPageLayout::Millimeter);
  const std::string name = info.printerName().toStdString();
  // Ending the painter ends the document: the print system then has every page.
  if (!PaintListing(printer, document) || printer.printerState() == QPrinter::Error ||
      printer.printerState() == QPrinter::Aborted) {
    return PrintOutcome::Failed("the printer " + name + " reported an error");
  }
#if defined(MATRIVO_WITH_CUPS)
  // The job went to CUPS as the painter ended, on this thread; Qt does not look at the
  // answer, so a queue that rejects jobs or a server that went away would pass unseen.
  if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
    std::string why = cupsLastErrorString();
    if (!why.empty() && why.back() == '.') why.pop_back();
    return PrintOutcome::Failed("the printer " + name + " refused the listing (" + why + ")");
  }
#endif
  return PrintOutcome::Done();
}

PrintOutcome QtPrinter::SaveAsPdf(const PrintDocument& document, const std::string& path) {
  // Written aside and put in place when complete, so a failure leaves the file that
  // was there before.
  QSaveFile file(Q(path));
  if (!file.open(QIODevice::WriteOnly)) {
    return PrintOutcome::Failed(path + " cannot be written (" + file.errorString().toStdString() +
                                ")");
  }
  bool painted = false;
  {
    QPdfWriter writer(&file);
    SetUpPdf(writer);
    painted = PaintListing(writer, document);
  }
  if (!painted) {
    file.cancelWriting();
    return PrintOutcome::Failed("the pages of " + path + " could not be laid out");
  }
  if (!file.commit()) {
    return PrintOutcome::Failed(path + " cannot be written (" + file.errorString().toStdString() +
                                ")");
  }
  return PrintOutcome::Done();
}

}  // namespace mxb
