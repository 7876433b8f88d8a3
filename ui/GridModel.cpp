/*
 * Serves a live grid to Qt's views, translating between model coordinates, which leave out a
 * header row and column, and grid coordinates, which include them. Painting calls go through
 * grid() to read the current cell, while the counts and offsets come from the shape stored by the
 * last Refresh. Refresh must therefore follow a change to the grid: it compares shape and revision
 * numbers with the stored ones and emits a reset or narrower change notices.
 */
#include "ui/GridModel.h"

#include <QPalette>
#include <QToolTip>

namespace mxb {

// Red sits in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255.
QColor ToQColor(Rgb colour) {
  return QColor(static_cast<int>(colour & 0xFFu), static_cast<int>((colour >> 8) & 0xFFu),
                static_cast<int>((colour >> 16) & 0xFFu));
}

namespace {

QString TextOf(const GridState& grid, std::int32_t r, std::int32_t c) {
  // A cell that shows an entry has no text until now: it is made for the paint.
  const std::string text = grid.CellText(r, c);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

GridModel::GridModel(const GridWindows& windows, FrameId f, std::uint64_t instance, Rgb cellBack,
                     QObject* parent)
    : QAbstractTableModel(parent),
      windows_(windows),
      frame_(f),
      instance_(instance),
      cellBack_(ToQColor(cellBack)),
      fixedBack_(QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase)) {
  // Takes the grid's present shape before a view is attached, so the first view starts with the
  // right counts.
  Refresh();
}

const GridState* GridModel::grid() const {
  const GridWindow* w = windows_.Find(frame_);
  // A frame can be found again with another instance; the comparison keeps this model from showing
  // that newer window's grid.
  return w != nullptr && w->instance == instance_ ? &w->grid : nullptr;
}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

QModelIndex GridModel::index(int row, int column, const QModelIndex& parent) const {
  // For example, with 3 columns, row 2 and column 1 get the id 2 * (3 - 16) = -26, wrapped; the
  // hash is then 32 + 1 - 26 = 7, which is 2 * 3 + 1.
  if (parent.isValid() || row < 0 || column < 0 || row >= rows_ || column >= cols_) return {};
  // The hash is row * 16 + column + id; unsigned arithmetic wraps the sum to
  // row * cols + column.
  return createIndex(row, column, quintptr(row) * (quintptr(cols_) - quintptr(16)));
}

QModelIndex GridModel::IndexOf(std::int32_t r, std::int32_t c) const {
  // With a header row, grid row 0 becomes -1 here and so yields an invalid index.
  const int row = r - headerRows_;
  const int col = c - headerCols_;
  if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return {};
  return index(row, col);
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  const GridState* g = grid();
  if (g == nullptr || !index.isValid()) return {};
  const std::int32_t r = GridRow(index.row());
  const std::int32_t c = GridCol(index.column());
  switch (role) {
    case Qt::DisplayRole: return TextOf(*g, r, c);
    case Qt::ForegroundRole: return ToQColor(g->TextColour(r, c));
    case Qt::BackgroundRole: return g->IsFixed(r, c) ? fixedBack_ : cellBack_;
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(g->IsFixed(r, c) ? Qt::Alignment(Qt::AlignCenter)
                                                     : (Qt::AlignRight | Qt::AlignVCenter));
    default: return {};
  }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  const GridState* g = grid();
  if (g == nullptr) return {};
  const bool horizontal = orientation == Qt::Horizontal;
  // Without a header, row or column 0 is ordinary table content, so returning it here would show
  // it twice.
  if (horizontal ? headerRows_ == 0 : headerCols_ == 0) return {};
  const std::int32_t r = horizontal ? 0 : GridRow(section);
  const std::int32_t c = horizontal ? GridCol(section) : 0;
  switch (role) {
    case Qt::DisplayRole: return TextOf(*g, r, c);
    case Qt::ForegroundRole: return ToQColor(g->TextColour(r, c));
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default: return {};
  }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  const GridState* g = grid();
  if (g == nullptr || !index.isValid()) return Qt::NoItemFlags;
  if (g->IsFixed(GridRow(index.row()), GridCol(index.column()))) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool GridModel::Refresh() {
  const GridState* g = grid();
  if (g == nullptr) return false;
  // The test on rows() keeps an empty grid at 0 model rows instead of -1.
  const int headerRows = g->fixedRows >= 1 && g->rows() >= 1 ? 1 : 0;
  const int headerCols = g->fixedCols >= 1 && g->cols() >= 1 ? 1 : 0;
  const int rows = g->rows() - headerRows;
  const int cols = g->cols() - headerCols;
  // The fixed counts are compared too: going from 1 to 2 fixed rows leaves headerRows at 1 but
  // changes the colours and flags of a table row.
  if (rows != rows_ || cols != cols_ || headerRows != headerRows_ || headerCols != headerCols_ ||
      g->fixedRows != fixedRows_ || g->fixedCols != fixedCols_) {
    beginResetModel();
    rows_ = rows;
    cols_ = cols;
    headerRows_ = headerRows;
    headerCols_ = headerCols;
    fixedRows_ = g->fixedRows;
    fixedCols_ = g->fixedCols;
    // Storing the revisions with the reset keeps the next call from announcing the same changes
    // again.
    revision_ = g->revision;
    fixedRevision_ = g->fixedRevision;
    endResetModel();
    return true;
  }
  if (g->revision != revision_) {
    revision_ = g->revision;
    // The views repaint only the cells they show, so one notice for all is cheap.
    if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
  }
  if (g->fixedRevision != fixedRevision_) {
    fixedRevision_ = g->fixedRevision;
    // A header view walks all of its sections on this notice, so it is sent only when
    // a header text changed, never for a typed entry.
    if (cols_ > 0) emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    if (rows_ > 0) emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
  }
  // False means no reset, even if repaint notices went out; the form then reapplies column widths
  // only when their own revision has changed.
  return false;
}

}  // namespace mxb
