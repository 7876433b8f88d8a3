#include "checks/Measures.h"

#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <utility>

#include "numeric/Progress.h"
#include "numeric/Threads.h"

namespace mxb::checks {

namespace {

// Work arrays come from the matrices' own store, which keeps freed blocks of their
// size instead of faulting in fresh pages for each.
EntryVector RowMajorCopy(const Matrix& a) {
  const std::size_t count = static_cast<std::size_t>(a.rows()) * static_cast<std::size_t>(a.cols());
  return EntryVector(a.data(), a.data() + count);
}

// A sum in long double costs a few times a multiply-add in doubles: a team pays from
// about 100,000 of them, a member from 25,000.
constexpr TeamThreshold kWideWork{1e5, 2.5e4, 0};

// body(first, last) over [0, count) in contiguous pieces, on a team of the program's
// own threads when the work (workPerItem for each of the count items) pays for one.
// Each item is computed whole by one member, so every sum keeps its order.
template <class F>
void InPieces(std::int64_t count, double workPerItem, F&& body) {
  if (count <= 0) return;
  const int threads = ThreadsFor(workPerItem * static_cast<double>(count), count, kWideWork);
  if (threads <= 1) {
    body(std::int64_t{0}, count);
    return;
  }
  RunTeam(threads, [&](int t, int members) {
    const std::int64_t first = count * t / members;
    const std::int64_t last = count * (t + 1) / members;
    if (first < last) body(first, last);
  });
}

}  // namespace

namespace {

// Four rows at once, where the loops allow it: a column's sum (or a row's) still takes
// its terms one after another in the order written, but one 80-bit load and store
// of a running sum serves four terms, and four rows' sums run side by side.
constexpr std::int32_t kRowsAtOnce = 4;

}  // namespace

double OneNorm(const Matrix& a) {
  const std::size_t cols = static_cast<std::size_t>(a.cols());
  const std::int32_t rows = a.rows();
  std::vector<long double> sums(cols, 0.0L);
  // Each member sums whole columns, row after row as the loop is written.
  InPieces(a.cols(), a.rows(), [&](std::int64_t first, std::int64_t last) {
    std::int32_t i = 0;
    for (; i + kRowsAtOnce <= rows; i += kRowsAtOnce) {
      const double* r0 = a.data() + static_cast<std::size_t>(i) * cols;
      const double* r1 = r0 + cols;
      const double* r2 = r1 + cols;
      const double* r3 = r2 + cols;
      for (std::int64_t j = first; j < last; ++j) {
        long double s = sums[static_cast<std::size_t>(j)];
        s += std::fabs(r0[j]);
        s += std::fabs(r1[j]);
        s += std::fabs(r2[j]);
        s += std::fabs(r3[j]);
        sums[static_cast<std::size_t>(j)] = s;
      }
    }
    for (; i < rows; ++i) {
      const double* row = a.data() + static_cast<std::size_t>(i) * cols;
      for (std::int64_t j = first; j < last; ++j) sums[static_cast<std::size_t>(j)] += std::fabs(row[j]);
    }
  });
  long double best = 0.0L;
  for (long double s : sums) best = std::max(best, s);
  return static_cast<double>(best);
}

double InfNorm(const Matrix& a) {
  const std::size_t cols = static_cast<std::size_t>(a.cols());
  std::vector<long double> sums(static_cast<std::size_t>(a.rows()), 0.0L);
  InPieces(a.rows(), a.cols(), [&](std::int64_t first, std::int64_t last) {
    for (std::int64_t i = first; i < last; ++i) {
      const double* row = a.data() + static_cast<std::size_t>(i) * cols;
      long double s = 0.0L;
      for (std::size_t j = 0; j < cols; ++j) s += std::fabs(row[j]);
      sums[static_cast<std::size_t>(i)] = s;
    }
  });
  long double best = 0.0L;
  for (long double s : sums) best = std::max(best, s);
  return static_cast<double>(best);
}

bool AllFinite(const Matrix& a) {
  const std::int64_t count = static_cast<std::int64_t>(a.rows()) * a.cols();
  constexpr std::int64_t kChunk = 1 << 14;
  std::atomic<bool> finite{true};
  InPieces((count + kChunk - 1) / kChunk, kChunk / 4.0, [&](std::int64_t first, std::int64_t last) {
    bool all = true;
    for (std::int64_t k = first * kChunk; k < std::min(count, last * kChunk); ++k) all = all && std::isfinite(a.data()[k]);
    if (!all) finite.store(false, std::memory_order_relaxed);
  });
  return finite.load();
}

double LargestEntry(const Matrix& a) {
  const std::int64_t count = static_cast<std::int64_t>(a.rows()) * a.cols();
  constexpr std::int64_t kChunk = 1 << 14;
  const std::int64_t chunks = (count + kChunk - 1) / kChunk;
  std::vector<double> largest(static_cast<std::size_t>(chunks), 0.0);
  // A maximum is exact, whatever the order; a NaN is passed over as before.
  InPieces(chunks, kChunk / 4.0, [&](std::int64_t first, std::int64_t last) {
    for (std::int64_t c = first; c < last; ++c) {
      double best = 0.0;
      const std::int64_t end = std::min(count, (c + 1) * kChunk);
      for (std::int64_t k = c * kChunk; k < end; ++k) best = std::max(best, std::fabs(a.data()[k]));
      largest[static_cast<std::size_t>(c)] = best;
    }
  });
  double best = 0.0;
  for (double v : largest) best = std::max(best, v);
  return best;
}

namespace {

// The square a in column-major order, copied by tiles on a team.
EntryVector ColumnMajorCopy(const Matrix& a) {
  const std::int32_t n = a.rows();
  const auto ld = static_cast<std::size_t>(n);
  EntryVector w(ld * ld);
  constexpr std::int32_t kTile = 64;
  const std::int32_t tiles = (n + kTile - 1) / kTile;
  InPieces(static_cast<std::int64_t>(tiles) * tiles, kTile * kTile / 8.0, [&](std::int64_t first, std::int64_t last) {
    for (std::int64_t k = first; k < last; ++k) {
      const std::int32_t bi = static_cast<std::int32_t>(k / tiles);
      const std::int32_t bj = static_cast<std::int32_t>(k % tiles);
      const std::int32_t i1 = std::min(n, (bi + 1) * kTile);
      const std::int32_t j1 = std::min(n, (bj + 1) * kTile);
      for (std::int32_t i = bi * kTile; i < i1; ++i) {
        const double* row = a.data() + static_cast<std::size_t>(i) * ld;
        for (std::int32_t j = bj * kTile; j < j1; ++j) w[static_cast<std::size_t>(j) * ld + static_cast<std::size_t>(i)] = row[j];
      }
    }
  });
  return w;
}

// Whether any entry is a NaN.
bool HoldsNaN(const EntryVector& w) {
  const std::int64_t count = static_cast<std::int64_t>(w.size());
  constexpr std::int64_t kChunk = 1 << 14;
  std::atomic<bool> nan{false};
  InPieces((count + kChunk - 1) / kChunk, kChunk / 4.0, [&](std::int64_t first, std::int64_t last) {
    bool seen = false;
    for (std::int64_t k = first * kChunk; k < std::min(count, last * kChunk); ++k) seen = seen || std::isnan(w[static_cast<std::size_t>(k)]);
    if (seen) nan.store(true, std::memory_order_relaxed);
  });
  return nan.load();
}

// Columns of a step's update for a member of the team to take from 32 on.
constexpr std::int32_t kStripColumns = 32;
// The columns of one panel of the LU.
constexpr std::int32_t kPanel = 64;

// P·A = L·U of the square a, column-major in the result, by the reference library's
// partial pivoting: right-looking in panels of kPanel columns, each panel by dgetrf,
// its exchanges (dlaswp), U's rows beside it (dtrsm) and the update of the rest
// (dgemm) in strips of columns spread over the program's teams, the library itself
// on one thread. The pivots' numbers go into c; kappa and rcond are left alone.
EntryVector LibraryLU(const Matrix& a, Conditioning& c) {
  const lapack_int n = a.rows();
  const auto ld = static_cast<std::size_t>(n);
  EntryVector w = ColumnMajorCopy(a);
  UseLibraryThreads(1);
  std::vector<lapack_int> pivot(ld);
  const auto at = [&w, ld](lapack_int i, lapack_int j) { return w.data() + static_cast<std::size_t>(j) * ld + static_cast<std::size_t>(i); };
  for (lapack_int k0 = 0; k0 < n; k0 += kPanel) {
    const lapack_int kb = std::min<lapack_int>(kPanel, n - k0);
    LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, n - k0, kb, at(k0, k0), n, pivot.data() + k0);
    for (lapack_int t = k0; t < k0 + kb; ++t) pivot[static_cast<std::size_t>(t)] += k0;
    const lapack_int left = k0;
    const lapack_int first = k0 + kb;
    const lapack_int right = n - first;
    const lapack_int below = n - first;
    if (left + right == 0) break;
    const double work = static_cast<double>(below + kb) * right * kb + static_cast<double>(left) * kb;
    const int threads = ThreadsFor(work, std::max<lapack_int>(1, (left + right) / kStripColumns), {1e6, 1e6, 0});
    const auto strip = [&](int t, int members) {
      const lapack_int l0 = left * t / members;
      const lapack_int l1 = left * (t + 1) / members;
      if (l1 > l0) LAPACKE_dlaswp_work(LAPACK_COL_MAJOR, l1 - l0, at(0, l0), n, k0 + 1, k0 + kb, pivot.data(), 1);
      const lapack_int r0 = first + right * t / members;
      const lapack_int r1 = first + right * (t + 1) / members;
      if (r1 <= r0) return;
      LAPACKE_dlaswp_work(LAPACK_COL_MAJOR, r1 - r0, at(0, r0), n, k0 + 1, k0 + kb, pivot.data(), 1);
      cblas_dtrsm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit, kb, r1 - r0, 1.0, at(k0, k0), n,
                  at(k0, r0), n);
      if (below > 0) {
        cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, below, r1 - r0, kb, -1.0, at(first, k0), n, at(k0, r0),
                    n, 1.0, at(first, r0), n);
      }
    };
    if (threads <= 1) {
      strip(0, 1);
    } else {
      RunTeam(threads, strip);
    }
    ReportProgress(first, n);
  }
  std::int32_t exchanges = 0;
  long double det = 1.0L;
  double smallest = INFINITY;
  for (lapack_int i = 0; i < n; ++i) {
    if (pivot[static_cast<std::size_t>(i)] != i + 1) ++exchanges;
    const double p = *at(i, i);
    det *= p;
    smallest = std::min(smallest, std::fabs(p));
    if (p == 0.0) c.exactZeroPivot = true;
  }
  c.determinant = exchanges % 2 == 0 ? det : -det;
  const double largest = LargestEntry(a);
  c.smallestPivot = largest > 0.0 ? smallest / largest : 0.0;
  return w;
}

}  // namespace

