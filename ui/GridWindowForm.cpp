#include "ui/GridWindowForm.h"

#include <QApplication>

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>
#include <unistd.h>

#include <algorithm>

#include "core/grids/GridClipboard.h"
#include "io/ExchangeFiles.h"
#include "io/FileAccess.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowPlacer.h"

namespace mxb {

namespace {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The fixed cells take the platform's tooltip colours; the header views draw them,
// and the corner label draws cell (0, 0).
QString FixedCellStyle() {
  const QPalette tips = QToolTip::palette();
  const QString back = tips.color(QPalette::Inactive, QPalette::ToolTipBase).name();
  const QString line = tips.color(QPalette::Inactive, QPalette::ToolTipText).name();
  return QStringLiteral(
             "QHeaderView::section { background-color: %1; border: none; border-right: 1px solid %2;"
             " border-bottom: 1px solid %2; padding: 0px 3px; }"
             "QLabel#corner { background-color: %1; border-right: 1px solid %2;"
             " border-bottom: 1px solid %2; padding: 0px 3px; }")
      .arg(back, line);
}

int ToPixels(std::int32_t twips, int dpi) {
  return std::max(1, qRound(static_cast<double>(twips) * dpi / 1440.0));
}

QString BoxStyle(Rgb back) {
  return QStringLiteral("QLineEdit { background-color: %1; color: black; border: 1px solid black; }")
      .arg(ToQColor(back).name());
}

// Draws a cell as selected only while its view shows the selection.
class CellDelegate : public QStyledItemDelegate {
 public:
  explicit CellDelegate(GridView* view) : QStyledItemDelegate(view), view_(view) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!view_->selectionShown()) option->state &= ~QStyle::State_Selected;
  }

 private:
  GridView* view_;
};

}  // namespace

std::optional<char32_t> TypedCharacter(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Backspace: return U'\b';
    case Qt::Key_Return:
    case Qt::Key_Enter: return U'\r';
    case Qt::Key_Escape: return U'\x1b';
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return std::nullopt;
    default: break;
  }
  const QList<uint> text = event.text().toUcs4();
  if (text.isEmpty()) return std::nullopt;
  const auto k = static_cast<char32_t>(text.front());
  if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return k < 0x20 ? k : (k & 0x1F);
  return k;
}

GridView::GridView(QWidget* parent) : QTableView(parent), corner_(new QLabel(this)) {
  setTabKeyNavigation(false);
  setEditTriggers(NoEditTriggers);
  // The current cell shows by its focus frame; the editor or box covers it anyway.
  // A rectangle of cells can be selected for copying.
  setSelectionMode(ContiguousSelection);
  setSelectionBehavior(SelectItems);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(4);
  }
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  setItemDelegate(new CellDelegate(this));
  corner_->setObjectName(QStringLiteral("corner"));
  corner_->setAlignment(Qt::AlignCenter);
  corner_->hide();
}

void GridView::setSelectionShown(bool shown) {
  if (shown == selectionShown_) return;
  selectionShown_ = shown;
  viewport()->update();
}

void GridView::keyPressEvent(QKeyEvent* event) {
  // Typed characters belong to the window, never to the view's own search.
  if (const auto k = TypedCharacter(*event)) {
    if (onCharacter) onCharacter(*k);
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void GridView::updateGeometries() {
  QTableView::updateGeometries();
  const int frame = frameWidth();
  corner_->setGeometry(frame, frame, verticalHeader()->width(), horizontalHeader()->height());
  corner_->raise();
}

CellEditBox::CellEditBox(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  hide();
}

bool CellEditBox::event(QEvent* event) {
  // Copy, paste and select-all belong to the grid window, which copies and pastes
  // matrices, not to the editor's own text; undo and redo to the workbench's history,
  // which holds every keystroke already.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste) ||
        key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Undo) ||
        key->matches(QKeySequence::Redo) || key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y)) {
      event->ignore();
      return true;
    }
  }
  return QLineEdit::event(event);
}

