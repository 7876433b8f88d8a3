#include "numeric/Adjoint.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

#include "numeric/Determinant.h"
#include "numeric/EntryStorage.h"
#include "numeric/GaussJordan.h"
#include "numeric/Progress.h"
#include "numeric/Reorder.h"
#include "numeric/Threads.h"

namespace mxb {

namespace {

// Minor (I, J) of a (from 1), a without row I and column J, into the row-major
// (n - 1) by (n - 1) array minor.
void FillMinor(const Matrix& a, std::int32_t I, std::int32_t J, double* minor) {
  const std::int32_t n = a.rows();
  for (std::int32_t i = 1; i <= n - 1; ++i) {
    const std::int32_t si = i < I ? i : i + 1;
    const double* from = a.data() + static_cast<std::ptrdiff_t>(si - 1) * n;
    for (std::int32_t j = 1; j <= n - 1; ++j) {
      const std::int32_t sj = j < J ? j : j + 1;
      *minor++ = from[sj - 1];
    }
  }
}

}  // namespace

Matrix AdjointByCofactors(const Matrix& a) {
  const std::int32_t n = a.rows();
  Matrix adj(n, n);
  if (n == 1) {
    adj(1, 1) = std::pow(-1.0, 2) * 1.0;
    return adj;
  }
  // The minors are independent of one another: they are handed out one at a time to
  // a team, each eliminated whole by one thread, and a team takes as many rows of
  // them as make some tens of milliseconds, so that its start and its wait for the
  // last thread stay small beside the work.
  const double order = n - 1;
  const double perRow = static_cast<double>(n) * order * order * order / 3.0;
  const int threads = ThreadsFor(perRow * n, static_cast<std::int64_t>(n) * n);
  const std::int64_t total = static_cast<std::int64_t>(n) * n;
  Matrix minor(n - 1, n - 1);
  const auto cofactor = [&](std::int32_t I, std::int32_t J, double d) {
    // The cofactor of a(I, J) goes to row J, column I.
    adj(J, I) = std::pow(-1.0, I + J) * d;
  };
  if (threads <= 1) {
    for (std::int32_t I = 1; I <= n; ++I) {
      for (std::int32_t J = 1; J <= n; ++J) {
        FillMinor(a, I, J, minor.data());
        double d = 0.0;
        {
          // A minor is a small part of the whole: its own steps are not reported.
          ProgressScope quiet(nullptr);
          d = DeterminantInPlace(minor.data(), n - 1).value;
        }
        cofactor(I, J, d);
        ReportProgress(static_cast<std::int64_t>(I - 1) * n + J, total);
      }
    }
    return adj;
  }
  const auto rowsPerTeam = static_cast<std::int32_t>(std::clamp(5e7 / perRow, 1.0, static_cast<double>(n)));
  EntryVector d(static_cast<std::size_t>(rowsPerTeam) * static_cast<std::size_t>(n), 0.0);
  for (std::int32_t I0 = 1; I0 <= n; I0 += rowsPerTeam) {
    const std::int32_t rows = std::min(rowsPerTeam, n - I0 + 1);
    const std::int32_t count = rows * n;
    std::atomic<std::int32_t> next{0};
    RunTeam(threads, [&](int, int) {
      Matrix own(n - 1, n - 1);
      for (std::int32_t q = next.fetch_add(1); q < count; q = next.fetch_add(1)) {
        FillMinor(a, I0 + q / n, 1 + q % n, own.data());
        d[static_cast<std::size_t>(q)] = DeterminantInPlace(own.data(), n - 1).value;
      }
    });
    for (std::int32_t q = 0; q < count; ++q) cofactor(I0 + q / n, 1 + q % n, d[static_cast<std::size_t>(q)]);
    ReportProgress(static_cast<std::int64_t>(I0 - 1 + rows) * n, total);
  }
  return adj;
}

AdjointByInverseResult AdjointByInverse(const Matrix& a) {
  const std::int32_t n = a.rows();
  AdjointByInverseResult r;
  Matrix w = a;
  const GaussJordanOutcome e = GaussJordanInPlace(w.data(), n, PivotRows::Exchanged);
  r.pivotProduct = e.pivotProduct;
  r.rowExchanges = e.exchanges;
  if (!e.complete) return r;

  // Position i holds row rowAt[i - 1] + 1 of a, and entry (i, j) of the adjoint is
  // s * (e * w(rowAt[i - 1] + 1, column[j])), where column[] is the inverse order of
  // rowAt; both orders are put right in place.
  std::vector<std::int32_t> rowFrom(static_cast<std::size_t>(n));
  std::vector<std::int32_t> colFrom(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    rowFrom[static_cast<std::size_t>(i)] = e.rowAt[static_cast<std::size_t>(i)];
    colFrom[static_cast<std::size_t>(e.rowAt[static_cast<std::size_t>(i)])] = i;
  }
  ReorderInPlace(w.data(), n, rowFrom, colFrom, std::pow(-1.0, e.exchanges), e.pivotProduct, true);
  Matrix& adj = w;
  r.adjoint = std::move(adj);
  return r;
}

}  // namespace mxb
