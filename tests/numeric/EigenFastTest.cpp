#include "numeric/Eigen.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "numeric/EigenKernels.h"
#include "reference/EigenReference.h"
#include "numeric/OrderedProduct.h"
#include "numeric/Progress.h"
#include "numeric/kernels/Kernels.h"

// The fast eigen routines against the straightforward ones they replace: the same
// bits everywhere (memcmp, so signed zeros and NaN payloads count), the same counts
// and the same floating-point faults, whatever the number of threads and whichever
// vector loops the processor gets.
namespace mxb {
namespace {

constexpr double kBound = 0.0005;
constexpr std::int32_t kLimit = 100;
constexpr double kShiftCriterion = 0.1;
constexpr double kAdditionalShift = 0.001;
constexpr int kFaults = FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO;

enum class Kind { Random, Symmetric, Integer, Diagonal, BadlyScaled, Overflowing, HugeColumns };

const char* NameOf(Kind kind) {
  switch (kind) {
    case Kind::Random:
      return "Random";
    case Kind::Symmetric:
      return "Symmetric";
    case Kind::Integer:
      return "Integer";
    case Kind::Diagonal:
      return "Diagonal";
    case Kind::BadlyScaled:
      return "BadlyScaled";
    case Kind::Overflowing:
      return "Overflowing";
    case Kind::HugeColumns:
      return "HugeColumns";
  }
  return "";
}

Matrix Make(Kind kind, std::int32_t n) {
  std::mt19937_64 random(1000u + static_cast<unsigned>(n) * 7u + static_cast<unsigned>(kind));
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::uniform_int_distribution<int> digit(-9, 9);
  std::uniform_int_distribution<int> exponent(-40, 40);
  Matrix a(n, n);
  switch (kind) {
    case Kind::Random:
      for (std::int32_t i = 1; i <= n; ++i) {
        for (std::int32_t j = 1; j <= n; ++j) a(i, j) = value(random);
      }
      break;
    case Kind::Symmetric:
      for (std::int32_t i = 1; i <= n; ++i) {
        for (std::int32_t j = i; j <= n; ++j) a(j, i) = a(i, j) = value(random);
      }
      break;
    case Kind::Integer:
      // Symmetric small integers, with zero rows and columns here and there: exact
      // zeros, columns that need no reflection and early deflations.
      for (std::int32_t i = 1; i <= n; ++i) {
        for (std::int32_t j = i; j <= n; ++j) {
          a(j, i) = a(i, j) = (i % 5 == 0 || j % 7 == 0) ? 0.0 : digit(random);
        }
      }
      break;
    case Kind::Diagonal:
      // Negative zeros off the diagonal test the signed zeros of every sum.
      for (std::int32_t i = 1; i <= n; ++i) {
        for (std::int32_t j = 1; j <= n; ++j) a(i, j) = i == j ? digit(random) : -0.0;
      }
      break;
    case Kind::BadlyScaled: {
      // D A D^-1 with D = diag(2^e): the same spectrum behind entries of very
      // different sizes.
      std::vector<int> e(static_cast<std::size_t>(n) + 1);
      for (auto& x : e) x = exponent(random);
      for (std::int32_t i = 1; i <= n; ++i) {
        for (std::int32_t j = 1; j <= n; ++j) {
          a(i, j) = std::ldexp(value(random),
                               e[static_cast<std::size_t>(i)] - e[static_cast<std::size_t>(j)]);
        }
      }
      break;
    }
    case Kind::Overflowing:
      // Squares beyond the double range: infinities and undefined results, and the
      // faults they raise, must come out as the plain loops make them.
      for (std::int32_t i = 1; i <= n; ++i) {
        for (std::int32_t j = 1; j <= n; ++j) a(i, j) = value(random) * 1e160;
      }
      break;
    case Kind::HugeColumns:
      // Upper Hessenberg already, so W starts finite, with a column of tiny entries
      // and a last column of huge ones. Partway through the first cycle, after the
      // columns before them went the fast way, the factor of the tiny column in the
      // last one overflows: the rest must still come out as the plain loops make it.
      for (std::int32_t i = 1; i <= n; ++i) {
        for (std::int32_t j = std::max(i - 1, 1); j <= n; ++j) {
          const double x = value(random);
          a(i, j) = j == n ? x * 1e300 : j == n - 30 ? x * 1e-10 : x;
        }
      }
      break;
  }
  return a;
}

bool SameBits(const Matrix& x, const Matrix& y) {
  if (x.rows() != y.rows() || x.cols() != y.cols()) return false;
  const std::size_t bytes =
      sizeof(double) * static_cast<std::size_t>(x.rows()) * static_cast<std::size_t>(x.cols());
  // An empty matrix has no storage at all, and memcmp may not be handed a null pointer.
  return bytes == 0 || std::memcmp(x.data(), y.data(), bytes) == 0;
}

// Where the first differing entry is, for the failure message.
std::string FirstDifference(const Matrix& x, const Matrix& y) {
  if (x.rows() != y.rows() || x.cols() != y.cols()) return "different shapes";
  for (std::int32_t i = 1; i <= x.rows(); ++i) {
    for (std::int32_t j = 1; j <= x.cols(); ++j) {
      const double u = x(i, j);
      const double v = y(i, j);
      if (std::memcmp(&u, &v, sizeof(double)) != 0) {
        return "(" + std::to_string(i) + "," + std::to_string(j) + "): " + std::to_string(u) +
               " vs " + std::to_string(v);
      }
    }
  }
  return "none";
}

#define EXPECT_SAME_BITS(x, y) EXPECT_TRUE(SameBits(x, y)) << FirstDifference(x, y)

// What a whole run makes, and the faults it raised.
struct Outcome {
  Matrix reduced;
  EigenvalueSearch values;
  EigenvectorSearch vectors;
  int faults = 0;
};

std::vector<std::uint32_t> Seeds(std::int32_t count) {
  std::vector<std::uint32_t> seeds;
  for (std::int32_t k = 0; k < count; ++k) seeds.push_back(5000u + static_cast<std::uint32_t>(k));
  return seeds;
}

template <class Reduce, class Find, class Refine>
Outcome RunWith(const Matrix& a, Reduce reduce, Find find, Refine refine) {
  Outcome run;
  std::feclearexcept(FE_ALL_EXCEPT);
  run.reduced = reduce(a);
  run.values = find(a, kBound, kLimit, kShiftCriterion);
  if (run.values.foundCount > 0) {
    const std::vector<std::uint32_t> seeds = Seeds(run.values.foundCount);
    run.vectors = refine(a, run.values, kBound, kLimit, kAdditionalShift, seeds);
  }
  run.faults = std::fetestexcept(kFaults);
  return run;
}

Outcome Reference(const Matrix& a) {
  return RunWith(a, reference::ReduceToHessenberg, reference::FindEigenvalues,
                 reference::InverseIteration);
}

Outcome Fast(const Matrix& a) {
  return RunWith(a, ReduceToHessenberg, FindEigenvalues, InverseIteration);
}

void ExpectSameRun(const Outcome& fast, const Outcome& ref) {
  EXPECT_SAME_BITS(fast.reduced, ref.reduced);
  EXPECT_EQ(fast.values.order, ref.values.order);
  EXPECT_EQ(fast.values.foundCount, ref.values.foundCount);
  EXPECT_EQ(fast.values.cycles, ref.values.cycles);
  EXPECT_SAME_BITS(fast.values.eigenvalues, ref.values.eigenvalues);
  EXPECT_SAME_BITS(fast.values.positions, ref.values.positions);
  EXPECT_SAME_BITS(fast.vectors.vectors, ref.vectors.vectors);
  EXPECT_SAME_BITS(fast.vectors.statuses, ref.vectors.statuses);
  EXPECT_EQ(fast.vectors.convergedCount, ref.vectors.convergedCount);
  EXPECT_EQ(fast.vectors.solves, ref.vectors.solves);
  EXPECT_EQ(fast.faults, ref.faults);
}

// Restores the thread count and the vector loops a case changed.
class Settings {
 public:
  Settings() {
    eigenkernels::AdaptTeamsToLoad(false);
    eigenkernels::TeamsForAnySize(true);
  }
  ~Settings() {
    eigenkernels::TeamsForAnySize(false);
    SetThreadLimit(0);
    kernels::ForceKernelSet(std::nullopt);
    eigenkernels::AdaptTeamsToLoad(true);
  }
};

struct Case {
  Kind kind;
  std::int32_t order;
};

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return std::string(NameOf(info.param.kind)) + std::to_string(info.param.order);
}

class FastEigen : public testing::TestWithParam<Case> {};

// Every thread count and both vector loops against one reference run.
TEST_P(FastEigen, GivesTheBitsOfThePlainLoops) {
  const Case c = GetParam();
  const Matrix a = Make(c.kind, c.order);
  const Outcome ref = Reference(a);
  const Settings restore;
  const int all = Cores();
  std::string ran;  // the kernel sets this machine ran
  for (const int threads : {1, 2, all}) {
    for (const kernels::KernelSet set : kernels::AvailableKernelSets()) {
      // The other kernel sets once, on all threads: the order of operations is the
      // same code either way.
      if (set != kernels::BestKernelSet() && threads != all) continue;
      SCOPED_TRACE(std::to_string(threads) + " threads, " + kernels::KernelSetName(set) + " kernels");
      SetThreadLimit(threads);
      kernels::ForceKernelSet(set);
      ExpectSameRun(Fast(a), ref);
      if (ran.find(kernels::KernelSetName(set)) == std::string::npos)
        ran += std::string(ran.empty() ? "" : ", ") + kernels::KernelSetName(set);
    }
  }
  std::printf("[ kernels  ] eigen: %s\n", ran.c_str());
  RecordProperty("kernel_sets", ran);
}

// Orders 1 to 3 have no or one reflection; 7 to 9 and 31 to 33 straddle the
// product's tiles (4 and 8 columns, 4 rows) and row blocks (32); 100 is past the size
// where teams start; 257 and 258 bring the reduction's first blocks to 256 and 257
// rows, around the depth of one block of the product.
const Case kCases[] = {
    {Kind::Random, 1},        {Kind::Random, 2},        {Kind::Random, 3},
    {Kind::Symmetric, 2},     {Kind::Symmetric, 3},     {Kind::Integer, 3},
    {Kind::Random, 7},        {Kind::Symmetric, 7},     {Kind::Integer, 7},
    {Kind::Diagonal, 7},      {Kind::BadlyScaled, 7},   {Kind::Overflowing, 7},
    {Kind::Random, 8},        {Kind::Symmetric, 9},     {Kind::Integer, 9},
    {Kind::Random, 31},       {Kind::Symmetric, 32},    {Kind::BadlyScaled, 33},
    {Kind::Integer, 33},      {Kind::Diagonal, 32},     {Kind::Random, 100},
    {Kind::Symmetric, 100},   {Kind::Integer, 100},     {Kind::Diagonal, 100},
    {Kind::BadlyScaled, 100}, {Kind::Overflowing, 100}, {Kind::HugeColumns, 100},
    {Kind::Random, 257},
    {Kind::Symmetric, 258},
};

INSTANTIATE_TEST_SUITE_P(Matrices, FastEigen, testing::ValuesIn(kCases), CaseName);

// The product that carries the reduction, on shapes the reduction never makes (it
// only multiplies square blocks): every tile edge, every column remainder, more than
// one block deep, with operands that hold signed zeros, infinities and NaNs.
TEST(OrderedProduct, EveryEntryIsTheSumFromTheLeft) {
  const Settings restore;
  std::mt19937_64 random(77);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  const std::int32_t shapes[][3] = {{1, 1, 1},     {5, 3, 2},    {4, 8, 1},   {9, 13, 7},
                                    {33, 12, 300}, {2, 37, 513}, {64, 9, 257}};
  for (const auto& shape : shapes) {
    const std::int32_t m = shape[0];
    const std::int32_t n = shape[1];
    const std::int32_t k = shape[2];
    SCOPED_TRACE(std::to_string(m) + " x " + std::to_string(n) + " x " + std::to_string(k));
    std::vector<double> a(static_cast<std::size_t>(m) * k);
    std::vector<double> b(static_cast<std::size_t>(k) * n);
    for (auto& x : a) x = value(random);
    for (auto& x : b) x = value(random) < -0.5 ? -0.0 : value(random);
    // The one NaN is the processor's own (infinity minus infinity), the NaN the
    // products make as well: which operand an addition of two NaNs passes on is the
    // compiler's choice in the plain loop too.
    const double infinity = INFINITY;
    a[a.size() / 2] = infinity;
    b[b.size() / 3] = infinity - a[a.size() / 2];
    b[0] = -0.0;
    std::vector<double> expected(static_cast<std::size_t>(m) * n);
    for (std::int32_t i = 0; i < m; ++i) {
      for (std::int32_t j = 0; j < n; ++j) {
        double sum = 0.0;
        for (std::int32_t l = 0; l < k; ++l) {
          sum =
              sum + a[static_cast<std::size_t>(i) * k + l] * b[static_cast<std::size_t>(l) * n + j];
        }
        expected[static_cast<std::size_t>(i) * n + j] = sum;
      }
    }
    for (const kernels::KernelSet set : kernels::AvailableKernelSets()) {
      for (const int threads : {1, 3}) {
        kernels::ForceKernelSet(set);
        std::vector<double> c(expected.size(), 123.0);
        OrderedProduct({m, n, k}, a.data(), k, b.data(), n, c.data(), n, threads);
        EXPECT_EQ(std::memcmp(c.data(), expected.data(), sizeof(double) * c.size()), 0)
            << kernels::KernelSetName(set) << ", " << threads
            << " threads";
      }
    }
  }
}

// Records every report and the thread it came from; says stop at report `stopAt`.
struct RecordingSink : ProgressSink {
  explicit RecordingSink(int stop) : stopAt(stop) {}
  bool Advance(double fraction) override {
    fractions.push_back(fraction);
    if (std::this_thread::get_id() != caller) foreignThread = true;
    return static_cast<int>(fractions.size()) < stopAt;
  }
  int stopAt;
  std::thread::id caller = std::this_thread::get_id();
  std::vector<double> fractions;
  bool foreignThread = false;
};

// The bar moves with the work done: the reduction's first columns, which hold most
// of its work, move it most, and a run that settles every eigenvalue well before the
// cycle limit ends its cycles near the top, not near the cycles' share of the limit.
TEST(FastEigenProgress, TheBarMovesWithTheWorkDone) {
  const Settings restore;
  const std::int32_t n = 60;
  const Matrix a = Make(Kind::Symmetric, n);
  RecordingSink sink(1 << 30);
  EigenvalueSearch found;
  {
    const ProgressScope scope(&sink);
    found = FindEigenvalues(a, kBound, 10000, kShiftCriterion);
  }
  ASSERT_EQ(found.foundCount, n);
  ASSERT_GT(sink.fractions.size(), static_cast<std::size_t>(n));
  EXPECT_TRUE(std::is_sorted(sink.fractions.begin(), sink.fractions.end()));
  // After a tenth of the reduction's columns, more than a tenth of its share.
  const double reductionShare = sink.fractions[static_cast<std::size_t>(n - 3)];
  EXPECT_GT(sink.fractions[static_cast<std::size_t>(n / 10)], 0.2 * reductionShare);
  // The cycles used far fewer than 10000, yet the last report is near the end.
  EXPECT_GT(sink.fractions.back(), reductionShare + 0.8 * (1.0 - reductionShare));
}

// Reports come from the calling thread only, in order, and a Cancel anywhere (in
// the reduction, in the cycles, between batches of eigenvalues refined by a team)
// comes out of the routine as TaskCancelled.
TEST(FastEigenProgress, ReportsFromTheCallerAndStopsWhenCancelled) {
  const Settings restore;
  SetThreadLimit(0);
  const Matrix a = Make(Kind::Symmetric, 120);
  const EigenvalueSearch found = FindEigenvalues(a, kBound, kLimit, kShiftCriterion);
  ASSERT_GE(found.foundCount, 2);
  const std::vector<std::uint32_t> seeds = Seeds(found.foundCount);

  RecordingSink all(1 << 30);
  {
    const ProgressScope scope(&all);
    FindEigenvalues(a, kBound, kLimit, kShiftCriterion);
    InverseIteration(a, found, kBound, kLimit, kAdditionalShift, seeds);
  }
  EXPECT_FALSE(all.foreignThread);
  ASSERT_GT(all.fractions.size(), 120u);

  for (const int stop : {1, 60, 150}) {
    SCOPED_TRACE(stop);
    RecordingSink sink(stop);
    const ProgressScope scope(&sink);
    EXPECT_THROW(FindEigenvalues(a, kBound, kLimit, kShiftCriterion), TaskCancelled);
    EXPECT_EQ(static_cast<int>(sink.fractions.size()), stop);
  }
  // Two threads: batches of two eigenvalues, and the second batch is not started.
  ASSERT_GE(found.foundCount, 3);
  SetThreadLimit(2);
  RecordingSink refining(2);
  const ProgressScope scope(&refining);
  EXPECT_THROW(InverseIteration(a, found, kBound, kLimit, kAdditionalShift, seeds), TaskCancelled);
  EXPECT_FALSE(refining.foreignThread);
}

}  // namespace
}  // namespace mxb
