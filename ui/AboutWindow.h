#pragma once

#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

namespace mxb {

// frmAbout: a plain window captioned "About Matrivo", without controls, whose text is printed onto
// its surface line by line in its default font, from the top left down. A click
// anywhere closes it for good (the window is deleted), so the next About starts on a
// fresh one.
// The room between the window's left edge and the printed text, in pixels.
inline constexpr int kAboutMargin = 16;

class AboutWindow : public QWidget {
  Q_OBJECT
 public:
  explicit AboutWindow(QWidget* owner);

  // Prints the lines at the current print position, which moves down past them.
  void Print(const std::vector<std::string>& lines);
  const QStringList& printed() const { return printed_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QStringList printed_;
};

}  // namespace mxb