Conditioning PivotsOne(const Matrix& a) {
  Conditioning c;
  (void)LibraryLU(a, c);
  return c;
}

Conditioning ConditionOne(const Matrix& a) {
  Conditioning c;
  const lapack_int n = a.rows();
  const double anorm = OneNorm(a);
  // The library estimates ‖U⁻¹L⁻¹‖₁ from the factors, which the exchanges do not change.
  EntryVector lu = LibraryLU(a, c);
  if (c.exactZeroPivot || anorm == 0.0) {
    c.rcond = 0.0;
    c.kappa = INFINITY;
    return c;
  }
  // Factors with a NaN are refused, as the library's checked entry point refuses
  // them, and leave the estimate at 0.
  double rcond = 0.0;
  if (!std::isnan(anorm) && !HoldsNaN(lu)) {
    std::vector<double> work(4 * static_cast<std::size_t>(n));
    std::vector<lapack_int> iwork(static_cast<std::size_t>(n));
    LAPACKE_dgecon_work(LAPACK_COL_MAJOR, '1', n, lu.data(), n, anorm, &rcond, work.data(), iwork.data());
  }
  c.rcond = rcond;
  c.kappa = rcond > 0.0 ? 1.0 / rcond : INFINITY;
  return c;
}

double TriangularConditionOne(const Matrix& r) {
  const lapack_int n = r.cols();
  EntryVector copy = RowMajorCopy(r);
  for (lapack_int i = 0; i < n; ++i) {
    if (copy[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)] == 0.0) {
      return INFINITY;
    }
  }
  double rcond = 0.0;
  LAPACKE_dtrcon(LAPACK_ROW_MAJOR, '1', 'U', 'N', n, copy.data(), n, &rcond);
  return rcond > 0.0 ? 1.0 / rcond : INFINITY;
}