void CellEditBox::keyPressEvent(QKeyEvent* event) {
  const bool arrow = event->key() == Qt::Key_Left || event->key() == Qt::Key_Up ||
                     event->key() == Qt::Key_Right || event->key() == Qt::Key_Down;
  if (arrow && (event->modifiers() & Qt::ShiftModifier) && onSelectKey) {
    onSelectKey(event);
    event->accept();
    return;
  }
  int code = 0;
  switch (event->key()) {
    case Qt::Key_Left: code = kKeyLeft; break;
    case Qt::Key_Up: code = kKeyUp; break;
    case Qt::Key_Right: code = kKeyRight; break;
    case Qt::Key_Down: code = kKeyDown; break;
    default: break;
  }
  if (code != 0) {
    if (onKeyDown) onKeyDown(code);
    event->accept();
    return;
  }
  if (const auto k = TypedCharacter(*event)) {
    if (!onCharacter || !onCharacter(*k)) {
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void CellEditBox::focusInEvent(QFocusEvent* event) {
  const int cursor = cursorPosition();
  const int start = selectionStart();
  const int length = selectionLength();
  QLineEdit::focusInEvent(event);
  switch (onFocusIn ? onFocusIn() : EditorFocus::Keep) {
    case EditorFocus::SelectAll: selectAll(); break;
    case EditorFocus::Keep:
      // Whatever the reason of the focus, text and caret stay as they were.
      if (start >= 0) {
        setSelection(start, length);
      } else {
        deselect();
        setCursorPosition(cursor);
      }
      break;
    case EditorFocus::PassOn: break;
  }
}

GridWindowForm::GridWindowForm(Core& core, FrameId f, std::uint64_t instance, std::function<void()> afterEvent)
    : QWidget(nullptr, Qt::Window), core_(core), frame_(f), instance_(instance), afterEvent_(std::move(afterEvent)) {
  const FrameInfo& info = Info(f);
  const GridKind kind = KindOf(f);
  setObjectName(ToQString(info.window));
  setWindowTitle(ToQString(info.windowCaption));
  // Closing a grid window never ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);

  view_ = new GridView(this);
  view_->setObjectName(ToQString(info.grid));
  view_->setStyleSheet(FixedCellStyle());
  model_ = new GridModel(core.grids, f, instance,
                         kind == GridKind::Editable ? kEditableCellBack : kDisplayCellBack, this);
  view_->setModel(model_);

  if (kind != GridKind::NoBox) {
    editor_ = new CellEditBox(view_->viewport());
    editor_->setObjectName(QStringLiteral("txtDataEntry"));
    if (kind == GridKind::Editable) {
      editor_->setStyleSheet(BoxStyle(kEditorBack));
    } else {
      editor_->setStyleSheet(BoxStyle(kCellBoxBack));
      editor_->setReadOnly(true);
      // The box never keeps the focus, so nothing can be typed into it.
      editor_->setFocusPolicy(Qt::NoFocus);
    }
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  layout->addWidget(view_, 1);
  if (HasToggleWidth(f)) {
    toggle_ = new QPushButton(QStringLiteral("Toggle Width"), this);
    toggle_->setObjectName(QStringLiteral("cmdToggleWidth"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(toggle_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(toggle_, &QPushButton::clicked, this, [this] {
      if (Live() == nullptr) return;
      cmdToggleWidth_Click(core_, frame_);
      afterEvent_();
    });
  }

  connect(view_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    if (Live() == nullptr || !index.isValid()) return;
    MSFlexGrid_Click(core_, frame_, model_->GridRow(index.row()), model_->GridCol(index.column()));
    afterEvent_();
  });
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { OnCurrentChanged(current); });
  view_->onCharacter = [this](char32_t k) {
    if (Live() == nullptr || KindOf(frame_) != GridKind::Editable) return;
    MSFlexGrid_KeyPress(core_, frame_, k);
    afterEvent_();
  };
  if (editor_ != nullptr) {
    connect(editor_, &QLineEdit::textEdited, this, [this](const QString& text) {
      if (Live() == nullptr) return;
      txtDataEntry_Change(core_, frame_, text.toStdString());
      afterEvent_();
    });
    editor_->onKeyDown = [this](int code) {
      if (Live() == nullptr) return;
      txtDataEntry_KeyDown(core_, frame_, code);
      afterEvent_();
    };
    editor_->onCharacter = [this](char32_t k) { return Live() != nullptr && txtDataEntry_KeyPress(core_, frame_, k); };
    editor_->onFocusIn = [this] {
      if (Live() == nullptr) return EditorFocus::Keep;
      const EditorFocus what = txtDataEntry_GotFocus(core_, frame_);
      if (what == EditorFocus::PassOn) view_->setFocus(Qt::OtherFocusReason);
      return what;
    };
    // The editor stays over its cell while the grid scrolls or its columns change.
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceEditor(); });
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceEditor(); });
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
      if (!applyingWidths_) PlaceEditor();
    });
    editor_->onSelectKey = [this](QKeyEvent* event) {
      // The grid takes over from the editor's cell and extends the selection from it.
      view_->setFocus(Qt::OtherFocusReason);
      QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
      QCoreApplication::sendEvent(view_, &copy);
    };
  }
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { OnSelectionChanged(); });
  AddClipboardActions();
  setAcceptDrops(kind == GridKind::Editable);
}

