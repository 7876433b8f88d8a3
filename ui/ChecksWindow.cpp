/*
 * Renders core's ChecksView in a Qt window and passes the person's actions back to core. Sync()
 * builds the widgets once, when core has first asked for the window, and refills the text only
 * when the view's revision has changed. Copy, Print and the close box call core and then syncAll,
 * so the other windows can follow. Printing takes its lines from the same ChecksLines as the
 * window, so both carry the same text.
 */
#include "ui/ChecksWindow.h"

#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/checks/ChecksView.h"
#include "report/Reports.h"
#include "ui/WindowPlacer.h"

namespace mxb {

namespace {

// Exists to catch the close event. It refers to the ChecksWindow's own syncAll_, so it must not
// outlive that object.
class ChecksForm : public QWidget {
 public:
  ChecksForm(Core& core, std::function<void()>& syncAll) : core_(core), syncAll_(syncAll) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    // The close box hides the window; the checks stay for the next "Checks".
    CloseChecksWindow(core_);
    // Accepting makes Qt hide the form. It must not be given WA_DeleteOnClose, since it is a
    // member of Widgets and not a heap object of its own.
    event->accept();
    if (syncAll_) syncAll_();
  }

 private:
  Core& core_;
  std::function<void()>& syncAll_;
};

}  // namespace

// The form owns its child widgets; text is only a pointer to one of them.
struct ChecksWindow::Widgets {
  Widgets(Core& core, std::function<void()>& syncAll) : form(core, syncAll) {}
  ChecksForm form;
  QPlainTextEdit* text = nullptr;
};

ChecksWindow::ChecksWindow(Core& core, std::function<void()> syncAll)
    : core_(core), syncAll_(std::move(syncAll)) {}

// Defined here because the unique_ptr needs the complete Widgets type, which the header only
// declares.
ChecksWindow::~ChecksWindow() = default;

QWidget* ChecksWindow::window() const { return widgets_ ? &widgets_->form : nullptr; }

// Reads core directly, so it works even when no window has been created.
void PrintChecks(Core& core) {
  Listing document;
  for (const std::string& line : ChecksLines(core.checks)) {
    document.Text(line);
    document.EndLine();
  }
  EndPrintDocument(core, document);
}

void ChecksWindow::Sync() {
  const ChecksView& view = core_.checks;
  if (view.window.showCount == 0) return;

  if (!widgets_) {
    widgets_ = std::make_unique<Widgets>(core_, syncAll_);
    QWidget& form = widgets_->form;
    form.setObjectName(QStringLiteral("frmChecks"));
    form.setWindowTitle(QStringLiteral("Checks"));

    auto* text = new QPlainTextEdit(&form);
    text->setObjectName(QStringLiteral("txtChecks"));
    text->setAccessibleName(QStringLiteral("Checks"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // If Courier New is missing, the style hint and fixed pitch ask Qt for a similar font, so
    // characters still line up from row to row.
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(9.0);
    text->setFont(font);
    widgets_->text = text;

    auto* copy = new QPushButton(QStringLiteral("Copy"), &form);
    copy->setObjectName(QStringLiteral("cmdCopyChecks"));
    // The form is the connection's context, so the lambda cannot run once the form is gone.
    QObject::connect(copy, &QPushButton::clicked, &form, [this] {
      cmdCopyChecks_Click(core_);
      if (syncAll_) syncAll_();
    });
    auto* print = new QPushButton(QStringLiteral("Print checks"), &form);
    print->setObjectName(QStringLiteral("cmdPrintChecks"));
    QObject::connect(print, &QPushButton::clicked, &form, [this] {
      PrintChecks(core_);
      if (syncAll_) syncAll_();
    });

    // The growth factor of LU links to the elimination's steps, where a tiny pivot and
    // the growth it brings show row by row.
    auto* steps = new QPushButton(QStringLiteral("Steps of LU..."), &form);
    steps->setObjectName(QStringLiteral("cmdChecksSteps"));
    steps->setToolTip(QStringLiteral("The row operations of the LU factors, exact and as the machine did them"));
    // openLUSteps is read at the click, so it may be set after the window is built; while it is
    // empty the button does nothing.
    QObject::connect(steps, &QPushButton::clicked, &form, [this] {
      if (openLUSteps) openLUSteps();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(print);
    buttons->addWidget(steps);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(text, 1);
    layout->addLayout(buttons);
    const QFontMetrics metrics(font);
    // Room for about 100 characters by 30 lines, plus margins and buttons: with an x 7 pixels wide
    // and lines of 15, that is 740 by 510.
    form.resize(metrics.horizontalAdvance(QLatin1Char('x')) * 100 + 40, metrics.lineSpacing() * 30 + 60);
  }

  // revision_ starts with all bits set, so the first Sync fills the text even at revision 0.
  // Skipping unchanged text keeps the person's selection and scroll position.
  if (view.revision != revision_) {
    revision_ = view.revision;
    QString all;
    for (const std::string& line : ChecksLines(view)) {
      all += QString::fromStdString(line);
      all += QLatin1Char('\n');
    }
    widgets_->text->setPlainText(all);
  }

  QWidget& form = widgets_->form;
  // Done last, so the form already has its widgets and current text when its window state is
  // applied.
  FollowWindowState(&form, view.window, shownCount_, placed_);
}

}  // namespace mxb