double RectangularConditionOne(const Matrix& a) {
  const lapack_int m = a.rows();
  const lapack_int n = a.cols();
  EntryVector copy = RowMajorCopy(a);
  std::vector<double> tau(static_cast<std::size_t>(n));
  if (LAPACKE_dgeqrf(LAPACK_ROW_MAJOR, m, n, copy.data(), n, tau.data()) != 0) return INFINITY;
  Matrix r(n, n);
  for (lapack_int i = 0; i < n; ++i) {
    for (lapack_int j = i; j < n; ++j) {
      r(i + 1, j + 1) = copy[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)];
    }
  }
  return TriangularConditionOne(r);
}

bool HasTriangle(const Matrix& a, Triangle t) {
  if (t == Triangle::None) return true;
  for (std::int32_t i = 1; i <= a.rows(); ++i) {
    const std::int32_t from = t == Triangle::Lower ? i + 1 : 1;
    const std::int32_t to = t == Triangle::Lower ? a.cols() : std::min(i - 1, a.cols());
    for (std::int32_t j = from; j <= to; ++j) {
      if (a(i, j) != 0.0) return false;
    }
  }
  return true;
}

namespace {

// The columns [from, to) that rows i0 .. i1 − 1 of a triangle may hold nonzero,
// within [first, last).
std::pair<std::int64_t, std::int64_t> Span(Triangle t, std::int64_t i0, std::int64_t i1, std::int64_t first,
                                           std::int64_t last) {
  if (t == Triangle::Lower) return {first, std::min(last, i1)};
  if (t == Triangle::Upper) return {std::max(first, i0), last};
  return {first, last};
}

}  // namespace

