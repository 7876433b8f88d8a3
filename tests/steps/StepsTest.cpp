/*
 * Checks the elimination tracks, in doubles and in rationals, against literal text and against the
 * routines whose work they retrace. A test hands a task and a matrix to MachineSteps or
 * ExactSteps, then reads the returned track: its steps, its verdict and its named results. Machine
 * results are compared bit by bit with the 64-bit routines, exact ones by plain equality with the
 * rational routines. The text and LaTeX renderers are then run on finished tracks. Matrix indices
 * start at 1, while the lists of steps and results start at 0. The tests share helpers but no
 * state.
 */
#include "steps/Steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "exact/ExactAlgebra.h"
#include "numeric/Determinant.h"
#include "numeric/Inverse.h"
#include "numeric/LUFactors.h"
#include "numeric/Systems.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

// Converts the stored doubles, not the decimals in the source: 0.5 becomes 1/2, but 1e-20 becomes
// the nearby binary fraction. A test that needs 1/10^20 itself must build the rational by hand.
RationalMatrix ExactOf(const Matrix& a) {
  RationalMatrix q(a.rows(), a.cols());
  for (std::int32_t i = 1; i <= a.rows(); ++i) {
    for (std::int32_t j = 1; j <= a.cols(); ++j) q(i, j) = ExactValue(a(i, j));
  }
  return q;
}

// The operations and the notes that name a pivot or an exact zero, one line each.
template <class M>
std::vector<std::string> Listed(const Track<M>& t) {
  std::vector<std::string> out;
  for (const Step& s : t.steps) {
    if (!s.operation.empty()) out.push_back(s.operation);
    // Skip and Stop steps are recognized by their kind because their reason stands in the note.
    // Notes of other kinds are left out, so a table row stays a short list of operations.
    if (s.kind == StepKind::Skip || s.kind == StepKind::Stop) out.push_back(s.note);
  }
  return out;
}

// Stricter than ==: memcmp tells 0 from -0 and accepts a NaN with the same bits. The sizes are
// compared first, so that memcmp reads the same number of doubles from both matrices.
bool SameBits(const Matrix& a, const Matrix& b) {
  return a.rows() == b.rows() && a.cols() == b.cols() &&
         std::memcmp(a.data(), b.data(), sizeof(double) * static_cast<std::size_t>(a.rows() * a.cols())) == 0;
}

Matrix Scalar(double x) {
  Matrix m(1, 1);
  m(1, 1) = x;
  return m;
}

// Looks a result up by name and gives null if there is none, which callers assert against before
// they dereference. The pointer points into the track, so the track must outlive it.
const Matrix* ResultNamed(const MachineTrack& t, const std::string& name) {
  for (const auto& [n, m] : t.results) {
    if (n == name) return &m;
  }
  return nullptr;
}

struct KnownCase {
  const char* name;
  StepsTask task;
  Matrix a;
  std::vector<std::string> machine;
  std::vector<std::string> exact;  // empty: as the machine's
  // Empty when the task runs to its end; a skipped zero column alone does not set it.
  const char* verdict;
};

