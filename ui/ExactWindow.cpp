/*
 * Shows exact results as fractions beside their 64-bit counterparts and passes the person's
 * choices to core. Most events go through Run(): the handler changes view_, syncAll_ lets the
 * other windows follow, and Sync() copies view_ back into the widgets. Both grids use one model
 * class over the selected block of the same view_, one for the fractions and one for the doubles.
 * Filling the widgets raises signals of its own, so syncing_ and signal blockers keep them from
 * being taken for the person's input.
 */
#include "ui/ExactWindow.h"

#include <unistd.h>

#include <QAbstractTableModel>
#include <QBrush>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "ui/StepsWindow.h"
#include "ui/WindowPlacer.h"

namespace mxb {

// One grid of the window over the shown part: the fractions, or the 64-bit numbers
// with the entries that are not the nearest double in red.
class ExactGridModel : public QAbstractTableModel {
 public:
  // Keeps a reference to the view, which must outlive the model. Until the first Follow() there is
  // no block and the grid is empty.
  ExactGridModel(const ExactView& view, bool counterpart, QObject* parent)
      : QAbstractTableModel(parent), view_(view), counterpart_(counterpart) {}

  // Points the model at the selected block. block_ points into view_.blocks, so this must run
  // after every change to that vector and before the grid reads the model again; the reset makes
  // the grid drop its old size and cells.
  void Follow() {
    beginResetModel();
    block_ = nullptr;
    if (view_.selectedBlock >= 0 && view_.selectedBlock < static_cast<int>(view_.blocks.size())) {
      const ExactBlock& b = view_.blocks[static_cast<std::size_t>(view_.selectedBlock)];
      // A block without a counterpart leaves the 64-bit grid empty while the exact grid still
      // shows it.
      if (!counterpart_ || b.hasCounterpart) block_ = &b;
    }
    endResetModel();
  }

  // A valid parent would be a cell, and cells of a table have no children, so the count is 0.
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() || block_ == nullptr ? 0 : block_->value.rows();
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() || block_ == nullptr ? 0 : block_->value.cols();
  }

  // Qt counts rows and columns from 0 and core's cell functions from 1, so index (0, 2) reads
  // entry (1, 3).
  QVariant data(const QModelIndex& index, int role) const override {
    if (block_ == nullptr || !index.isValid()) return {};
    const std::int32_t i = index.row() + 1;
    const std::int32_t j = index.column() + 1;
    // What counts is whether a mark is present, not its value: a mark holding 0.0 still counts. It
    // is looked up for either grid, so a marked entry is red in both.
    const std::optional<double> mark = MarkOf(*block_, i, j);
    switch (role) {
      case Qt::DisplayRole:
      case Qt::AccessibleTextRole:
        return QString::fromStdString(counterpart_ ? CounterpartCellText(*block_, i, j)
                                                   : ExactCellText(*block_, i, j));
      case Qt::ForegroundRole:
        if (mark) return QBrush(QColor(200, 0, 0));
        return {};
      case Qt::ToolTipRole:
        if (mark) {
          return QStringLiteral("The 64-bit entry is not the nearest double of %1")
              .arg(QString::fromStdString(ExactCellText(*block_, i, j)));
        }
        return {};
      default:
        return {};
    }
  }

  // Numbers rows and columns from 1, in step with the entries.
  QVariant headerData(int section, Qt::Orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return section + 1;
  }

 private:
  const ExactView& view_;
  bool counterpart_;
  const ExactBlock* block_ = nullptr;
};

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The view does not own its model, so the caller keeps responsibility for it. Columns follow their
// contents, as fractions can vary greatly in length.
QTableView* MakeGrid(QWidget* parent, const char* name, QAbstractTableModel* model) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(QLatin1String(name));
  grid->setModel(model);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
  return grid;
}

