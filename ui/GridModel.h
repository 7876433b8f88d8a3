#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <cstdint>

#include "core/grids/GridWindow.h"

namespace mxb {

QColor ToQColor(Rgb colour);

// A Qt table model over the GridState of one grid window: it copies nothing, every
// cell is read from the grid when the view paints it. It finds the grid through
// core each time, so a widget whose window core has just destroyed shows nothing
// instead of reading a grid that is gone. The first fixed row and column become Qt's
// header views, so they stay visible while scrolling; a second fixed row (the
// eigenvector grid's position labels) is an ordinary row in the fixed cells' colour
// that cannot be selected.
class GridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  GridModel(const GridWindows& windows, FrameId f, std::uint64_t instance, Rgb cellBack,
            QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  // Every index carries an id that makes Qt's hash of it the cell's place in the
  // table, row after row: the persistent indexes that accessibility clients leave
  // behind (one per cell read) then spread over the hash instead of piling up on
  // the few values that row * 16 + column gives.
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // 1 when the grid's row 0 (column 0) is shown as the header view, else 0.
  int headerRows() const { return headerRows_; }
  int headerCols() const { return headerCols_; }
  std::int32_t GridRow(int modelRow) const { return modelRow + headerRows_; }
  std::int32_t GridCol(int modelCol) const { return modelCol + headerCols_; }
  // The model index of grid cell (r, c); invalid for a header cell or outside.
  QModelIndex IndexOf(std::int32_t r, std::int32_t c) const;

  // Brings the views in line with the grid: a reset when its shape changed (true),
  // otherwise a repaint of what changed.
  bool Refresh();

 private:
  // The grid of the window this model was made for, or nullptr once it is gone.
  const GridState* grid() const;

  const GridWindows& windows_;
  FrameId frame_;
  std::uint64_t instance_;
  QColor cellBack_;
  QColor fixedBack_;
  // The shape the views were last told; the grid may have moved on since.
  int rows_ = 0;
  int cols_ = 0;
  int headerRows_ = 0;
  int headerCols_ = 0;
  std::int32_t fixedRows_ = 0;
  std::int32_t fixedCols_ = 0;
  std::uint64_t revision_ = 0;
  std::uint64_t fixedRevision_ = 0;
};

}  // namespace mxb