GridWindowForm::~GridWindowForm() {
  // The model goes before its view: its persistent indexes (an accessibility client
  // leaves one per cell it read) are dropped all at once then, not one by one with
  // the view's cell interfaces. Nothing the view reports while it lets go of the
  // model reaches this window.
  for (QObject* sender : std::initializer_list<QObject*>{view_, view_->selectionModel(), view_->horizontalScrollBar(),
                                                          view_->verticalScrollBar(), view_->horizontalHeader()}) {
    if (sender != nullptr) QObject::disconnect(sender, nullptr, this, nullptr);
  }
  delete model_;
  model_ = nullptr;
}

void GridWindowForm::AddClipboardActions() {
  auto add = [this](const QString& text, const QKeySequence& keys, std::function<void()> run) {
    auto* action = new QAction(text, this);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, [this, run = std::move(run)] {
      if (Live() == nullptr) return;
      run();
      afterEvent_();
    });
    addAction(action);
    clipboardActions_.append(action);
  };
  add(QStringLiteral("Copy"), QKeySequence::Copy, [this] { CopyCells(core_, frame_, CopyForm::Tabs); });
  add(QStringLiteral("Copy as LaTeX"), QKeySequence(),
      [this] { CopyCells(core_, frame_, CopyForm::LaTeX); });
  add(QStringLiteral("Copy as array literal"), QKeySequence(),
      [this] { CopyCells(core_, frame_, CopyForm::ArrayLiteral); });
  if (KindOf(frame_) == GridKind::Editable) {
    add(QStringLiteral("Paste"), QKeySequence::Paste, [this] { PasteCells(core_, frame_); });
  }
  add(QStringLiteral("Select All"), QKeySequence::SelectAll, [this] {
    selectingAll_ = true;
    view_->selectAll();
    selectingAll_ = false;
    view_->setSelectionShown(true);
  });
  add(QStringLiteral("Export as CSV..."), QKeySequence(),
      [this] { ExportMatrix(core_, frame_, ExchangeForm::Csv); });
  add(QStringLiteral("Export as Matrix Market..."), QKeySequence(),
      [this] { ExportMatrix(core_, frame_, ExchangeForm::MatrixMarket); });
  view_->setContextMenuPolicy(Qt::ActionsContextMenu);
  view_->addActions(clipboardActions_);
  if (editor_ != nullptr) {
    editor_->setContextMenuPolicy(Qt::ActionsContextMenu);
    editor_->addActions(clipboardActions_);
  }
}

void GridWindowForm::OnSelectionChanged() {
  if (Live() == nullptr || model_ == nullptr) return;
  const QItemSelection selection = view_->selectionModel()->selection();
  std::optional<CellRange> range;
  for (const QItemSelectionRange& part : selection) {
    const CellRange r{model_->GridRow(part.top()), model_->GridCol(part.left()), model_->GridRow(part.bottom()),
                      model_->GridCol(part.right())};
    if (!range) {
      range = r;
    } else {
      range = CellRange{std::min(range->top, r.top), std::min(range->left, r.left),
                        std::max(range->bottom, r.bottom), std::max(range->right, r.right)};
    }
  }
  // One cell is the current cell, not a selection; Select All shows even one cell.
  const bool single = !range || (range->top == range->bottom && range->left == range->right);
  if (!selectingAll_) view_->setSelectionShown(!single);
  MSFlexGrid_SelChange(core_, frame_, range);
}