TEST(StepsTest, KnownMatricesListTheirOperationsExactly) {
  // In the first case R3 moves up for its 2, and R2 becomes 0, -1.5, -3.5. The next multiplier is
  // 1 / -1.5, which is negative, so the operation is written as an addition of 0.666… times R2. In
  // the second case the skip moves on to R2 as well as to column 2: the 2 in R1 is no candidate, 4
  // is the pivot, and 1 / 4 gives 0.25. The singular inverse exchanges no rows: R2 is the pivot
  // row where it stands, which leaves R1 as 0, 0 for column 2.
  const std::vector<KnownCase> cases{
      {"textbook 3x3, one exchange", StepsTask::Determinant, Rows({{0, 1, 1}, {1, 2, 1}, {2, 7, 9}}),
       {"R1 ↔ R3", "R2 − 0.5·R1 → R2", "R3 − 0·R1 → R3", "R3 + 0.6666666666666666·R2 → R3"},
       {"R1 ↔ R3", "R2 − (1/2)·R1 → R2", "R3 − 0·R1 → R3", "R3 + (2/3)·R2 → R3"},
       ""},
      {"zero pivot column skipped", StepsTask::LUPivoting, Rows({{0, 2, 1}, {0, 4, 1}, {0, 1, 3}}),
       {"pivot is exactly 0: column 1 skipped", "R3 − 0.25·R2 → R3"},
       {"pivot is exactly 0: column 1 skipped", "R3 − (1/4)·R2 → R3"}, ""},
      {"zero pivot without pivoting", StepsTask::LUNoPivoting, Rows({{0, 1}, {1, 1}}),
       {"pivot is exactly 0 and R2 has a nonzero entry below it: can't factor without pivoting"}, {},
       "Can't factor without pivoting"},
      {"singular inverse", StepsTask::Inverse, Rows({{1, 2}, {2, 4}}),
       {"R1 − 0.5·R2 → R1", "(1/2)·R2 → R2",
        "pivot is exactly 0: no row that has not served as pivot row has a nonzero entry in column 2; the "
        "matrix is not invertible"},
       {"R1 − (1/2)·R2 → R1", "(1/2)·R2 → R2",
        "pivot is exactly 0: no row that has not served as pivot row has a nonzero entry in column 2; the "
        "matrix is not invertible"},
       "Not invertible"},
      {"singular system, dependent", StepsTask::System, Rows({{1, 2, 3}, {2, 4, 6}}),
       {"R1 ↔ R2", "R2 − 0.5·R1 → R2",
        "pivot of R2 is exactly 0: its equation reads 0 = 0, which holds whatever x2 is: the system is dependent"},
       {"R1 ↔ R2", "R2 − (1/2)·R1 → R2",
        "pivot of R2 is exactly 0: its equation reads 0 = 0, which holds whatever x2 is: the system is dependent"},
       "Dependent"},
      {"tiny pivot without pivoting", StepsTask::LUNoPivoting, Rows({{1e-20, 1}, {1, 1}}),
       {"R2 − 1e+20·R1 → R2"}, {}, ""},
      {"tiny pivot with pivoting", StepsTask::LUPivoting, Rows({{1e-20, 1}, {1, 1}}),
       {"R1 ↔ R2", "R2 − 1e-20·R1 → R2"}, {}, ""},
  };
  for (const KnownCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MachineTrack machine = MachineSteps(c.task, c.a);
    EXPECT_EQ(Listed(machine), c.machine);
    EXPECT_EQ(machine.verdict, c.verdict);
    // The tiny pivot is a dyadic fraction exactly: its exact multipliers are not short.
    if (std::string(c.name).find("tiny") != std::string::npos) continue;
    const ExactTrack exact = ExactSteps(c.task, ExactOf(c.a));
    // An empty exact list falls back on the machine's strings, which works where the text holds no
    // fraction, as in the failure without pivoting.
    EXPECT_EQ(Listed(exact), c.exact.empty() ? c.machine : c.exact);
    EXPECT_EQ(exact.verdict, c.verdict);
  }
}

TEST(StepsTest, PartialPivotingNamesTheCandidatesSizes) {
  // The size decides, not the sign: -4 beats 2. The pivot step names R2, where the pivot was
  // found, and the exchange follows as a step of its own.
  const MachineTrack t = MachineSteps(StepsTask::LUPivoting, Rows({{2, 1}, {-4, 3}}));
  ASSERT_GE(t.steps.size(), 2u);
  EXPECT_EQ(t.steps[1].kind, StepKind::Pivot);
  EXPECT_EQ(t.steps[1].note, "Pivot -4 in R2, column 1: sizes R1 2, R2 4; the largest wins, ties keep the upper row");
  EXPECT_EQ(t.steps[1].pivotRow, 2);
  EXPECT_EQ(t.steps[2].operation, "R1 ↔ R2");
  EXPECT_EQ(t.steps[2].note, "whole rows, multipliers included; the map now reads 2, 1");
  // The multiplier is the double the routine used, to its last digit.
  const MachineTrack third = MachineSteps(StepsTask::Determinant, Rows({{3, 1}, {1, 1}}));
  // Here 3 already stands in R1, so no exchange is listed and index 2 is the elimination.
  EXPECT_EQ(third.steps[2].operation, "R2 − 0.3333333333333333·R1 → R2");
  EXPECT_EQ(third.steps[2].note, "f = 1 / 3 = 0.3333333333333333");
}