// Half the machine's memory for the numbers of one exact run.
double MemoryForExactWork() {
  // sysconf gives -1 when it cannot tell, and 2e9 bytes then stand in. The factors become doubles
  // before multiplying, so the product cannot overflow a long: 4194304 pages of 4096 bytes give a
  // limit of about 8.6e9.
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || size <= 0) return 2e9;
  return 0.5 * static_cast<double>(pages) * static_cast<double>(size);
}

}  // namespace

// Builds and connects the widgets but leaves their contents to Sync(). Qt::Window makes it a
// window of its own although it is a child of owner, which deletes it in the end.
ExactWindow::ExactWindow(Core& core, std::function<void()> syncAll, QWidget* owner)
    : QWidget(owner, Qt::Window), core_(core), syncAll_(std::move(syncAll)) {
  // Of() finds the window by this name, so the two must change together.
  setObjectName(QStringLiteral("frmExact"));
  setWindowTitle(QStringLiteral("Exact"));
  view_.memoryLimitBytes = MemoryForExactWork();

  // Sized down to the screen's room, the window's parts scroll.
  auto* layout = ScrollingContent(this);
  auto* top = new QHBoxLayout;
  tasks_ = new QListWidget(this);
  tasks_->setObjectName(QStringLiteral("lstExactTasks"));
  for (const ExactTaskInfo& t : ExactTasks()) tasks_->addItem(Q(std::string(t.caption)));
  // Both sizes come from the items, so the list must be filled first. The height covers all rows,
  // so no task needs scrolling to.
  tasks_->setMinimumWidth(tasks_->sizeHintForColumn(0) + 24);
  tasks_->setFixedHeight(tasks_->sizeHintForRow(0) * tasks_->count() + 6);
  top->addWidget(tasks_);

  auto* side = new QVBoxLayout;
  auto* inputLabel = new QLabel(QStringLiteral("Exact A (fractions such as 1/3 allowed; empty: A of the workbench):"), this);
  input_ = new QPlainTextEdit(this);
  input_->setObjectName(QStringLiteral("txtExactA"));
  // Tab moves on to the next control instead of putting a tab character into the matrix text.
  input_->setTabChangesFocus(true);
  input_->setMaximumHeight(input_->fontMetrics().lineSpacing() * 7 + 12);
  inputLabel->setBuddy(input_);
  side->addWidget(inputLabel);
  side->addWidget(input_);
  source_ = new QLabel(this);
  source_->setObjectName(QStringLiteral("lblExactSource"));
  source_->setWordWrap(true);
  side->addWidget(source_);
  top->addLayout(side, 1);
  layout->addLayout(top);

  lines_ = new QLabel(this);
  lines_->setObjectName(QStringLiteral("lblExactLines"));
  lines_->setWordWrap(true);
  // Keeps Qt from taking the lines for rich text, so a character such as < shows as it is.
  lines_->setTextFormat(Qt::PlainText);
  lines_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(lines_);
  outdated_ = new QLabel(QStringLiteral("An operand has changed since this result: click its task again."), this);
  outdated_->setObjectName(QStringLiteral("lblExactOutdated"));
  outdated_->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
  layout->addWidget(outdated_);

  auto* bar = new QHBoxLayout;
  auto* partLabel = new QLabel(QStringLiteral("Part:"), this);
  parts_ = new QComboBox(this);
  parts_->setObjectName(QStringLiteral("cboExactPart"));
  parts_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  partLabel->setBuddy(parts_);
  largest_ = new QLabel(this);
  largest_->setObjectName(QStringLiteral("lblLargestNumber"));
  copyText_ = new QPushButton(QStringLiteral("Copy as text"), this);
  copyText_->setObjectName(QStringLiteral("cmdCopyExactText"));
  copyLatex_ = new QPushButton(QStringLiteral("Copy as LaTeX"), this);
  copyLatex_->setObjectName(QStringLiteral("cmdCopyExactLatex"));
  bar->addWidget(partLabel);
  bar->addWidget(parts_);
  bar->addSpacing(12);
  bar->addWidget(largest_, 1);
  bar->addWidget(copyText_);
  bar->addWidget(copyLatex_);
  auto* steps = new QPushButton(QStringLiteral("Steps..."), this);
  steps->setObjectName(QStringLiteral("cmdExactSteps"));
  steps->setToolTip(QStringLiteral("The row operations behind a result"));
  bar->addWidget(steps);
  layout->addLayout(bar);

  auto* grids = new QHBoxLayout;
  auto* exactSide = new QVBoxLayout;
  auto* exactLabel = new QLabel(QStringLiteral("Exact"), this);
  exactModel_ = new ExactGridModel(view_, false, this);
  exactGrid_ = MakeGrid(this, "grdExact", exactModel_);
  exactSide->addWidget(exactLabel);
  exactSide->addWidget(exactGrid_);
  auto* doubleSide = new QVBoxLayout;
  counterpartName_ = new QLabel(this);
  counterpartName_->setObjectName(QStringLiteral("lblCounterpart"));
  doubleModel_ = new ExactGridModel(view_, true, this);
  doubleGrid_ = MakeGrid(this, "grdDouble", doubleModel_);
  doubleSide->addWidget(counterpartName_);
  doubleSide->addWidget(doubleGrid_);
  grids->addLayout(exactSide, 1);
  grids->addLayout(doubleSide, 1);
  layout->addLayout(grids, 1);
  resize(900, 620);

  // itemClicked also fires for the row already selected, so an outdated result can be worked out
  // again by clicking its task once more.
  connect(tasks_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const int index = tasks_->row(item);
    Run([this, index] { lstExactTasks_Click(core_, view_, index); });
  });
  // Sync() may set this text too; without the check that would come back as an edit. The handler
  // has already run here, so Run gets an empty one and only syncs.
  connect(input_, &QPlainTextEdit::textChanged, this, [this] {
    if (syncing_) return;
    txtExactA_Change(view_, input_->toPlainText().toStdString());
    Run({});
  });
  // activated comes only from the person's choice, not from setCurrentIndex in Sync().
  connect(parts_, &QComboBox::activated, this, [this](int index) {
    Run([this, index] { cboExactPart_Click(view_, index); });
  });
  // The opener gets this window's owner, not this window, as the owner of the Steps window.
  connect(steps, &QPushButton::clicked, this, [this] { StepsWindow::Opener(parentWidget(), syncAll_)(core_); });
  connect(copyText_, &QPushButton::clicked, this, [this] { Run([this] { cmdCopyExactText_Click(core_, view_); }); });
  connect(copyLatex_, &QPushButton::clicked, this, [this] { Run([this] { cmdCopyExactLatex_Click(core_, view_); }); });
}