namespace {

// The largest text file a drop pastes: far more than the largest matrix's numbers.
constexpr qint64 kLargestDroppedFile = 512LL * 1024 * 1024;

QString DroppedFile(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls()) return {};
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return {};
}

}  // namespace

void GridWindowForm::dragEnterEvent(QDragEnterEvent* event) {
  if (KindOf(frame_) == GridKind::Editable && !DroppedFile(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
  }
}

void GridWindowForm::dropEvent(QDropEvent* event) {
  const QString path = DroppedFile(event->mimeData());
  if (path.isEmpty() || Live() == nullptr) return;
  event->acceptProposedAction();
  // A CSV or Matrix Market file dropped on A, B or the system brings its matrix in
  // whole, with its own shape; any other file is a block of numbers to paste.
  if (IsExchangeFile(path.toStdString()) &&
      (frame_ == FrameId::A || frame_ == FrameId::B || frame_ == FrameId::System)) {
    ImportExchangeFile(core_, frame_, path.toStdString());
    afterEvent_();
    return;
  }
  const std::string name = QFileInfo(path).fileName().toStdString();
  auto refuse = [&](const std::string& text) {
    ShowOkMessage(core_.desktop, text, MessageIcon::Critical);
  };
  // Opened by io, which refuses a pipe or a device at once instead of waiting on it.
  std::string why;
  const int fd = OpenRegularFile(path.toStdString(), why);
  QFile file;
  if (fd < 0) {
    refuse("The file " + name + " could not be read: " + why + ".");
  } else if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    refuse("The file " + name + " could not be read: " + file.errorString().toStdString() + ".");
  } else if (file.size() > kLargestDroppedFile) {
    refuse("The file " + name + " is too large to paste into the grid.");
  } else {
    const QByteArray bytes = file.readAll();
    PasteText(core_, frame_, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
              "the file " + name);
  }
  afterEvent_();
}

GridWindow* GridWindowForm::Live() const {
  GridWindow* w = core_.grids.Find(frame_);
  return w != nullptr && w->instance == instance_ ? w : nullptr;
}

int GridWindowForm::DefaultColumnPixels() const {
  // Room for eleven digits and the cell's margins: narrow columns (1.2 times this)
  // then hold the longest narrow text and wide ones (twice this) the longest wide.
  return view_->fontMetrics().horizontalAdvance(QStringLiteral("00000000000")) + 8;
}

std::int32_t GridWindowForm::DefaultColumnTwips() const {
  return static_cast<std::int32_t>(qRound(DefaultColumnPixels() * 1440.0 / logicalDpiX()));
}

int GridWindowForm::RowPixels() const { return view_->verticalHeader()->defaultSectionSize(); }

void GridWindowForm::Sync(const GridWindow& w) {
  const bool reset = model_->Refresh();
  const bool rowHeader = model_->headerRows() > 0;
  const bool colHeader = model_->headerCols() > 0;
  view_->horizontalHeader()->setVisible(rowHeader);
  view_->verticalHeader()->setVisible(colHeader);
  QLabel* corner = view_->corner();
  corner->setVisible(rowHeader && colHeader);
  if (rowHeader && colHeader) {
    corner->setText(ToQString(w.grid.CellText(0, 0)));
    QPalette palette = corner->palette();
    palette.setColor(QPalette::WindowText, ToQColor(w.grid.TextColour(0, 0)));
    corner->setPalette(palette);
  }
  SyncWidths(w.grid, reset);
  SyncCurrentCell(w.grid);
  // Switched to wide, a window that has been on the screen grows to show its columns.
  const bool wide = core_.wb.slot(frame_).wide;
  if (wide && !wide_ && shownBefore_) GrowToFitColumns();
  wide_ = wide;

  if (w.window.showCount != showCount_) {
    showCount_ = w.window.showCount;
    if (w.window.visible) {
      const bool first = !shownBefore_;
      if (first) ShowFirstTime();
      if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
      show();
      if (first) KeepOnScreen(this);
      raise();
      activateWindow();
    }
  }
  if (w.window.visible != isVisible()) setVisible(w.window.visible);

  SyncEditor(w);
  SyncFocus(w);
}

