/*
 * Shows the steps of a matrix computation in a window of its own: a task list, the list of steps,
 * and two grids holding the machine and the exact matrix at the chosen step. What is shown comes
 * from view_. A click or an edit goes through Run, which lets a core handler change that state,
 * has the other windows synced and then calls Sync to copy the state into the widgets. Sync
 * refills the widgets only when the view's revision has moved, but follows the window's shown or
 * hidden state on every call. Opener creates the window as a child of its owner on first use, and
 * Of finds it there again by object name.
 */
#include "ui/StepsWindow.h"

#include <QBrush>
#include <QCloseEvent>
#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/WindowPlacer.h"

namespace mxb {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Plain text keeps characters such as < in a message or heading from being read as markup, and the
// mouse can select the words for copying.
QLabel* WordsLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  l->setWordWrap(true);
  l->setTextFormat(Qt::PlainText);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}

QTableWidget* MakeGrid(QWidget* parent, const char* name) {
  auto* grid = new QTableWidget(parent);
  grid->setObjectName(QLatin1String(name));
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
  return grid;
}

// The matrix of one pane, its pivot on a yellow ground in bold.
void Fill(QTableWidget* grid, QLabel* heading, const StepPane& pane) {
  heading->setText(Q(pane.heading));
  // clear() drops the header labels along with the items but keeps the dimensions, so the size and
  // the row labels are set anew on each fill. The columns get no labels and show Qt's default
  // numbers.
  grid->clear();
  grid->setRowCount(pane.rows);
  grid->setColumnCount(pane.cols);
  QStringList rows;
  for (std::int32_t i = 1; i <= pane.rows; ++i) rows << QStringLiteral("R%1").arg(i);
  grid->setVerticalHeaderLabels(rows);
  for (std::int32_t i = 0; i < pane.rows; ++i) {
    for (std::int32_t j = 0; j < pane.cols; ++j) {
      // The cells lie row by row in one vector, which must hold rows * cols entries: with 3
      // columns, i = 1 and j = 2 read cell 5. The grid takes ownership of the item in setItem.
      auto* item = new QTableWidgetItem(Q(pane.cells[static_cast<std::size_t>(i * pane.cols + j)]));
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The pivot is counted from 1 and the loops from 0, so pivotRow 2 marks i = 1, and a pivot
      // position of 0 marks no cell.
      if (i + 1 == pane.pivotRow && j + 1 == pane.pivotCol) {
        item->setBackground(QBrush(QColor(255, 236, 140)));
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        item->setToolTip(QStringLiteral("The pivot"));
      }
      grid->setItem(i, j, item);
    }
  }
}

}  // namespace