void MultiplyWide(const Matrix& a, const std::vector<long double>& x, std::vector<long double>& y, Triangle t) {
  y.assign(static_cast<std::size_t>(a.rows()), 0.0L);
  const std::size_t cols = static_cast<std::size_t>(a.cols());
  // Whole rows to each member: every sum runs over its row as written, four rows'
  // sums side by side.
  InPieces(a.rows(), a.cols(), [&](std::int64_t first, std::int64_t last) {
    std::int64_t i = first;
    for (; i + kRowsAtOnce <= last; i += kRowsAtOnce) {
      const double* r0 = a.data() + static_cast<std::size_t>(i) * cols;
      const double* r1 = r0 + cols;
      const double* r2 = r1 + cols;
      const double* r3 = r2 + cols;
      long double s0 = 0.0L;
      long double s1 = 0.0L;
      long double s2 = 0.0L;
      long double s3 = 0.0L;
      const auto [from, to] = Span(t, i, i + kRowsAtOnce, 0, a.cols());
      for (std::int64_t j = from; j < to; ++j) {
        const long double xj = x[static_cast<std::size_t>(j)];
        s0 += static_cast<long double>(r0[j]) * xj;
        s1 += static_cast<long double>(r1[j]) * xj;
        s2 += static_cast<long double>(r2[j]) * xj;
        s3 += static_cast<long double>(r3[j]) * xj;
      }
      y[static_cast<std::size_t>(i)] = s0;
      y[static_cast<std::size_t>(i) + 1] = s1;
      y[static_cast<std::size_t>(i) + 2] = s2;
      y[static_cast<std::size_t>(i) + 3] = s3;
    }
    for (; i < last; ++i) {
      const double* row = a.data() + static_cast<std::size_t>(i) * cols;
      long double s = 0.0L;
      const auto [from, to] = Span(t, i, i + 1, 0, a.cols());
      for (std::int64_t j = from; j < to; ++j) s += static_cast<long double>(row[j]) * x[static_cast<std::size_t>(j)];
      y[static_cast<std::size_t>(i)] = s;
    }
  });
}