void GridWindowForm::SyncWidths(const GridState& grid, bool reset) {
  // Widths change with a new shape or Toggle Width only; every other sync leaves a
  // grid of millions of columns alone.
  if (!reset && grid.widthRevision == widthRevision_) return;
  widthRevision_ = grid.widthRevision;
  if (reset) headerPixels_ = -1;
  const int dpi = logicalDpiX();
  const int fallback = DefaultColumnPixels();
  auto pixelsOf = [&](std::int32_t c) {
    const std::int32_t twips = grid.ColumnWidth(c);
    return twips > 0 ? ToPixels(twips, dpi) : fallback;
  };
  if (model_->headerCols() > 0) {
    const int pixels = pixelsOf(0);
    if (pixels != headerPixels_) {
      headerPixels_ = pixels;
      view_->verticalHeader()->setFixedWidth(pixels);
    }
  }
  QHeaderView* header = view_->horizontalHeader();
  const int n = model_->columnCount();
  if (n == 0) return;
  // The editor is placed once at the end, not on every section the header resizes.
  applyingWidths_ = true;
  // Nearly always every data column has the same width: one call sets them all.
  const int first = pixelsOf(model_->GridCol(0));
  if (header->defaultSectionSize() != first) header->setDefaultSectionSize(first);
  for (int k = 0; k < n; ++k) {
    const int pixels = pixelsOf(model_->GridCol(k));
    if (header->sectionSize(k) != pixels) header->resizeSection(k, pixels);
  }
  applyingWidths_ = false;
  PlaceEditor();
}

void GridWindowForm::SyncCurrentCell(const GridState& grid) {
  const QModelIndex index = model_->IndexOf(grid.currentRow, grid.currentCol);
  const bool moved = grid.currentRow != currentRow_ || grid.currentCol != currentCol_;
  currentRow_ = grid.currentRow;
  currentCol_ = grid.currentCol;
  if (!index.isValid()) return;
  if (view_->currentIndex() != index) {
    applyingCurrent_ = true;
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    applyingCurrent_ = false;
  }
  if (moved) view_->scrollTo(index);
}

void GridWindowForm::OnCurrentChanged(const QModelIndex& index) {
  if (applyingCurrent_ || !index.isValid() || Live() == nullptr || model_ == nullptr) return;
  const std::int32_t r = model_->GridRow(index.row());
  const std::int32_t c = model_->GridCol(index.column());
  currentRow_ = r;
  currentCol_ = c;
  MSFlexGrid_RowColChange(core_, frame_, r, c);
  afterEvent_();
}

void GridWindowForm::SyncEditor(const GridWindow& w) {
  if (editor_ == nullptr) return;
  const QString text = QString::fromStdString(w.editorText);
  if (editor_->text() != text) editor_->setText(text);
  const QString hint = QString::fromStdString(w.editorToolTip);
  if (editor_->toolTip() != hint) editor_->setToolTip(hint);
  editorRow_ = w.editorRow;
  editorCol_ = w.editorCol;
  const bool shown = w.editorVisible && model_->IndexOf(editorRow_, editorCol_).isValid();
  if (shown) PlaceEditor();
  if (editor_->isVisible() != shown) editor_->setVisible(shown);
}

void GridWindowForm::PlaceEditor() {
  if (editor_ == nullptr || model_ == nullptr) return;
  const QModelIndex index = model_->IndexOf(editorRow_, editorCol_);
  if (index.isValid()) editor_->setGeometry(view_->visualRect(index));
}