StepsWindow::StepsWindow(Core& core, std::function<void()> syncAll, QWidget* owner)
    : QWidget(owner, Qt::Window), core_(core), syncAll_(std::move(syncAll)) {
  setObjectName(QStringLiteral("frmSteps"));
  setWindowTitle(QStringLiteral("Steps"));

  // Sized down to the screen's room, the window's parts scroll.
  auto* layout = ScrollingContent(this);
  auto* top = new QHBoxLayout;
  tasks_ = new QListWidget(this);
  tasks_->setObjectName(QStringLiteral("lstStepsTasks"));
  for (const StepsTaskInfo& t : StepsTasks()) tasks_->addItem(QString::fromUtf8(t.caption));
  tasks_->setMinimumWidth(tasks_->sizeHintForColumn(0) + 24);
  // Tall enough for every task without scrolling, taking the first row's height for all: 5 tasks
  // of 18 pixels give 96.
  tasks_->setFixedHeight(tasks_->sizeHintForRow(0) * tasks_->count() + 6);
  top->addWidget(tasks_);

  auto* side = new QVBoxLayout;
  source_ = WordsLabel(this, "lblStepsSource");
  side->addWidget(source_);
  message_ = WordsLabel(this, "lblStepsMessage");
  message_->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
  side->addWidget(message_);
  auto* everyRow = new QHBoxLayout;
  firstSteps_ = new QPushButton(QStringLiteral("First steps"), this);
  firstSteps_->setObjectName(QStringLiteral("cmdFirstSteps"));
  auto* everyLabel = new QLabel(QStringLiteral("Show the matrix after every"), this);
  every_ = new QLineEdit(this);
  every_->setObjectName(QStringLiteral("txtStepsEvery"));
  every_->setMaximumWidth(every_->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
  everyLabel->setBuddy(every_);
  auto* everyAfter = new QLabel(QStringLiteral("th operation (copy and print)"), this);
  everyRow->addWidget(firstSteps_);
  everyRow->addSpacing(12);
  everyRow->addWidget(everyLabel);
  everyRow->addWidget(every_);
  everyRow->addWidget(everyAfter);
  everyRow->addStretch(1);
  side->addLayout(everyRow);
  side->addStretch(1);
  top->addLayout(side, 1);
  layout->addLayout(top);
  summary_ = WordsLabel(this, "lblStepsSummary");
  // Room for four lines is kept even when the summary is shorter, so the lists and grids below do
  // not jump as it changes.
  summary_->setMinimumHeight(summary_->fontMetrics().lineSpacing() * 4 + 4);
  summary_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(summary_);

  auto* middle = new QHBoxLayout;
  steps_ = new QListWidget(this);
  steps_->setObjectName(QStringLiteral("lstSteps"));
  steps_->setMinimumWidth(260);
  middle->addWidget(steps_, 2);
  auto* machineSide = new QVBoxLayout;
  machineHeading_ = WordsLabel(this, "lblStepsMachine");
  machineHeading_->setMinimumHeight(machineHeading_->fontMetrics().lineSpacing() * 3 + 4);
  machineHeading_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  machineGrid_ = MakeGrid(this, "grdStepsMachine");
  machineSide->addWidget(machineHeading_);
  machineSide->addWidget(machineGrid_, 1);
  auto* exactSide = new QVBoxLayout;
  exactHeading_ = WordsLabel(this, "lblStepsExact");
  exactHeading_->setMinimumHeight(exactHeading_->fontMetrics().lineSpacing() * 3 + 4);
  exactHeading_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  exactGrid_ = MakeGrid(this, "grdStepsExact");
  exactSide->addWidget(exactHeading_);
  exactSide->addWidget(exactGrid_, 1);
  middle->addLayout(machineSide, 3);
  middle->addLayout(exactSide, 3);
  layout->addLayout(middle, 1);

  auto* bar = new QHBoxLayout;
  copyText_ = new QPushButton(QStringLiteral("Copy as text"), this);
  copyText_->setObjectName(QStringLiteral("cmdCopyStepsText"));
  copyLatex_ = new QPushButton(QStringLiteral("Copy as LaTeX"), this);
  copyLatex_->setObjectName(QStringLiteral("cmdCopyStepsLatex"));
  print_ = new QPushButton(QStringLiteral("Print"), this);
  print_->setObjectName(QStringLiteral("cmdPrintSteps"));
  bar->addStretch(1);
  bar->addWidget(copyText_);
  bar->addWidget(copyLatex_);
  bar->addWidget(print_);
  layout->addLayout(bar);
  resize(1100, 640);

  // itemClicked answers the mouse alone: setting the current row in Sync does not start a task,
  // and clicking the task already selected runs it again.
  connect(tasks_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const int index = tasks_->row(item);
    Run([this, index] { lstStepsTasks_Click(core_, view_, index); });
  });
  // currentRowChanged also covers the arrow keys, but it fires for changes made by code too, hence
  // the syncing_ test.
  connect(steps_, &QListWidget::currentRowChanged, this, [this](int index) {
    if (syncing_) return;
    Run([this, index] { lstSteps_Click(view_, index); });
  });
  // textEdited reports typing only, so the setText in Sync does not come back here as an edit.
  connect(every_, &QLineEdit::textEdited, this, [this](const QString& text) {
    Run([this, text] { txtStepsEvery_Change(view_, text.toStdString()); });
  });
  connect(firstSteps_, &QPushButton::clicked, this, [this] { Run([this] { cmdFirstSteps_Click(core_, view_); }); });
  connect(copyText_, &QPushButton::clicked, this, [this] { Run([this] { cmdCopyStepsText_Click(core_, view_); }); });
  connect(copyLatex_, &QPushButton::clicked, this, [this] { Run([this] { cmdCopyStepsLatex_Click(core_, view_); }); });
  connect(print_, &QPushButton::clicked, this, [this] { Run([this] { cmdPrintSteps_Click(core_, view_); }); });
}

