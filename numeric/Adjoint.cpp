#include "numeric/Adjoint.h"

#include <cmath>
#include <utility>
#include <vector>

#include "numeric/Determinant.h"
#include "numeric/GaussJordan.h"
#include "numeric/Reorder.h"
#include "numeric/Threads.h"
#include "numeric/Progress.h"

namespace mxb {

namespace {

// Minor (I, J) of a (from 1): a without row I and column J.
void FillMinor(const Matrix& a, std::int32_t I, std::int32_t J, Matrix& minor) {
  const std::int32_t n = a.rows();
  for (std::int32_t i = 1; i <= n - 1; ++i) {
    const std::int32_t si = i < I ? i : i + 1;
    for (std::int32_t j = 1; j <= n - 1; ++j) {
      const std::int32_t sj = j < J ? j : j + 1;
      minor(i, j) = a(si, sj);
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
  // The minors are independent of one another: a row of them at a time is shared
  // out over the team, each minor eliminated whole by one thread.
  const double order = n - 1;
  const int threads = ThreadsFor(static_cast<double>(n) * order * order * order / 3.0, n);
  const std::int64_t total = static_cast<std::int64_t>(n) * n;
  std::vector<double> d(static_cast<std::size_t>(n) + 1, 0.0);
  Matrix minor(n - 1, n - 1);
  for (std::int32_t I = 1; I <= n; ++I) {
    if (threads <= 1) {
      for (std::int32_t J = 1; J <= n; ++J) {
        FillMinor(a, I, J, minor);
        {
          // A minor is a small part of the whole: its own steps are not reported.
          ProgressScope quiet(nullptr);
          d[static_cast<std::size_t>(J)] = Determinant(minor).value;
        }
        ReportProgress(static_cast<std::int64_t>(I - 1) * n + J, total);
      }
    } else {
      RunTeam(threads, [&](int t, int count) {
        Matrix own(n - 1, n - 1);
        for (std::int32_t J = 1 + t; J <= n; J += count) {
          FillMinor(a, I, J, own);
          d[static_cast<std::size_t>(J)] = Determinant(own).value;
        }
      });
      ReportProgress(static_cast<std::int64_t>(I) * n, total);
    }
    // The cofactor of a(I, J) goes to row J, column I.
    for (std::int32_t J = 1; J <= n; ++J) adj(J, I) = std::pow(-1.0, I + J) * d[static_cast<std::size_t>(J)];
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