TEST(StepsTest, TinyPivotGrowsTheEntriesOnlyWithoutPivoting) {
  const Matrix a = Rows({{1e-20, 1}, {1, 1}});
  // Without pivoting the multiplier is 1 / 1e-20 = 1e20, and 1 - 1e20 rounds to -1e20. With the
  // rows exchanged the multiplier is 1e-20, and 1 - 1e-20 rounds to 1, so nothing grows.
  EXPECT_EQ(LargestEntry(MachineSteps(StepsTask::LUNoPivoting, a)), 1e20);
  EXPECT_EQ(LargestEntry(MachineSteps(StepsTask::LUPivoting, a)), 1.0);
  // Exactly, u22 is 1 - 10^20; the machine rounded the 1 away.
  RationalMatrix q(2, 2);
  // Built by hand because ExactOf would give the binary neighbour of 1e-20, and u22 would then not
  // be exactly 1 - 10^20. The literal is an mpz since 10^20 does not fit in 64 bits.
  q(1, 1) = Rational(1, 100000000000000000000_mpz);
  q(1, 2) = 1;
  q(2, 1) = 1;
  q(2, 2) = 1;
  const ExactTrack exact = ExactSteps(StepsTask::LUNoPivoting, q);
  const MachineTrack machine = MachineSteps(StepsTask::LUNoPivoting, a);
  ASSERT_EQ(exact.steps.size(), machine.steps.size());
  // Index 1 is U, after L at index 0.
  EXPECT_EQ(exact.results[1].second(2, 2), Rational(1) - Rational(100000000000000000000_mpz));
  EXPECT_EQ(machine.results[1].second(2, 2), -1e20);
  // Dropping the 1 changes u22 by about one part in 10^20, so the entries themselves still agree
  // to more than 15 digits. The damage appears when L and U are multiplied: 1e20·1 - 1e20 gives 0
  // where A has 1.
  EXPECT_GT(FewestCorrectDigits(machine, exact, 2), 15.0);
}

// The machine track ends at the very bits each 64-bit routine publishes.
TEST(StepsTest, MachineTrackEndsAtThePublishedBits) {
  // The fixed seed makes a failure repeatable with the same library. The lambda below holds the
  // engine by reference, so successive matrices differ.
  std::mt19937 engine(27);
  std::uniform_real_distribution<double> entry(-10.0, 10.0);
  auto random = [&](std::int32_t m, std::int32_t n) {
    Matrix a(m, n);
    for (std::int32_t i = 1; i <= m; ++i) {
      for (std::int32_t j = 1; j <= n; ++j) a(i, j) = entry(engine);
    }
    return a;
  };
  for (std::int32_t n = 1; n <= kStepsLargestOrder; ++n) {
    SCOPED_TRACE("order " + std::to_string(n));
    const Matrix a = random(n, n);

    const DeterminantResult det = Determinant(a);
    const MachineTrack d = MachineSteps(StepsTask::Determinant, a);
    ASSERT_NE(ResultNamed(d, "Determinant"), nullptr);
    EXPECT_TRUE(SameBits(*ResultNamed(d, "Determinant"), Scalar(det.value)));
    // The last matrix of the track must be the result itself, not the triangle before it; for a
    // determinant that is a 1 by 1 matrix.
    EXPECT_TRUE(SameBits(d.after.back(), *ResultNamed(d, "Determinant")));

    const InverseResult inv = Inverse(a);
    const MachineTrack v = MachineSteps(StepsTask::Inverse, a);
    ASSERT_TRUE(inv.inverse.has_value());
    ASSERT_NE(ResultNamed(v, "Inverse"), nullptr);
    EXPECT_TRUE(SameBits(*ResultNamed(v, "Inverse"), *inv.inverse));
    EXPECT_TRUE(SameBits(v.after.back(), *inv.inverse));

    for (bool pivoting : {true, false}) {
      const LUFactorsResult lu = LUFactors(a, pivoting);
      const MachineTrack f = MachineSteps(pivoting ? StepsTask::LUPivoting : StepsTask::LUNoPivoting, a);
      // Relies on the random entries giving no pivot that is exactly 0, even without pivoting;
      // zero pivots have their own test below.
      ASSERT_TRUE(lu.factored);
      ASSERT_NE(ResultNamed(f, "L"), nullptr);
      EXPECT_TRUE(SameBits(*ResultNamed(f, "L"), lu.L));
      EXPECT_TRUE(SameBits(*ResultNamed(f, "U"), lu.U));
      EXPECT_TRUE(SameBits(*ResultNamed(f, "Map"), lu.map));
    }

    // One column more than rows: the last column is the right-hand side.
    const Matrix s = random(n, n + 1);
    const SystemSolution x = SolveAugmented(s);
    const MachineTrack y = MachineSteps(StepsTask::System, s);
    ASSERT_NE(ResultNamed(y, "Solution"), nullptr);
    EXPECT_TRUE(SameBits(*ResultNamed(y, "Solution"), x.x));
    EXPECT_TRUE(SameBits(y.after.back(), x.x));
  }
}

