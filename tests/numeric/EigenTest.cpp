#include "numeric/Eigen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "numeric/Random.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

// The parameters a run takes from the fields' default texts.
constexpr double kBound = 0.0005;  // ".001" halved
constexpr std::int32_t kLimit = 100;
constexpr double kShiftCriterion = 0.1;
constexpr double kAdditionalShift = 0.001;

// (position, eigenvalue) in the order taken.
using Taken = std::vector<std::pair<double, double>>;

Taken TakenOf(const EigenvalueSearch& r) {
  Taken t;
  for (std::int32_t k = 1; k <= r.foundCount; ++k) {
    t.emplace_back(r.positions(k, 1), r.eigenvalues(k, 1));
  }
  return t;
}

Matrix Diagonal(std::initializer_list<double> d) {
  Matrix a(static_cast<std::int32_t>(d.size()), static_cast<std::int32_t>(d.size()));
  std::int32_t i = 1;
  for (double v : d) {
    a(i, i) = v;
    ++i;
  }
  return a;
}

std::vector<std::uint32_t> Seeds(std::int32_t count, std::uint32_t first = 7) {
  std::vector<std::uint32_t> s;
  for (std::int32_t k = 0; k < count; ++k) s.push_back(first + static_cast<std::uint32_t>(k));
  return s;
}

// The start vector InverseIteration draws from seed.
std::vector<double> StartVector(std::uint32_t seed, std::int32_t n) {
  UniformRandom random(seed);
  std::vector<double> x;
  for (std::int32_t i = 0; i < n; ++i) x.push_back(0.5 - static_cast<double>(random.Next()));
  return x;
}

TEST(HessenbergReduction, ZeroesBelowTheSubdiagonalAndKeepsTheSpectrum) {
  // The first step maps column 1 below the diagonal onto minus its length, 3 here:
  // the reflection vector gets the length added whatever the entry's sign, so a
  // negative entry comes out negative too.
  const Matrix cases[] = {
      Rows({{4, 1, -2, 2}, {1, 2, 0, 1}, {-2, 0, 3, -2}, {2, 1, -2, -1}}),
      Rows({{4, -1, -2, 2}, {-1, 2, 0, 1}, {-2, 0, 3, -2}, {2, 1, -2, -1}}),
  };
  for (const Matrix& a : cases) {
    SCOPED_TRACE(a(2, 1));
    const Matrix h = ReduceToHessenberg(a);
    for (std::int32_t i = 3; i <= 4; ++i) {
      for (std::int32_t j = 1; j <= i - 2; ++j) EXPECT_EQ(h(i, j), 0.0) << i << "," << j;
    }
    EXPECT_NEAR(h(2, 1), -3.0, 1e-15);
    double traceA = 0.0;
    double traceH = 0.0;
    double frobeniusA = 0.0;
    double frobeniusH = 0.0;
    for (std::int32_t i = 1; i <= 4; ++i) {
      traceA += a(i, i);
      traceH += h(i, i);
      for (std::int32_t j = 1; j <= 4; ++j) {
        frobeniusA += a(i, j) * a(i, j);
        frobeniusH += h(i, j) * h(i, j);
      }
    }
    EXPECT_NEAR(traceH, traceA, 1e-12);
    EXPECT_NEAR(frobeniusH, frobeniusA, 1e-12);
  }
}

TEST(HessenbergReduction, ColumnsWithNothingBelowTheSubdiagonalAreLeftAlone) {
  // Already Hessenberg, with a negative subdiagonal entry that a reflection would
  // flip: every bit stays.
  const Matrix a = Rows({{1, 2, 3}, {-4, 5, 6}, {0, 7, 8}});
  EXPECT_EQ(ReduceToHessenberg(a), a);
  const Matrix small = Rows({{1, 2}, {3, 4}});
  EXPECT_EQ(ReduceToHessenberg(small), small);
}

struct TakeCase {
  const char* name;
  Matrix a;
  double bound;
  std::int32_t limit;
  Taken taken;
  std::int32_t cycles;
};

