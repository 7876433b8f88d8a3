#include "ui/ResultsWindow.h"

#include <QAbstractListModel>
#include <QAction>
#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "core/grids/GridClipboard.h"
#include "core/ResultsLog.h"
#include "ui/WindowPlacer.h"

namespace mxb {

namespace {

constexpr int kVisibleLines = 24;

// The log's lines as a list model, read on demand: an eigen run may write many
// thousands of lines, and a view over the vector costs nothing per line held. The
// model only reports the lines it has announced, so the view never sees a line
// before its insertion is signalled.
class LinesModel : public QAbstractListModel {
 public:
  explicit LinesModel(const ResultsLog& log) : log_(log) {}

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : shown_; }

  // An id that makes Qt's hash of an index its row (the hash is row * 16 + id), so
  // the persistent indexes an accessibility client leaves behind spread out.
  QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override {
    if (parent.isValid() || row < 0 || row >= shown_ || column != 0) return {};
    return createIndex(row, column, quintptr(row) * (quintptr(1) - quintptr(16)));
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
    const auto row = static_cast<std::size_t>(index.row());
    if (index.row() >= shown_ || row >= log_.lines.size()) return {};
    return QString::fromStdString(log_.lines[row]);
  }

  // Brings the model in line with the log. Returns the first newly added row, or -1
  // when no row was added.
  int Follow() {
    const int count = static_cast<int>(std::min<std::size_t>(log_.lines.size(), INT_MAX));
    if (log_.clearCount != clearCount_ || count < shown_) {
      beginResetModel();
      clearCount_ = log_.clearCount;
      shown_ = count;
      endResetModel();
      return count > 0 ? 0 : -1;
    }
    if (count == shown_) return -1;
    const int first = shown_;
    beginInsertRows(QModelIndex(), first, count - 1);
    shown_ = count;
    endInsertRows();
    return first;
  }

 private:
  const ResultsLog& log_;
  int shown_ = 0;
  std::uint64_t clearCount_ = 0;
};

class ResultsForm : public QWidget {
 public:
  ResultsForm(Core& core, std::function<void()>& syncAll) : core_(core), syncAll_(syncAll) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    // The close box hides the window instead of destroying it, so the lines stay for
    // the next "Show Results".
    if (frmResults_QueryUnload(
            core_, event->spontaneous() ? CloseOrigin::User : CloseOrigin::Program)) {
      event->ignore();
    } else {
      event->accept();
    }
    if (syncAll_) syncAll_();
  }

 private:
  Core& core_;
  std::function<void()>& syncAll_;
};

}  // namespace

struct ResultsWindow::Widgets {
  Widgets(Core& core, std::function<void()>& syncAll) : model(core.results), form(core, syncAll) {}

  // The model outlives the view that shows it.
  LinesModel model;
  ResultsForm form;
  QListView* list = nullptr;
  QLabel* note = nullptr;
  QPushButton* clear = nullptr;
  bool placed = false;
};

ResultsWindow::ResultsWindow(Core& core, std::function<void()> syncAll)
    : core_(core), syncAll_(std::move(syncAll)) {}

ResultsWindow::~ResultsWindow() = default;

QWidget* ResultsWindow::window() const { return widgets_ ? &widgets_->form : nullptr; }

void ResultsWindow::Sync() {
  const ResultsLog& log = core_.results;
  if (!log.created) return;

  if (!widgets_) {
    widgets_ = std::make_unique<Widgets>(core_, syncAll_);
    QWidget& form = widgets_->form;
    form.setObjectName(QStringLiteral("frmResults"));
    form.setWindowTitle(QStringLiteral("Results"));

    auto* list = new QListView(&form);
    list->setObjectName(QStringLiteral("lstResults"));
    list->setAccessibleName(QStringLiteral("Results"));
    // A fixed pitch keeps the writers' padded columns aligned.
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(8.25);
    font.setWeight(QFont::Normal);
    list->setFont(font);
    list->setUniformItemSizes(true);
    list->setWordWrap(false);
    list->setTextElideMode(Qt::ElideNone);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lines can be selected and copied, or all of them when none is selected.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setModel(&widgets_->model);
    widgets_->list = list;
    auto* copy = new QAction(QStringLiteral("Copy"), list);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(copy, &QAction::triggered, list, [this, list] {
      QModelIndexList picked = list->selectionModel()->selectedRows();
      std::sort(picked.begin(), picked.end());
      std::vector<int> rows;
      for (const QModelIndex& index : picked) rows.push_back(index.row());
      CopyResultsLines(core_, rows);
    });
    list->addAction(copy);
    list->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* clear = new QPushButton(QStringLiteral("Clear"), &form);
    clear->setObjectName(QStringLiteral("cmdClearResults"));
    QObject::connect(clear, &QPushButton::clicked, &form, [this] {
      cmdClearResults_Click(core_);
      if (syncAll_) syncAll_();
    });
    widgets_->clear = clear;

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(clear);
    buttons->addStretch();
    // Beside the lines, never among them: why the last eigen run stopped early.
    auto* note = new QLabel(&form);
    note->setObjectName(QStringLiteral("lblResultsNote"));
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    note->setStyleSheet(QStringLiteral("QLabel { color: rgb(160, 0, 0); font-weight: bold; }"));
    note->hide();
    widgets_->note = note;

    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(list, 1);
    layout->addWidget(note);
    layout->addLayout(buttons);

    // Wide enough for a ruler line without scrolling.
    const QFontMetrics metrics(font);
    const int margins = layout->contentsMargins().left() + layout->contentsMargins().right();
    const int width = metrics.horizontalAdvance(QString::fromStdString(std::string(RulerLine()))) +
                      2 * list->frameWidth() +
                      list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + margins + 8;
    form.resize(width, metrics.lineSpacing() * kVisibleLines + clear->sizeHint().height() + 40);
  }

  QWidget& form = widgets_->form;
  const int firstNew = widgets_->model.Follow();
  const QString note = QString::fromStdString(log.note);
  if (widgets_->note->text() != note) widgets_->note->setText(note);
  if (widgets_->note->isHidden() != note.isEmpty()) widgets_->note->setVisible(!note.isEmpty());

  FollowWindowState(&form, log.window, shownCount_, widgets_->placed);

  // The start of the newest block comes into view.
  if (firstNew >= 0 && form.isVisible()) {
    widgets_->list->scrollTo(widgets_->model.index(firstNew), QAbstractItemView::PositionAtTop);
  }
}

}  // namespace mxb