// Left to QWidget's destructor, the children would go only after the member view_ had been
// destroyed. Deleting a child here also takes it off its parent's list, so it is not deleted
// twice.
ExactWindow::~ExactWindow() {
  // The grids and their models go while the view they read is still here.
  delete exactGrid_;
  delete doubleGrid_;
  delete exactModel_;
  delete doubleModel_;
}

// Looks among direct children only, so an Exact window deeper down under another owner is not
// found.
ExactWindow* ExactWindow::Of(QWidget* owner) {
  return owner == nullptr ? nullptr : owner->findChild<ExactWindow*>(QStringLiteral("frmExact"), Qt::FindDirectChildrenOnly);
}

// The returned function keeps the bare owner pointer, so it must not be called after the owner is
// gone. An existing window is reused with its view and last result. There is no Sync() here: what
// the handler changes in view_ reaches the widgets at the next one.
std::function<void(Core&)> ExactWindow::Opener(QWidget* owner, std::function<void()> syncAll) {
  return [owner, syncAll](Core& core) {
    ExactWindow* w = Of(owner);
    if (w == nullptr) w = new ExactWindow(core, syncAll, owner);
    cmdExact_Click(core, w->view_);
  };
}

void ExactWindow::SyncIn(QWidget* owner) {
  if (ExactWindow* w = Of(owner)) w->Sync();
}