TEST(EigenvalueSearch, TakesEigenvaluesWhereTheyDecouple) {
  const TakeCase cases[] = {
      // No cycle changes a diagonal: the bottom takes every entry upwards and the
      // finishing step the first, all after one cycle, zero included.
      {"diagonal",
       Diagonal({3, -1, 0, 2.5}),
       kBound,
       kLimit,
       {{4, 2.5}, {3, 0}, {2, -1}, {1, 3}},
       1},
      {"diagonal with error bound 0",
       Diagonal({3, -1, 2.5}),
       0.0,
       kLimit,
       {{3, 2.5}, {2, -1}, {1, 3}},
       1},
      {"order 1", Rows({{7}}), kBound, kLimit, {{1, 7}}, 1},
      {"order 1, negative", Rows({{-0.25}}), 0.0, kLimit, {{1, -0.25}}, 1},
      {"order 1, zero", Rows({{0}}), kBound, kLimit, {{1, 0}}, 1},
      {"order 1, negative bound", Rows({{7}}), -1.0, kLimit, {}, 1},
      // The rotation reproduces itself every cycle: nothing is found.
      {"rotation", Rows({{0, -1}, {1, 0}}), kBound, kLimit, {}, kLimit},
      {"rotation, limit 0", Rows({{0, -1}, {1, 0}}), kBound, 0, {}, 1},
      {"rotation, limit -5", Rows({{0, -1}, {1, 0}}), kBound, -5, {}, 1},
      {"rotation, limit 1", Rows({{0, -1}, {1, 0}}), kBound, 1, {}, 1},
      {"rotation, limit 2", Rows({{0, -1}, {1, 0}}), kBound, 2, {}, 2},
      // A rotation below and above an isolated entry: the interior test takes it
      // and the rows below it move up.
      {"interior",
       Rows(
           {{0, -1, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 5, 0, 0}, {0, 0, 0, 0, -1}, {0, 0, 0, 1, 0}}),
       kBound,
       3,
       {{3, 5}},
       3},
      {"top", Rows({{7, 0, 0}, {0, 0, -1}, {0, 1, 0}}), kBound, 3, {{1, 7}}, 3},
      // Below the rotation: taken at the bottom, then the rotation stays.
      {"bottom, then stuck", Rows({{0, -1, 0}, {1, 0, 0}, {0, 0, -2}}), kBound, 4, {{3, -2}}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EigenvalueSearch r = FindEigenvalues(c.a, c.bound, c.limit, kShiftCriterion);
    EXPECT_EQ(r.order, c.a.rows());
    EXPECT_EQ(TakenOf(r), c.taken);
    EXPECT_EQ(r.cycles, c.cycles);
    EXPECT_EQ(r.eigenvalues.rows(), c.a.rows());
    EXPECT_EQ(r.positions.rows(), c.a.rows());
  }
}

TEST(EigenvalueSearch, AnErrorBoundOfZeroWantsExactZeros) {
  // The coupling shrinks every cycle but never to exactly 0 within two cycles.
  const Matrix a = Rows({{1, 1e-30}, {1e-30, 2}});
  EXPECT_EQ(FindEigenvalues(a, 0.0, 2, -1.0).foundCount, 0);
  const EigenvalueSearch loose = FindEigenvalues(a, 1e-20, 2, -1.0);
  ASSERT_EQ(loose.foundCount, 2);
  EXPECT_EQ(loose.cycles, 1);
}

TEST(EigenvalueSearch, FindsTheEigenvaluesOfSymmetricMatricesWithinTheBound) {
  const double r2 = std::sqrt(2.0);
  const double r3 = std::sqrt(3.0);
  struct Case {
    const char* name;
    Matrix a;
    std::vector<double> eigenvalues;
  };
  const Case cases[] = {
      {"tridiagonal 3", Rows({{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}), {2 - r2, 2, 2 + r2}},
      {"2 by 2", Rows({{2, 1}, {1, 2}}), {1, 3}},
      // 1 and the tridiagonal's eigenvalues 2 - 2 cos(k pi / 6) of order 5.
      {"tridiagonal 5",
       Rows({{2, -1, 0, 0, 0},
             {-1, 2, -1, 0, 0},
             {0, -1, 2, -1, 0},
             {0, 0, -1, 2, -1},
             {0, 0, 0, -1, 2}}),
       {2 - r3, 1, 2, 3, 2 + r3}},
      {"dense with a negative eigenvalue", Rows({{1, 2, 0}, {2, 1, 0}, {0, 0, 4}}), {-1, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EigenvalueSearch r = FindEigenvalues(c.a, kBound, kLimit, kShiftCriterion);
    ASSERT_EQ(r.foundCount, c.a.rows());
    std::vector<double> found;
    std::vector<double> positions;
    for (std::int32_t k = 1; k <= r.foundCount; ++k) {
      found.push_back(r.eigenvalues(k, 1));
      positions.push_back(r.positions(k, 1));
    }
    std::sort(found.begin(), found.end());
    for (std::size_t k = 0; k < found.size(); ++k) EXPECT_NEAR(found[k], c.eigenvalues[k], kBound);
    std::sort(positions.begin(), positions.end());
    for (std::size_t k = 0; k < positions.size(); ++k) {
      EXPECT_EQ(positions[k], static_cast<double>(k + 1)) << "positions are distinct";
    }
  }
}

TEST(EigenvalueSearch, ShiftsAddUpInTheSlotsStillWaiting) {
  // With no shift allowed and with the default criterion the same eigenvalues come
  // out: the shifts collected by the waiting slots are given back when taken.
  const Matrix a = Rows({{4, 1, 0, 0}, {1, 3, 1, 0}, {0, 1, 2, 1}, {0, 0, 1, 1}});
  const EigenvalueSearch shifted = FindEigenvalues(a, kBound, kLimit, kShiftCriterion);
  const EigenvalueSearch plain = FindEigenvalues(a, kBound, 1000, -1.0);
  ASSERT_EQ(shifted.foundCount, 4);
  ASSERT_EQ(plain.foundCount, 4);
  std::vector<double> s;
  std::vector<double> p;
  for (std::int32_t k = 1; k <= 4; ++k) {
    s.push_back(shifted.eigenvalues(k, 1));
    p.push_back(plain.eigenvalues(k, 1));
  }
  std::sort(s.begin(), s.end());
  std::sort(p.begin(), p.end());
  for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(s[k], p[k], 2 * kBound);
  EXPECT_LT(shifted.cycles, plain.cycles) << "the shift speeds the search up";
}

TEST(EigenvalueSearch, TheShiftIsTheEntryOfTheLaterOfEqualChanges) {
  // Two blocks a I + b J reproduce themselves every cycle, so every change is 0 and
  // nothing settles. The first shift must take W(4, 4) = 3, the last of the equal
  // changes, not W(1, 1) = 1; after it W(4, 4) is 0 and every later shift is 0.
  const Matrix a = Rows({{1, -1, 0, 0}, {1, 1, 0, 0}, {0, 0, 3, -1}, {0, 0, 1, 3}});
  const EigenvalueSearch r = FindEigenvalues(a, kBound, 5, kShiftCriterion);
  EXPECT_EQ(r.foundCount, 0);
  for (std::int32_t s = 1; s <= 4; ++s) EXPECT_EQ(r.eigenvalues(s, 1), 3.0) << "slot " << s;

  // Beyond the shift criterion nothing is shifted.
  const EigenvalueSearch unshifted = FindEigenvalues(a, kBound, 5, -1.0);
  for (std::int32_t s = 1; s <= 4; ++s) EXPECT_EQ(unshifted.eigenvalues(s, 1), 0.0);
}

EigenvalueSearch Found(std::int32_t order, Taken taken) {
  EigenvalueSearch f;
  f.order = order;
  f.foundCount = static_cast<std::int32_t>(taken.size());
  f.eigenvalues = Matrix(order, 1);
  f.positions = Matrix(order, 1);
  std::int32_t k = 1;
  for (auto [position, value] : taken) {
    f.positions(k, 1) = position;
    f.eigenvalues(k, 1) = value;
    ++k;
  }
  return f;
}

TEST(InverseIteration, DiagonalVectorsAreUnitVectorsSignedByTheirStart) {
  const Matrix a = Diagonal({1, 2, 3});
  const EigenvalueSearch found = FindEigenvalues(a, kBound, kLimit, kShiftCriterion);
  const std::vector<std::uint32_t> seeds = Seeds(3);
  const EigenvectorSearch r = InverseIteration(a, found, kBound, kLimit, kAdditionalShift, seeds);
  ASSERT_EQ(r.vectors.rows(), 3);
  ASSERT_EQ(r.vectors.cols(), 3);
  EXPECT_EQ(r.convergedCount, 3);
  for (std::int32_t k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(r.statuses(k, 1), 0.0);
    const auto p = static_cast<std::int32_t>(found.positions(k, 1));
    const double sign =
        StartVector(seeds[static_cast<std::size_t>(k - 1)], 3)[static_cast<std::size_t>(p - 1)] > 0
            ? 1
            : -1;
    for (std::int32_t i = 1; i <= 3; ++i) {
      EXPECT_NEAR(r.vectors(i, k), i == p ? sign : 0.0, 1e-6);
    }
  }
}

TEST(InverseIteration, NoAdditionalShiftMakesEveryDiagonalCaseSingular) {
  const Matrix a = Diagonal({1, 2, 3});
  const EigenvalueSearch found = FindEigenvalues(a, kBound, kLimit, kShiftCriterion);
  const std::vector<std::uint32_t> seeds = Seeds(3, 100);
  const EigenvectorSearch r = InverseIteration(a, found, kBound, kLimit, 0.0, seeds);
  EXPECT_EQ(r.convergedCount, 0);
  for (std::int32_t k = 1; k <= 3; ++k) {
    EXPECT_EQ(r.statuses(k, 1), -1.0);
    EXPECT_EQ(r.solves[static_cast<std::size_t>(k - 1)], 0);
    const std::vector<double> start = StartVector(seeds[static_cast<std::size_t>(k - 1)], 3);
    for (std::int32_t i = 1; i <= 3; ++i) {
      EXPECT_EQ(r.vectors(i, k), start[static_cast<std::size_t>(i - 1)])
          << "the start vector stays";
    }
  }
}

TEST(InverseIteration, ACycleLimitOfOneMakesOneSolve) {
  const Matrix a = Diagonal({1, 2, 3});
  const EigenvalueSearch found = FindEigenvalues(a, kBound, kLimit, kShiftCriterion);
  for (std::int32_t limit : {1, 0, -3}) {
    SCOPED_TRACE(limit);
    const EigenvectorSearch r =
        InverseIteration(a, found, kBound, limit, kAdditionalShift, Seeds(3));
    EXPECT_EQ(r.convergedCount, 0) << "one step from a random start has not settled";
    for (std::int32_t k = 1; k <= 3; ++k) {
      EXPECT_EQ(r.statuses(k, 1), 1.0);
      EXPECT_EQ(r.solves[static_cast<std::size_t>(k - 1)], 1);
      double length = 0.0;
      for (std::int32_t i = 1; i <= 3; ++i) length += r.vectors(i, k) * r.vectors(i, k);
      EXPECT_NEAR(length, 1.0, 1e-15) << "the last iterate is kept, normalised";
    }
  }
}

TEST(InverseIteration, AVectorWhoseSignFlipsEverySolveStillConverges) {
  // An eigenvalue found a little above A(1, 1) puts the shift above it, so the
  // iteration's dominant factor is negative and the vector flips every solve.
  const Matrix a = Diagonal({1, 2});
  const EigenvalueSearch found = Found(2, {{1, 1.0001}});
  const EigenvectorSearch r =
      InverseIteration(a, found, kBound, kLimit, kAdditionalShift, Seeds(1));
  EXPECT_EQ(r.statuses(1, 1), 0.0);
  EXPECT_GT(r.solves[0], 1);
  EXPECT_NEAR(std::fabs(r.vectors(1, 1)), 1.0, 1e-6);
}

TEST(InverseIteration, SymmetricVectorsSatisfyTheEigenEquation) {
  const Matrix a = Rows({{2, -1, 0, 0}, {-1, 2, -1, 0}, {0, -1, 2, -1}, {0, 0, -1, 2}});
  const EigenvalueSearch found = FindEigenvalues(a, kBound, kLimit, kShiftCriterion);
  ASSERT_EQ(found.foundCount, 4);
  const EigenvectorSearch r =
      InverseIteration(a, found, kBound, kLimit, kAdditionalShift, Seeds(4));
  EXPECT_EQ(r.convergedCount, 4);
  for (std::int32_t k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    double length = 0.0;
    for (std::int32_t i = 1; i <= 4; ++i) {
      double av = 0.0;
      for (std::int32_t j = 1; j <= 4; ++j) av += a(i, j) * r.vectors(j, k);
      EXPECT_NEAR(av, found.eigenvalues(k, 1) * r.vectors(i, k), 1e-2);
      length += r.vectors(i, k) * r.vectors(i, k);
    }
    EXPECT_NEAR(length, 1.0, 1e-14);
  }
}

TEST(InverseIteration, OneSingularCaseLeavesTheOthersAlone) {
  // 2 is an exact eigenvalue of A; with no additional shift A - 2I is singular,
  // while 0.5 lies between the eigenvalues 0 and 2.
  const Matrix a = Rows({{1, 1}, {1, 1}});
  const EigenvalueSearch found = Found(2, {{1, 0.5}, {2, 2}});
  const EigenvectorSearch r = InverseIteration(a, found, kBound, kLimit, 0.0, Seeds(2));
  EXPECT_EQ(r.statuses(2, 1), -1.0);
  EXPECT_NE(r.statuses(1, 1), -1.0);
}

}  // namespace
}  // namespace mxb