// Whole numbers and zero columns take the exact-zero branches; the tracks still end
// at the published bits, failures included.
TEST(StepsTest, ZeroPivotsEndAtThePublishedBitsToo) {
  // The first matrix skips column 2 after its exchange. The first three fail without pivoting; the
  // third does so at its second pivot, where R2 has become 0, 0, 0 and R3 still holds -1. The 1 by
  // 1 zero has nothing below its pivot.
  const std::vector<Matrix> cases{
      Rows({{0, 0, 1}, {0, 0, 2}, {1, 3, 5}}),
      Rows({{0, 1}, {1, 1}}),
      Rows({{1, 2, 3}, {2, 4, 6}, {1, 1, 1}}),
      Rows({{0}}),
  };
  for (const Matrix& a : cases) {
    for (bool pivoting : {true, false}) {
      const LUFactorsResult lu = LUFactors(a, pivoting);
      const MachineTrack f = MachineSteps(pivoting ? StepsTask::LUPivoting : StepsTask::LUNoPivoting, a);
      // U must be there even when the factorization stops early, and it must match what LUFactors
      // leaves in that case.
      ASSERT_NE(ResultNamed(f, "U"), nullptr);
      EXPECT_TRUE(SameBits(*ResultNamed(f, "U"), lu.U));
      EXPECT_EQ(f.verdict.empty(), lu.factored);
    }
    const DeterminantResult det = Determinant(a);
    // The temporary track lives until the whole expression is done, so the pointer into it is
    // still valid while SameBits reads.
    EXPECT_TRUE(SameBits(*ResultNamed(MachineSteps(StepsTask::Determinant, a), "Determinant"), Scalar(det.value)));
    // A singular matrix leaves the list of results empty. Only the second matrix here is
    // invertible, so both outcomes are met.
    EXPECT_EQ(MachineSteps(StepsTask::Inverse, a).results.empty(), !Inverse(a).inverse.has_value());
  }
  // After the exchange R2 becomes 0, 0, 3 - 0.5·7 = -0.5, an equation that no x satisfies. A
  // Solution is still listed and must match the routine's bits.
  const Matrix s = Rows({{1, 2, 3}, {2, 4, 7}});
  const SystemSolution x = SolveAugmented(s);
  const MachineTrack y = MachineSteps(StepsTask::System, s);
  EXPECT_EQ(y.verdict, "Inconsistent");
  EXPECT_EQ(x.verdict, SystemVerdict::Inconsistent);
  EXPECT_TRUE(SameBits(*ResultNamed(y, "Solution"), x.x));
}

TEST(StepsTest, ExactTracksEndAtTheExactRoutinesResults) {
  const RationalMatrix a = ExactOf(Rows({{2, 1, 1, 0}, {4, 3, 3, 1}, {8, 7, 9, 5}, {6, 7, 9, 8}}));
  // Column 2 is twice column 1, so the echelon form has to pass over it and take its second pivot
  // in column 3.
  const ExactTrack e = ExactSteps(StepsTask::RowEchelon, ExactOf(Rows({{1, 2, 1}, {2, 4, 0}, {3, 6, 1}})));
  EXPECT_EQ(e.results.back().second, ExactRowEchelon(ExactOf(Rows({{1, 2, 1}, {2, 4, 0}, {3, 6, 1}}))).R);
  EXPECT_EQ(ExactSteps(StepsTask::Determinant, a).results.back().second(1, 1), ExactDeterminant(a));
  EXPECT_EQ(ExactSteps(StepsTask::Inverse, a).results.back().second, *ExactInverse(a));
  const ExactLU lu = ExactLUFactors(a, true);
  const ExactTrack f = ExactSteps(StepsTask::LUPivoting, a);
  EXPECT_EQ(f.results[0].second, lu.L);
  EXPECT_EQ(f.results[1].second, lu.U);
  // Row echelon form has an exact track only; asking the machine for one gives no steps.
  EXPECT_TRUE(MachineSteps(StepsTask::RowEchelon, Rows({{1}})).steps.empty());
}

