#include "ui/AboutWindow.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace mxb {

AboutWindow::AboutWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("frmAbout"));
  setAttribute(Qt::WA_DeleteOnClose);
  // A caption says what the window is in the task bar and the window list.
  setWindowTitle(QStringLiteral("About Matrivo"));
  resize(300, 160);
}

void AboutWindow::Print(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) printed_ << QString::fromStdString(line);
  update();
}

void AboutWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics metrics(font());
  int top = 0;
  for (const QString& line : printed_) {
    painter.drawText(QPoint(kAboutMargin, top + metrics.ascent()), line);
    top += metrics.height();
  }
}

void AboutWindow::mouseReleaseEvent(QMouseEvent* event) {
  // A click is a press and a release on the window; the release ends it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) close();
}

}  // namespace mxb