void GridWindowForm::SyncFocus(const GridWindow& w) {
  if (w.focusRequests == focusRequests_) return;
  focusRequests_ = w.focusRequests;
  if (!isVisible()) return;
  if (w.focusTarget == FocusTarget::Editor && editor_ != nullptr && editor_->isVisible()) {
    // The editor gains the focus anew, so its focus rule runs each time it is opened.
    if (editor_->hasFocus()) view_->setFocus(Qt::OtherFocusReason);
    editor_->setFocus(Qt::OtherFocusReason);
  } else if (w.focusTarget == FocusTarget::Grid) {
    view_->setFocus(Qt::OtherFocusReason);
  }
}

QSize GridWindowForm::ContentSize() const {
  QHeaderView* rowHeader = view_->horizontalHeader();
  QHeaderView* colHeader = view_->verticalHeader();
  const int frame = 2 * view_->frameWidth();
  const int scrollBar = view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const QMargins margins = layout()->contentsMargins();
  // A sum of pixels past the int range cannot be shown anyway: Create refuses it.
  const qint64 width = qint64(colHeader->isVisibleTo(view_) ? std::max(headerPixels_, 0) : 0) + rowHeader->length() +
                       frame + scrollBar + margins.left() + margins.right();
  const int buttons = toggle_ != nullptr ? toggle_->sizeHint().height() + layout()->spacing() : 0;
  const qint64 height = qint64(rowHeader->isVisibleTo(view_) ? rowHeader->sizeHint().height() : 0) +
                        colHeader->length() + frame + scrollBar + buttons + margins.top() + margins.bottom();
  constexpr qint64 kLargest = 1 << 24;
  return {int(std::min(width, kLargest)), int(std::min(height, kLargest))};
}

void GridWindowForm::ShowFirstTime() {
  shownBefore_ = true;
  WatchForPersonPlacing(this);
  if (personFrame_) {
    // Put back where the person had the window before its slot was reset.
    RestorePlace(this, *personFrame_);
    return;
  }
  const QSize content = ContentSize().expandedTo(kSmallestWindow);
  const ScreenRoom room = RoomOnScreen();
  const bool editable = frame_ == FrameId::A || frame_ == FrameId::B;
  QSize wanted = content;
  std::optional<QRect> partner;
  if (editable) {
    // A and B are typed into side by side: each takes at most half the room.
    const std::vector<QRect> free = FreeRoom(room.available, room.mainWindow);
    const QRect widest = free.empty() ? room.available
                                      : *std::max_element(free.begin(), free.end(), [](const QRect& a, const QRect& b) {
                                          return a.width() < b.width();
                                        });
    wanted.setWidth(std::min(wanted.width(), EditableWindowWidthLimit(widest) - DecorationOf(this).width()));
    const QString otherName = frame_ == FrameId::A ? QStringLiteral("frmB") : QStringLiteral("frmA");
    for (const QWidget* w : QApplication::topLevelWidgets()) {
      if (w != this && w->isVisible() && w->objectName() == otherName) partner = w->frameGeometry();
    }
  }
  PlaceNewWindow(this, wanted, partner, !editable);
}

void GridWindowForm::GrowToFitColumns() {
  // A window the person has sized keeps the size they gave it.
  if (PlacedByPerson(this)) return;
  const ScreenRoom room = RoomOnScreen();
  const int extra = frameGeometry().width() - width();  // the window system's frame
  const QRect grown = GrownToWidth(frameGeometry(), ContentSize().width() + extra, room.available, room.mainWindow);
  if (grown == frameGeometry()) return;
  MoveToFrame(this, grown);
}

void GridWindowForm::closeEvent(QCloseEvent* event) {
  if (Live() == nullptr) {
    event->accept();
    return;
  }
  // A close that comes from the window system is the person's (close box, window menu).
  const CloseOrigin origin = event->spontaneous() ? CloseOrigin::User : CloseOrigin::Program;
  if (Form_QueryUnload(core_, frame_, origin)) {
    event->ignore();
  } else {
    event->accept();
  }
  afterEvent_();
}

void GridWindowForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() && Live() != nullptr) {
    Form_Deactivate(core_, frame_);
    afterEvent_();
  }
}

}  // namespace mxb

namespace mxb {

std::optional<QRect> GridWindowForm::PersonFrame() const {
  if (shownBefore_ && PlacedByPerson(this)) return QRect(frameGeometry().topLeft(), size());
  return personFrame_;
}

}  // namespace mxb