// An empty handler is allowed, but syncAll_ is called unchecked and must be set. If syncAll_ has
// already synced this window, the second Sync() finds the revision unchanged and skips the refill.
void ExactWindow::Run(const std::function<void()>& handler) {
  if (handler) handler();
  syncAll_();
  // The main window syncs this one; a window made without it syncs itself.
  Sync();
}

// syncing_ stops a nested call and silences the input box's handler while the widgets are being
// filled.
void ExactWindow::Sync() {
  if (syncing_) return;
  syncing_ = true;
  if (view_.revision != syncedRevision_) {
    syncedRevision_ = view_.revision;
    // Setting equal text again would throw the cursor to the start and clear the box's undo
    // history while the person types.
    if (input_->toPlainText().toStdString() != view_.inputA) input_->setPlainText(Q(view_.inputA));
    if (view_.task) {
      const auto tasks = ExactTasks();
      for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (tasks[i].id == *view_.task && tasks_->currentRow() != static_cast<int>(i)) {
          QSignalBlocker block(tasks_);
          tasks_->setCurrentRow(static_cast<int>(i));
        }
      }
    }
    source_->setText(Q(view_.source));
    QString words;
    for (const std::string& line : view_.lines) {
      if (!words.isEmpty()) words += QLatin1Char('\n');
      words += Q(line);
    }
    lines_->setText(words);
    largest_->setText(Q(view_.largestNumber));
    {
      QSignalBlocker block(parts_);
      parts_->clear();
      for (const ExactBlock& b : view_.blocks) parts_->addItem(Q(b.name));
      // Adding the first item makes it current, so the view's choice is set afterwards; -1 selects
      // nothing.
      parts_->setCurrentIndex(view_.blocks.empty() ? -1 : view_.selectedBlock);
    }
    const bool any = !view_.blocks.empty();
    parts_->setEnabled(any);
    copyText_->setEnabled(any);
    copyLatex_->setEnabled(any);
    // The blocks may have been replaced since the last Follow(), leaving block_ pointing at old
    // storage. Core must therefore change the revision whenever it changes the blocks or the
    // selection.
    exactModel_->Follow();
    doubleModel_->Follow();
    QString counterpart = QStringLiteral("64-bit: no result of this task on the workbench");
    if (any) {
      // Whenever there are blocks, selectedBlock must be a valid index, as it is used directly
      // here.
      const ExactBlock& b = view_.blocks[static_cast<std::size_t>(view_.selectedBlock)];
      if (b.hasCounterpart) {
        counterpart = QStringLiteral("64-bit: %1").arg(Q(b.counterpartName));
        if (b.markedCount > 0) {
          // Two marked entries, for example, add " (2 not the nearest double, in red)" to the
          // counterpart's name.
          counterpart += QStringLiteral(" (%1 not the nearest double, in red)").arg(b.markedCount);
        }
      }
    }
    counterpartName_->setText(counterpart);
  }
  // Checked on every Sync, outside the revision test, because an operand can change on the
  // workbench without a new revision of this view.
  const bool outdated = ExactResultOutdated(core_, view_);
  // isHidden() tells the label's own state even while the whole window is off screen, when
  // isVisible() would be false. Hidden and outdated are equal exactly when the label has to
  // switch.
  if (outdated_->isHidden() == outdated) outdated_->setVisible(outdated);
  FollowWindowState(this, view_.window, shownCount_, placed_);
  syncing_ = false;
}

// Records the closing in the view, so that later Syncs follow it. The window is only hidden, not
// deleted, so the next opening finds its input and result again.
void ExactWindow::closeEvent(QCloseEvent* event) {
  view_.window.Hide();
  event->accept();
}

}  // namespace mxb
