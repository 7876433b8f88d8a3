#include "checks/Measures.h"

#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "numeric/LUFactors.h"
#include "numeric/Progress.h"
#include "numeric/Threads.h"

namespace mxb::checks {

namespace {

std::vector<double> RowMajorCopy(const Matrix& a) {
  const std::size_t count = static_cast<std::size_t>(a.rows()) * static_cast<std::size_t>(a.cols());
  return std::vector<double>(a.data(), a.data() + count);
}

}  // namespace

double OneNorm(const Matrix& a) {
  std::vector<long double> sums(static_cast<std::size_t>(a.cols()), 0.0L);
  for (std::int32_t i = 1; i <= a.rows(); ++i) {
    for (std::int32_t j = 1; j <= a.cols(); ++j) sums[static_cast<std::size_t>(j - 1)] += std::fabs(a(i, j));
  }
  long double best = 0.0L;
  for (long double s : sums) best = std::max(best, s);
  return static_cast<double>(best);
}

double InfNorm(const Matrix& a) {
  long double best = 0.0L;
  for (std::int32_t i = 1; i <= a.rows(); ++i) {
    long double s = 0.0L;
    for (std::int32_t j = 1; j <= a.cols(); ++j) s += std::fabs(a(i, j));
    best = std::max(best, s);
  }
  return static_cast<double>(best);
}

double LargestEntry(const Matrix& a) {
  double best = 0.0;
  const std::size_t count = static_cast<std::size_t>(a.rows()) * static_cast<std::size_t>(a.cols());
  for (std::size_t k = 0; k < count; ++k) best = std::max(best, std::fabs(a.data()[k]));
  return best;
}

Conditioning ConditionOne(const Matrix& a) {
  Conditioning c;
  const lapack_int n = a.rows();
  const double anorm = OneNorm(a);
  // The program's own elimination with partial pivoting gives the factors (on its
  // teams, which know the machine's load); the library estimates ‖U⁻¹L⁻¹‖₁ from them,
  // which the exchanges do not change.
  const LUFactorsResult f = LUFactors(a, true);
  std::vector<double> lu(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  long double det = f.rowExchanges % 2 == 0 ? 1.0L : -1.0L;
  double smallest = INFINITY;
  for (lapack_int i = 0; i < n; ++i) {
    for (lapack_int j = 0; j < n; ++j) {
      lu[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)] =
          j < i ? f.L(i + 1, j + 1) : f.U(i + 1, j + 1);
    }
    const double p = f.U(i + 1, i + 1);
    det *= p;
    smallest = std::min(smallest, std::fabs(p));
    if (p == 0.0) c.exactZeroPivot = true;
  }
  c.determinant = det;
  const double largest = LargestEntry(a);
  c.smallestPivot = largest > 0.0 ? smallest / largest : 0.0;
  if (c.exactZeroPivot || anorm == 0.0) {
    c.rcond = 0.0;
    c.kappa = INFINITY;
    return c;
  }
  double rcond = 0.0;
  LAPACKE_dgecon(LAPACK_ROW_MAJOR, '1', n, lu.data(), n, anorm, &rcond);
  c.rcond = rcond;
  c.kappa = rcond > 0.0 ? 1.0 / rcond : INFINITY;
  return c;
}

double TriangularConditionOne(const Matrix& r) {
  const lapack_int n = r.cols();
  std::vector<double> copy = RowMajorCopy(r);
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
  std::vector<double> copy = RowMajorCopy(a);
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

void MultiplyWide(const Matrix& a, const std::vector<long double>& x, std::vector<long double>& y) {
  y.assign(static_cast<std::size_t>(a.rows()), 0.0L);
  const std::size_t cols = static_cast<std::size_t>(a.cols());
  for (std::int32_t i = 0; i < a.rows(); ++i) {
    const double* row = a.data() + static_cast<std::size_t>(i) * cols;
    long double s = 0.0L;
    for (std::size_t j = 0; j < cols; ++j) s += static_cast<long double>(row[j]) * x[j];
    y[static_cast<std::size_t>(i)] = s;
  }
}

void MultiplyWideT(const Matrix& a, const std::vector<long double>& x, std::vector<long double>& y) {
  const std::size_t cols = static_cast<std::size_t>(a.cols());
  y.assign(cols, 0.0L);
  for (std::int32_t i = 0; i < a.rows(); ++i) {
    const double* row = a.data() + static_cast<std::size_t>(i) * cols;
    const long double xi = x[static_cast<std::size_t>(i)];
    for (std::size_t j = 0; j < cols; ++j) y[j] += static_cast<long double>(row[j]) * xi;
  }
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
    const double work = static_cast<double>(last - first) * op.rows * std::max(op.cols, op.rows);
    const int threads = ThreadsFor(work, last - first);
#pragma omp parallel for num_threads(threads) schedule(static)
    for (std::int32_t j = first; j < last; ++j) {
      std::vector<long double> e(static_cast<std::size_t>(n), 0.0L);
      std::vector<long double> y;
      e[static_cast<std::size_t>(j)] = 1.0L;
      op.apply(e, y);
      sums[static_cast<std::size_t>(j)] = SumAbs(y);
    }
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
  for (std::int32_t i = 1; i <= x.rows(); ++i) {
    for (std::int32_t j = 1; j <= x.cols(); ++j) {
      const double v = x(i, j);
      if (v != 0.0 && std::fabs(v) < scan.threshold) {
        ++scan.count;
        if (scan.entries.size() < kNoiseListed) scan.entries.push_back({i, j, v});
      }
    }
  }
  return scan;
}

std::vector<ComplexValue> ReferenceEigenvalues(const Matrix& a) {
  const lapack_int n = a.rows();
  std::vector<double> copy = RowMajorCopy(a);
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
  std::vector<double> copy = RowMajorCopy(a);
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

std::vector<double> LeadingPivots(const Matrix& a) {
  const std::int32_t n = a.rows();
  std::vector<double> w = RowMajorCopy(a);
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