void MultiplyWideT(const Matrix& a, const std::vector<long double>& x, std::vector<long double>& y, Triangle t) {
  const std::size_t cols = static_cast<std::size_t>(a.cols());
  const std::int32_t rows = a.rows();
  y.assign(cols, 0.0L);
  // Whole columns to each member: every sum runs down its column, row after row.
  InPieces(a.cols(), a.rows(), [&](std::int64_t first, std::int64_t last) {
    std::int32_t i = 0;
    for (; i + kRowsAtOnce <= rows; i += kRowsAtOnce) {
      const double* r0 = a.data() + static_cast<std::size_t>(i) * cols;
      const double* r1 = r0 + cols;
      const double* r2 = r1 + cols;
      const double* r3 = r2 + cols;
      const long double x0 = x[static_cast<std::size_t>(i)];
      const long double x1 = x[static_cast<std::size_t>(i) + 1];
      const long double x2 = x[static_cast<std::size_t>(i) + 2];
      const long double x3 = x[static_cast<std::size_t>(i) + 3];
      const auto [from, to] = Span(t, i, i + kRowsAtOnce, first, last);
      for (std::int64_t j = from; j < to; ++j) {
        long double s = y[static_cast<std::size_t>(j)];
        s += static_cast<long double>(r0[j]) * x0;
        s += static_cast<long double>(r1[j]) * x1;
        s += static_cast<long double>(r2[j]) * x2;
        s += static_cast<long double>(r3[j]) * x3;
        y[static_cast<std::size_t>(j)] = s;
      }
    }
    for (; i < rows; ++i) {
      const double* row = a.data() + static_cast<std::size_t>(i) * cols;
      const long double xi = x[static_cast<std::size_t>(i)];
      const auto [from, to] = Span(t, i, i + 1, first, last);
      for (std::int64_t j = from; j < to; ++j) {
        y[static_cast<std::size_t>(j)] += static_cast<long double>(row[j]) * xi;
      }
    }
  });
}

namespace {

long double SumAbs(const std::vector<long double>& v) {
  long double s = 0.0L;
  for (long double e : v) s += std::fabs(e);
  return s;
}

NormMeasure ExactOneNorm(const Operator& op) {
  const std::int32_t n = op.cols;
  std::vector<long double> sums(static_cast<std::size_t>(n), 0.0L);
  // Columns in blocks, so that progress is reported (and a cancel heard) between them.
  constexpr std::int32_t kBlock = 32;
  for (std::int32_t first = 0; first < n; first += kBlock) {
    const std::int32_t last = std::min(n, first + kBlock);
    // A column to a member; the products inside run on that member alone.
    InPieces(last - first, static_cast<double>(op.rows) * std::max(op.cols, op.rows),
             [&](std::int64_t p0, std::int64_t p1) {
               for (std::int64_t j = first + p0; j < first + p1; ++j) {
                 std::vector<long double> e(static_cast<std::size_t>(n), 0.0L);
                 std::vector<long double> y;
                 e[static_cast<std::size_t>(j)] = 1.0L;
                 op.apply(e, y);
                 sums[static_cast<std::size_t>(j)] = SumAbs(y);
               }
             });
    ReportProgress(last, n);
  }
  long double best = 0.0L;
  for (long double s : sums) best = std::max(best, s);
  return {static_cast<double>(best), false};
}

NormMeasure EstimatedOneNorm(const Operator& op) {
  const std::int32_t n = op.cols;
  const auto size = static_cast<std::size_t>(n);
  std::vector<long double> x(size, 1.0L / n);
  std::vector<long double> y;
  std::vector<long double> z;
  long double estimate = 0.0L;
  constexpr int kSteps = 5;
  for (int step = 0; step < kSteps; ++step) {
    op.apply(x, y);
    const long double norm = SumAbs(y);
    if (step > 0 && norm <= estimate) break;
    estimate = norm;
    for (long double& e : y) e = e >= 0.0L ? 1.0L : -1.0L;
    op.applyT(y, z);
    std::size_t best = 0;
    for (std::size_t j = 1; j < size; ++j) {
      if (std::fabs(z[j]) > std::fabs(z[best])) best = j;
    }
    long double zx = 0.0L;
    for (std::size_t j = 0; j < size; ++j) zx += z[j] * x[j];
    if (step > 0 && std::fabs(z[best]) <= zx) break;
    std::fill(x.begin(), x.end(), 0.0L);
    x[best] = 1.0L;
    ReportProgress(step + 1, kSteps + 1);
  }
  // A second vector of alternating signs catches the operators that fool the steps.
  for (std::size_t i = 0; i < size; ++i) {
    const long double magnitude = 1.0L + static_cast<long double>(i) / std::max<std::int32_t>(1, n - 1);
    x[i] = i % 2 == 0 ? magnitude : -magnitude;
  }
  op.apply(x, y);
  estimate = std::max(estimate, 2.0L * SumAbs(y) / (3.0L * n));
  return {static_cast<double>(estimate), true};
}

}  // namespace