// The name must stay the one the constructor sets, or Opener would find no window and make another
// on each call.
StepsWindow* StepsWindow::Of(QWidget* owner) {
  return owner == nullptr ? nullptr : owner->findChild<StepsWindow*>(QStringLiteral("frmSteps"), Qt::FindDirectChildrenOnly);
}

// The returned function keeps the bare owner pointer, so it must not be called once the owner is
// gone.
std::function<void(Core&)> StepsWindow::Opener(QWidget* owner, std::function<void()> syncAll) {
  return [owner, syncAll](Core& core) {
    StepsWindow* w = Of(owner);
    if (w == nullptr) w = new StepsWindow(core, syncAll, owner);
    cmdSteps_Click(core, w->view_);
    // The main window syncs this one; one opened from elsewhere syncs itself.
    w->Sync();
  };
}

void StepsWindow::SyncIn(QWidget* owner) {
  if (StepsWindow* w = Of(owner)) w->Sync();
}

// The handler goes first so that both syncs see its result. If syncAll_ has already synced this
// window, the last call finds the revision unchanged and refills nothing.
void StepsWindow::Run(const std::function<void()>& handler) {
  if (handler) handler();
  if (syncAll_) syncAll_();
  Sync();
}

void StepsWindow::Sync() {
  // Filling widgets or showing the window can set off events that ask for a sync again; such a
  // nested call returns at once.
  if (syncing_) return;
  syncing_ = true;
  // A change to the view that leaves revision as it was does not reach the widgets below.
  if (view_.revision != syncedRevision_) {
    syncedRevision_ = view_.revision;
    const auto tasks = StepsTasks();
    for (std::size_t i = 0; i < tasks.size(); ++i) {
      // The task is marked only once there is a machine or exact result, so before that the list
      // does not suggest that one was chosen.
      if (tasks[i].task == view_.task && (view_.machine || view_.exact) && tasks_->currentRow() != static_cast<int>(i)) {
        QSignalBlocker block(tasks_);
        tasks_->setCurrentRow(static_cast<int>(i));
      }
    }
    source_->setText(Q(view_.source));
    message_->setText(Q(view_.message));
    message_->setVisible(!view_.message.empty());
    firstSteps_->setEnabled(view_.offerFirstSteps);
    // Rewriting equal text would send the cursor to the end while the person is typing in the
    // middle.
    if (every_->text().toStdString() != view_.everyText) every_->setText(Q(view_.everyText));
    QString words;
    for (const std::string& line : view_.summary) {
      if (!words.isEmpty()) words += QLatin1Char('\n');
      words += Q(line);
    }
    summary_->setText(words);
    {
      // Clearing and refilling moves the current row, which would otherwise be signalled as if the
      // person had picked a step.
      QSignalBlocker block(steps_);
      const std::vector<std::string> lines = StepLines(view_);
      steps_->clear();
      for (const std::string& line : lines) steps_->addItem(Q(line));
      if (!lines.empty()) steps_->setCurrentRow(view_.selectedStep);
    }
    Fill(machineGrid_, machineHeading_, MachinePane(view_));
    Fill(exactGrid_, exactHeading_, ExactPane(view_));
    const bool any = view_.machine.has_value() || view_.exact.has_value();
    copyText_->setEnabled(any);
    copyLatex_->setEnabled(any);
    print_->setEnabled(any);
  }
  // Outside the revision test, because the window may be shown or hidden without any change to its
  // contents.
  FollowWindowState(this, view_.window, shownCount_, placed_);
  syncing_ = false;
}

// Hiding is recorded in the view as well, so that the next Sync does not take the window as still
// shown. The constructor does not ask Qt to delete on close, so the widget and its view stay for
// the next opening.
void StepsWindow::closeEvent(QCloseEvent* event) {
  view_.window.Hide();
  event->accept();
}

}  // namespace mxb