TEST(StepsTest, LatexOfATwoByTwo) {
  // The last pivot is 2 - 0.333…·4 = 0.666…, and the one exchange turns the sign: -(3 · 0.666…) =
  // -2. The choice of a pivot draws no arrow of its own; it shows as the box in the next matrix.
  const MachineTrack t = MachineSteps(StepsTask::Determinant, Rows({{1, 2}, {3, 4}}));
  EXPECT_EQ(TrackLatex(t),
            "\\begin{bmatrix}\n1 & 2 \\\\\n3 & 4\n\\end{bmatrix}\n"
            "\\xrightarrow{R_{1} \\leftrightarrow R_{2}}\n"
            "\\begin{bmatrix}\n\\boxed{3} & 4 \\\\\n1 & 2\n\\end{bmatrix}\n"
            "\\xrightarrow{R_{2} - 0.3333333333333333R_{1} \\to R_{2}}\n"
            "\\begin{bmatrix}\n\\boxed{3} & 4 \\\\\n0 & 0.6666666666666667\n\\end{bmatrix}\n"
            "\\qquad \\text{Determinant} = \\begin{bmatrix}\n-2\n\\end{bmatrix}\n");
  // The inverse is formed in place: scaling R1 by 1/2 leaves 1/2, not 1, in the pivot's position,
  // since that position now belongs to the inverse.
  const ExactTrack q = ExactSteps(StepsTask::Inverse, ExactOf(Rows({{2, 0}, {0, 4}})));
  EXPECT_EQ(TrackLatex(q),
            "\\begin{bmatrix}\n2 & 0 \\\\\n0 & 4\n\\end{bmatrix}\n"
            "\\xrightarrow{R_{2} - 0R_{1} \\to R_{2}}\n"
            "\\begin{bmatrix}\n\\boxed{2} & 0 \\\\\n0 & 4\n\\end{bmatrix}\n"
            "\\xrightarrow{\\frac{1}{2}R_{1} \\to R_{1}}\n"
            "\\begin{bmatrix}\n\\boxed{\\frac{1}{2}} & 0 \\\\\n0 & 4\n\\end{bmatrix}\n"
            "\\xrightarrow{R_{1} - 0R_{2} \\to R_{1}}\n"
            "\\begin{bmatrix}\n\\frac{1}{2} & 0 \\\\\n0 & \\boxed{4}\n\\end{bmatrix}\n"
            "\\xrightarrow{\\frac{1}{4}R_{2} \\to R_{2}}\n"
            "\\begin{bmatrix}\n\\frac{1}{2} & 0 \\\\\n0 & \\boxed{\\frac{1}{4}}\n\\end{bmatrix}\n"
            "\\qquad \\text{Inverse} = \\begin{bmatrix}\n\\frac{1}{2} & 0 \\\\\n0 & \\frac{1}{4}\n\\end{bmatrix}\n");
}

TEST(StepsTest, EveryKthStepAndTheLimit) {
  // The diagonal wins each time: 4 is the largest in column 1, then 5 - 0.25 = 4.75 beats 1 - 0.5
  // = 0.5.
  const Matrix a = Rows({{4, 1, 2}, {1, 5, 1}, {2, 1, 6}});
  const MachineTrack t = MachineSteps(StepsTask::Determinant, a);
  // Three eliminations and no exchange: each shown matrix marks its pivot once.
  auto marked = [&](std::size_t every) {
    // In this text a '[' stands only at a marked pivot, so counting them counts the elimination
    // matrices shown.
    const std::string text = TrackText(t, every);
    return std::count(text.begin(), text.end(), '[');
  };
  EXPECT_EQ(marked(1), 3);
  EXPECT_EQ(marked(2), 2);  // the second, and the last
  EXPECT_EQ(marked(5), 1);  // the last only
  // The limit counts all steps, not just eliminations. A track that was cut has no results, so a
  // partial elimination can't pass for an answer.
  const MachineTrack cut = MachineSteps(StepsTask::Determinant, a, 3);
  EXPECT_EQ(cut.steps.size(), 3u);
  EXPECT_TRUE(cut.truncated);
  EXPECT_TRUE(cut.results.empty());
  EXPECT_NE(TrackText(cut).find("(only the first 3 steps)"), std::string::npos);
}

}  // namespace
}  // namespace mxb