NormMeasure OperatorOneNorm(const Operator& op) {
  if (op.cols <= 0 || op.rows <= 0) return {};
  return op.cols <= kExactOrder ? ExactOneNorm(op) : EstimatedOneNorm(op);
}

NoiseScan RoundingNoise(const Matrix& x) {
  NoiseScan scan;
  if (x.empty()) return scan;
  const double n = std::max(x.rows(), x.cols());
  scan.threshold = n * kEpsilon * OneNorm(x);
  // Rows in bands, each band counted and its first entries listed on its own; the
  // bands are joined in row order.
  struct Band {
    std::int64_t count = 0;
    std::vector<NoiseEntry> entries;
  };
  const std::int32_t rows = x.rows();
  const std::int32_t bandRows = std::max<std::int32_t>(1, (1 << 14) / x.cols());
  const std::int32_t bands = (rows + bandRows - 1) / bandRows;
  std::vector<Band> found(static_cast<std::size_t>(bands));
  InPieces(bands, static_cast<double>(bandRows) * x.cols() / 4.0, [&](std::int64_t first, std::int64_t last) {
    for (std::int64_t b = first; b < last; ++b) {
      Band& band = found[static_cast<std::size_t>(b)];
      const std::int32_t i0 = static_cast<std::int32_t>(b) * bandRows + 1;
      const std::int32_t i1 = std::min(rows, i0 + bandRows - 1);
      for (std::int32_t i = i0; i <= i1; ++i) {
        for (std::int32_t j = 1; j <= x.cols(); ++j) {
          const double v = x(i, j);
          if (v != 0.0 && std::fabs(v) < scan.threshold) {
            ++band.count;
            if (band.entries.size() < kNoiseListed) band.entries.push_back({i, j, v});
          }
        }
      }
    }
  });
  for (const Band& band : found) {
    scan.count += band.count;
    for (const NoiseEntry& e : band.entries) {
      if (scan.entries.size() < kNoiseListed) scan.entries.push_back(e);
    }
  }
  return scan;
}

std::vector<ComplexValue> ReferenceEigenvalues(const Matrix& a) {
  const lapack_int n = a.rows();
  EntryVector copy = RowMajorCopy(a);
  std::vector<double> wr(static_cast<std::size_t>(n));
  std::vector<double> wi(static_cast<std::size_t>(n));
  double unused = 0.0;
  const lapack_int info = LAPACKE_dgeev(LAPACK_ROW_MAJOR, 'N', 'N', n, copy.data(), n, wr.data(),
                                        wi.data(), &unused, 1, &unused, 1);
  std::vector<ComplexValue> values;
  if (info != 0) return values;
  for (lapack_int i = 0; i < n; ++i) values.push_back({wr[static_cast<std::size_t>(i)], wi[static_cast<std::size_t>(i)]});
  // Largest real part first, a pair's positive imaginary part first.
  std::stable_sort(values.begin(), values.end(), [](const ComplexValue& p, const ComplexValue& q) {
    if (p.re != q.re) return p.re > q.re;
    return p.im > q.im;
  });
  return values;
}

