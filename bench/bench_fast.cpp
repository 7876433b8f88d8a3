// The fast routines side by side with the plain loops they match bit for bit and
// with OpenBLAS and LAPACK (dgemm, dgetrf, dgetri, dgesv, dgels), at orders up to 1000, on one thread and on
// every core. Arguments: order, threads. Run briefly, e.g.
//   ./build/bench/bench_fast --benchmark_min_time=0.2
// OpenBLAS fuses each multiply with its add, which the routines here never do.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchMatrices.h"
#include "LibraryRoutines.h"
#include "numeric/Adjoint.h"
#include "numeric/Basic.h"
#include "numeric/Determinant.h"
#include "numeric/Inverse.h"
#include "numeric/OrderedProduct.h"
#include "numeric/LUFactors.h"
#include "numeric/QRFactors.h"
#include "numeric/Systems.h"
#include "numeric/Threads.h"
#include "numeric/kernels/Kernels.h"
#include "reference/ReferenceLoops.h"

namespace {

using namespace mxb;

using bench::RandomMatrix;

std::int32_t Order(const benchmark::State& s) { return static_cast<std::int32_t>(s.range(0)); }

// Threads for ours and for OpenBLAS alike; 0 is every core.
int Threads(const benchmark::State& s) {
  const int t = static_cast<int>(s.range(1));
  const int all = Cores();
  // The 0 becomes a real count here, so both libraries are given the same number. Both settings
  // outlast the benchmark, so each threaded benchmark has to call this before its loop, or it
  // would run with the count the one before it left.
  const int used = t == 0 ? all : t;
  SetThreadLimit(used);
  openblas_set_num_threads(used);
  return used;
}

void Flops(benchmark::State& s, double perRun) {
  // The counter is multiplied by the iterations and divided by the elapsed time, so perRun is the
  // work of a single pass. A product of order 1000 is 2e9 operations, stored as 2.0; at 0.1 s a
  // pass it reports 20 GFlop/s.
  s.counters["GFlop/s"] =
      benchmark::Counter(perRun * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}

// ---- product
void BM_Product_Plain(benchmark::State& s) {
  const Matrix a = RandomMatrix(Order(s), Order(s), 1), b = RandomMatrix(Order(s), Order(s), 2);
  for (auto _ : s) benchmark::DoNotOptimize(reference::Product(a, b));
  // Each of the n^2 entries takes n multiplications and about n additions. Starting with 2.0 keeps
  // the whole chain in double; in 32-bit integers 2n^3 would overflow from order 1024 on.
  Flops(s, 2.0 * Order(s) * Order(s) * Order(s));
}
void BM_Product_Fast(benchmark::State& s) {
  Threads(s);
  // The same arguments as in the plain, kernel and OpenBLAS versions, so that all of them multiply
  // the same pair of matrices.
  const Matrix a = RandomMatrix(Order(s), Order(s), 1), b = RandomMatrix(Order(s), Order(s), 2);
  for (auto _ : s) benchmark::DoNotOptimize(Product(a, b));
  Flops(s, 2.0 * Order(s) * Order(s) * Order(s));
}
// Each kernel set the processor can run, on one thread: the one it gets should be
// the fastest here.
void BM_Product_Kernel(benchmark::State& s) {
  SetThreadLimit(1);
  const std::vector<kernels::KernelSet> sets = kernels::AvailableKernelSets();
  // The second argument is an index into the list of kernel sets here, not a thread count, which
  // is why this benchmark sets its limit of one thread itself and does not call Threads.
  const auto which = static_cast<std::size_t>(s.range(1));
  // The list is only as long as the processor allows, while the indices 0 to 4 are registered
  // everywhere. An index past the end is reported as skipped, before anything is forced.
  if (which >= sets.size()) {
    s.SkipWithError("not available on this processor");
    return;
  }
  kernels::ForceKernelSet(sets[which]);
  s.SetLabel(kernels::KernelSetName(sets[which]));
  const Matrix a = RandomMatrix(Order(s), Order(s), 1), b = RandomMatrix(Order(s), Order(s), 2);
  for (auto _ : s) benchmark::DoNotOptimize(Product(a, b));
  // The forced set holds for the whole process, so it is lifted once the loop is done; otherwise
  // the fast benchmarks that follow would run on the last set tried here instead of their usual
  // one.
  kernels::ForceKernelSet(std::nullopt);
  Flops(s, 2.0 * Order(s) * Order(s) * Order(s));
}
void BM_Product_OpenBLAS(benchmark::State& s) {
  Threads(s);
  const int n = Order(s);
  const Matrix a = RandomMatrix(n, n, 1), b = RandomMatrix(n, n, 2);
  Matrix c(n, n);
  // The Fortran interface takes every argument by address, so even the constants need variables.
  // With a beta of zero dgemm overwrites c, so one result matrix serves all passes without being
  // cleared.
  const double one = 1.0, zero = 0.0;
  // Row-major C = A B is column-major C^T = B^T A^T.
  for (auto _ : s) {
    dgemm_("N", "N", &n, &n, &n, &one, b.data(), &n, a.data(), &n, &zero, c.data(), &n);
    benchmark::DoNotOptimize(c.data());
  }
  Flops(s, 2.0 * n * n * n);
}

// ---- determinant and LU factors against dgetrf
void BM_Determinant_Plain(benchmark::State& s) {
  const Matrix a = RandomMatrix(Order(s), Order(s), 3);
  for (auto _ : s) benchmark::DoNotOptimize(reference::Determinant(a));
}
void BM_Determinant_Fast(benchmark::State& s) {
  Threads(s);
  const Matrix a = RandomMatrix(Order(s), Order(s), 3);
  for (auto _ : s) benchmark::DoNotOptimize(Determinant(a));
}
void BM_LUFactors_Plain(benchmark::State& s) {
  const Matrix a = RandomMatrix(Order(s), Order(s), 3);
  for (auto _ : s) benchmark::DoNotOptimize(reference::LUFactors(a, true));
}
void BM_LUFactors_Fast(benchmark::State& s) {
  Threads(s);
  const Matrix a = RandomMatrix(Order(s), Order(s), 3);
  for (auto _ : s) benchmark::DoNotOptimize(LUFactors(a, true));
}
void BM_Getrf_OpenBLAS(benchmark::State& s) {
  Threads(s);
  const int n = Order(s);
  const Matrix a = RandomMatrix(n, n, 3);
  std::vector<int> ipiv(static_cast<std::size_t>(n));
  for (auto _ : s) {
    Matrix w = a;  // the routines here copy their input too
    int info = 0;
    // The row-major buffer goes in as it is, so LAPACK factors the transpose of a: other pivots,
    // but the same order of work.
    dgetrf_(&n, &n, w.data(), &n, ipiv.data(), &info);
    benchmark::DoNotOptimize(w.data());
  }
}

// ---- inverse and the adjoint by inverse against dgetrf + dgetri
void BM_Inverse_Plain(benchmark::State& s) {
  const Matrix a = RandomMatrix(Order(s), Order(s), 4);
  for (auto _ : s) benchmark::DoNotOptimize(reference::Inverse(a));
}
void BM_Inverse_Fast(benchmark::State& s) {
  Threads(s);
  const Matrix a = RandomMatrix(Order(s), Order(s), 4);
  for (auto _ : s) benchmark::DoNotOptimize(Inverse(a));
}
void BM_AdjointByInverse_Fast(benchmark::State& s) {
  Threads(s);
  // The same matrix as for the inverse benchmarks, so the gap between this and BM_Inverse_Fast
  // shows what the adjoint costs beyond an inverse.
  const Matrix a = RandomMatrix(Order(s), Order(s), 4);
  for (auto _ : s) benchmark::DoNotOptimize(AdjointByInverse(a));
}
void BM_Inverse_OpenBLAS(benchmark::State& s) {
  Threads(s);
  const int n = Order(s);
  const Matrix a = RandomMatrix(n, n, 4);
  std::vector<int> ipiv(static_cast<std::size_t>(n));
  // dgetri needs at least n doubles of workspace; 64 columns of them (64000 at order 1000) let it
  // work in blocks, which is the faster path.
  int lwork = 64 * n;
  std::vector<double> work(static_cast<std::size_t>(lwork));
  for (auto _ : s) {
    Matrix w = a;
    int info = 0;
    dgetrf_(&n, &n, w.data(), &n, ipiv.data(), &info);
    // Needs the factors and pivots dgetrf has just left in w and ipiv, so the two calls cannot be
    // swapped. Both overwrite w, hence the fresh copy in each pass. The inverse of the transpose
    // is the transpose of the inverse, so w read by rows is the inverse of a.
    dgetri_(&n, w.data(), &n, ipiv.data(), work.data(), &lwork, &info);
    benchmark::DoNotOptimize(w.data());
  }
}

// ---- the others, against their plain loops
void BM_QRFactors_Plain(benchmark::State& s) {
  const Matrix a = RandomMatrix(Order(s), Order(s), 5);
  for (auto _ : s) benchmark::DoNotOptimize(reference::QRFactors(a));
}
void BM_QRFactors_Fast(benchmark::State& s) {
  Threads(s);
  const Matrix a = RandomMatrix(Order(s), Order(s), 5);
  for (auto _ : s) benchmark::DoNotOptimize(QRFactors(a));
}
void BM_NormalEquations_Plain(benchmark::State& s) {
  // The order is the number of unknowns: 100 means 200 equations in a 200 by 101 matrix, whose
  // last column is the right-hand side.
  const Matrix a = RandomMatrix(2 * Order(s), Order(s) + 1, 6);
  for (auto _ : s) benchmark::DoNotOptimize(reference::NormalEquations(a));
}
void BM_NormalEquations_Fast(benchmark::State& s) {
  Threads(s);
  const Matrix a = RandomMatrix(2 * Order(s), Order(s) + 1, 6);
  for (auto _ : s) benchmark::DoNotOptimize(NormalEquations(a));
}
// ---- the one-shot solution against dgesv, the least-squares one against dgels, on
// the same n by n + 1 and 2n by n + 1 systems (column-major copies for LAPACK, made
// outside the timing; the routines here copy their input inside it)
void BM_SolveAugmented_Plain(benchmark::State& s) {
  const Matrix a = RandomMatrix(Order(s), Order(s) + 1, 8);
  for (auto _ : s) benchmark::DoNotOptimize(reference::SolveAugmented(a));
}
void BM_SolveAugmented_Fast(benchmark::State& s) {
  Threads(s);
  const Matrix a = RandomMatrix(Order(s), Order(s) + 1, 8);
  for (auto _ : s) benchmark::DoNotOptimize(SolveAugmented(a));
  // Two thirds of n^3 is the leading term of an elimination, about 6.7e8 operations at order 1000;
  // the n^2 terms are left out. BM_Gesv_OpenBLAS uses the same count, so the two rates compare
  // directly.
  Flops(s, 2.0 / 3.0 * Order(s) * Order(s) * Order(s));
}
// The first `cols` columns of a, one column after another, as LAPACK reads them.
std::vector<double> ColumnMajor(const Matrix& a, std::int32_t cols) {
  std::vector<double> out;
  // For a 2 by 3 matrix and cols = 2 this gives a(1,1), a(2,1), a(1,2), a(2,2); the third column,
  // the right-hand side, is left out.
  for (std::int32_t j = 1; j <= cols; ++j)
    for (std::int32_t i = 1; i <= a.rows(); ++i) out.push_back(a(i, j));
  return out;
}
void BM_Gesv_OpenBLAS(benchmark::State& s) {
  Threads(s);
  const int n = Order(s);
  const Matrix a = RandomMatrix(n, n + 1, 8);
  const std::vector<double> coefficients = ColumnMajor(a, n);
  std::vector<double> rhs(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) rhs[static_cast<std::size_t>(i)] = a(i + 1, n + 1);
  std::vector<int> ipiv(static_cast<std::size_t>(n));
  const int one = 1;
  for (auto _ : s) {
    // dgesv replaces the coefficients by their factors and the right-hand side by the solution, so
    // each pass starts from new copies. These are timed; only the change to column order stays
    // outside the loop.
    std::vector<double> w = coefficients, x = rhs;
    int info = 0;
    dgesv_(&n, &one, w.data(), &n, ipiv.data(), x.data(), &n, &info);
    benchmark::DoNotOptimize(x.data());
  }
  Flops(s, 2.0 / 3.0 * n * n * n);
}
void BM_SolveNormalEquations_Plain(benchmark::State& s) {
  const Matrix a = RandomMatrix(2 * Order(s), Order(s) + 1, 6);
  for (auto _ : s) benchmark::DoNotOptimize(reference::SolveNormalEquations(a));
}
void BM_SolveNormalEquations_Fast(benchmark::State& s) {
  Threads(s);
  const Matrix a = RandomMatrix(2 * Order(s), Order(s) + 1, 6);
  for (auto _ : s) benchmark::DoNotOptimize(SolveNormalEquations(a));
}
void BM_Gels_OpenBLAS(benchmark::State& s) {
  Threads(s);
  const int n = Order(s), m = 2 * n;
  const Matrix a = RandomMatrix(m, n + 1, 6);
  const std::vector<double> coefficients = ColumnMajor(a, n);
  std::vector<double> rhs(static_cast<std::size_t>(m));
  for (int i = 0; i < m; ++i) rhs[static_cast<std::size_t>(i)] = a(i + 1, n + 1);
  const int one = 1;
  // An lwork of -1 makes the first dgels call a query: it solves nothing and returns the best
  // workspace length in size, as a double. The real calls in the loop then use that length.
  int lwork = -1, info = 0;
  double size = 0.0;
  // x holds all m = 2n right-hand values on entry; dgels leaves the solution in its first n
  // places. Both vectors keep their storage over the passes, so the loop only refills them.
  std::vector<double> w = coefficients, x = rhs;
  dgels_("N", &m, &n, &one, w.data(), &m, x.data(), &m, &size, &lwork, &info);
  lwork = static_cast<int>(size);
  std::vector<double> work(static_cast<std::size_t>(lwork));
  for (auto _ : s) {
    w = coefficients;
    x = rhs;
    dgels_("N", &m, &n, &one, w.data(), &m, x.data(), &m, work.data(), &lwork, &info);
    benchmark::DoNotOptimize(x.data());
  }
}

void BM_AdjointByCofactors_Plain(benchmark::State& s) {
  const Matrix a = RandomMatrix(Order(s), Order(s), 7);
  for (auto _ : s) benchmark::DoNotOptimize(reference::AdjointByCofactors(a));
}
void BM_AdjointByCofactors_Fast(benchmark::State& s) {
  Threads(s);
  const Matrix a = RandomMatrix(Order(s), Order(s), 7);
  for (auto _ : s) benchmark::DoNotOptimize(AdjointByCofactors(a));
}

// Plain loops: one thread by nature.
void PlainOrders(benchmark::internal::Benchmark* b) {
  // The plain benchmarks never read the second argument; the 1 only makes their names line up with
  // the one-thread rows of the fast ones.
  for (int n : {50, 100, 200, 300, 1000}) b->Args({n, 1});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
// Wall-clock time: with a team the calling thread's own time says little.
void FastOrders(benchmark::internal::Benchmark* b) {
  // Twelve runs for each benchmark: the six orders on one thread, then the same six on every core,
  // since Threads turns 0 into the core count.
  for (int t : {1, 0})
    for (int n : {50, 100, 200, 300, 500, 1000}) b->Args({n, t});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
// Much smaller orders than for the other routines, as an adjoint of order n has n^2 cofactors:
// 1600 at order 40 and 6400 at order 80.
void CofactorOrders(benchmark::internal::Benchmark* b) {
  for (int t : {1, 0})
    for (int n : {10, 20, 40, 80}) b->Args({n, t});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_Product_Plain)->Apply(PlainOrders);
BENCHMARK(BM_Product_Fast)->Apply(FastOrders);
// The pairs are order and kernel index. A longer list of kernel sets needs more pairs here, or the
// sets past index 4 are not measured.
BENCHMARK(BM_Product_Kernel)->Args({1000, 0})->Args({1000, 1})->Args({1000, 2})->Args({1000, 3})->Args({1000, 4})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Product_OpenBLAS)->Apply(FastOrders);
BENCHMARK(BM_Determinant_Plain)->Apply(PlainOrders);
BENCHMARK(BM_Determinant_Fast)->Apply(FastOrders);
BENCHMARK(BM_LUFactors_Plain)->Apply(PlainOrders);
BENCHMARK(BM_LUFactors_Fast)->Apply(FastOrders);
BENCHMARK(BM_Getrf_OpenBLAS)->Apply(FastOrders);
BENCHMARK(BM_Inverse_Plain)->Apply(PlainOrders);
BENCHMARK(BM_Inverse_Fast)->Apply(FastOrders);
BENCHMARK(BM_AdjointByInverse_Fast)->Apply(FastOrders);
BENCHMARK(BM_Inverse_OpenBLAS)->Apply(FastOrders);
BENCHMARK(BM_QRFactors_Plain)->Apply(PlainOrders);
BENCHMARK(BM_QRFactors_Fast)->Apply(FastOrders);
BENCHMARK(BM_NormalEquations_Plain)->Apply(PlainOrders);
BENCHMARK(BM_NormalEquations_Fast)->Apply(FastOrders);
BENCHMARK(BM_SolveAugmented_Plain)->Apply(PlainOrders);
BENCHMARK(BM_SolveAugmented_Fast)->Apply(FastOrders);
BENCHMARK(BM_Gesv_OpenBLAS)->Apply(FastOrders);
BENCHMARK(BM_SolveNormalEquations_Plain)->Apply(PlainOrders);
BENCHMARK(BM_SolveNormalEquations_Fast)->Apply(FastOrders);
BENCHMARK(BM_Gels_OpenBLAS)->Apply(FastOrders);
BENCHMARK(BM_AdjointByCofactors_Plain)->Args({10, 1})->Args({20, 1})->Args({40, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjointByCofactors_Fast)->Apply(CofactorOrders);

BENCHMARK_MAIN();