Matrix ReferenceLeastSquares(const Matrix& a, const Matrix& b) {
  const lapack_int m = a.rows();
  const lapack_int n = a.cols();
  EntryVector copy = RowMajorCopy(a);
  std::vector<double> rhs(b.data(), b.data() + m);
  const lapack_int info = LAPACKE_dgels(LAPACK_ROW_MAJOR, 'N', m, n, 1, copy.data(), n, rhs.data(), 1);
  if (info != 0) return {};
  Matrix x(n, 1);
  for (lapack_int i = 0; i < n; ++i) x(i + 1, 1) = rhs[static_cast<std::size_t>(i)];
  return x;
}

std::string ReferenceLibrary() {
  lapack_int major = 0;
  lapack_int minor = 0;
  lapack_int patch = 0;
  LAPACKE_ilaver(&major, &minor, &patch);
  std::string text = "LAPACK " + std::to_string(major) + "." + std::to_string(minor) + "." +
                     std::to_string(patch) + " through LAPACKE, on ";
  // The build's name and version, the first two words of its configuration.
  const char* config = openblas_get_config();
  std::string build = config != nullptr ? config : "OpenBLAS";
  const std::size_t first = build.find(' ');
  const std::size_t second = first == std::string::npos ? first : build.find(' ', first + 1);
  if (second != std::string::npos) build.resize(second);
  return text + build;
}

void UseLibraryThreads(int threads) { openblas_set_num_threads(std::max(1, threads)); }

namespace {

// The reference library starts a team of its own as it loads, one thread a core,
// whose members spin for about a tenth of a second before they sleep: at every start
// of every program that links the checks, they held the cores that opening a project
// or the first task wanted (a project of two million numbers opened in 130 ms instead
// of 35). The checks call the library on one thread, so the team is ended as soon as
// the program starts; a later call that asks for more threads starts it afresh.
extern "C" int blas_thread_shutdown_();

const bool kLibraryTeamEnded = [] {
  openblas_set_num_threads(1);
  blas_thread_shutdown_();
  return true;
}();

}  // namespace

std::vector<double> LeadingPivots(const Matrix& a) {
  const std::int32_t n = a.rows();
  EntryVector w = RowMajorCopy(a);
  std::vector<double> pivots;
  const auto at = [&w, n](std::int32_t i, std::int32_t j) -> double& {
    return w[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)];
  };
  constexpr std::int32_t kBlock = 64;
  for (std::int32_t k0 = 0; k0 < n; k0 += kBlock) {
    const std::int32_t kb = std::min(kBlock, n - k0);
    // The diagonal block by plain elimination, its multipliers left below the diagonal.
    for (std::int32_t k = k0; k < k0 + kb; ++k) {
      const double p = at(k, k);
      pivots.push_back(p);
      if (p == 0.0) return pivots;
      for (std::int32_t i = k + 1; i < k0 + kb; ++i) {
        const double m = at(i, k) / p;
        at(i, k) = m;
        for (std::int32_t j = k + 1; j < k0 + kb; ++j) at(i, j) -= m * at(k, j);
      }
    }
    const std::int32_t rest = n - k0 - kb;
    if (rest == 0) break;
    double* diagonal = &at(k0, k0);
    // U12 = L11⁻¹ A12, L21 = A21 U11⁻¹, A22 -= L21 U12.
    cblas_dtrsm(CblasRowMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit, kb, rest, 1.0, diagonal, n,
                &at(k0, k0 + kb), n);
    cblas_dtrsm(CblasRowMajor, CblasRight, CblasUpper, CblasNoTrans, CblasNonUnit, rest, kb, 1.0, diagonal, n,
                &at(k0 + kb, k0), n);
    cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, rest, rest, kb, -1.0, &at(k0 + kb, k0), n,
                &at(k0, k0 + kb), n, 1.0, &at(k0 + kb, k0 + kb), n);
    ReportProgress(k0 + kb, n);
  }
  return pivots;
}

}  // namespace mxb::checks
