/*
 * Checks how matrices are classified from their leading minors, using cases small enough to work
 * out by hand. The table compares the minors and smallest pivots order by order, then the overall
 * pivot, the exchange count and the text, so a wrong verdict can be traced to the order where it
 * began. Symmetry is tested on its own, without a tolerance.
 */
#include "numeric/Definiteness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numeric/Basic.h"
#include "support/Matrices.h"

namespace mxb {
namespace {

using test::Rows;

// Reads column 1 only, with Matrix indices starting at 1, so that a result list can be compared
// with a braced vector.
std::vector<double> Entries(const Matrix& list) {
  std::vector<double> v;
  for (std::int32_t i = 1; i <= list.rows(); ++i) v.push_back(list(i, 1));
  return v;
}

TEST(Definiteness, ClassifiesByTheLeadingMinors) {
  struct Case {
    const char* name;
    Matrix a;
    std::vector<double> minors;
    // Entry k is the smallest absolute pivot met in eliminating the leading block of order k. For
    // {{1, 2}, {2, 1}} order 2 swaps the rows, so the pivots are 2 and 2 - 0.5 * 1 = 1.5, and the
    // entry is 1.5.
    std::vector<double> pivots;
    double smallest;
    std::int32_t exchanges;
    std::string text;
  };
  const Case cases[] = {
      {"identity", Rows({{1, 0}, {0, 1}}), {1, 1}, {1, 1}, 1, 0, "Positive definite"},
      {"minus identity", Rows({{-1, 0}, {0, -1}}), {-1, 1}, {1, 1}, 1, 0, "Negative definite"},
      {"exchange in order two", Rows({{1, 2}, {2, 1}}), {1, -3}, {1, 1.5}, 1, 1, "Indefinite"},
      {"positive semidefinite", Rows({{1, 0}, {0, 0}}), {1, 0}, {1, 0}, 0, 0,
       "Positive Semidefinite"},
      {"negative semidefinite", Rows({{-1, 0}, {0, 0}}), {-1, 0}, {1, 0}, 0, 0,
       "Negative Semidefinite"},
      {"zero matrix", Rows({{0, 0}, {0, 0}}), {0, 0}, {0, 0}, 0, 0, "Semidefinite"},
      // The leading minors alone decide, so a zero first entry reads as semidefinite.
      {"zero corner", Rows({{0, 0}, {0, 1}}), {0, 0}, {0, 0}, 0, 0, "Semidefinite"},
      {"zero first minor then negative", Rows({{0, 1}, {1, 0}}), {0, -1}, {0, 1}, 0, 1,
       "Indefinite"},
      {"five", Rows({{5}}), {5}, {5}, 5, 0, "Positive definite"},
      {"minus three", Rows({{-3}}), {-3}, {3}, 3, 0, "Negative definite"},
      {"zero", Rows({{0}}), {0}, {0}, 0, 0, "Semidefinite"},
      {"order three", Rows({{4, 2, 0}, {2, 2, 1}, {0, 1, 2}}), {4, 4, 4}, {4, 1, 1}, 1, 0,
       "Positive definite"},
      {"exchange in order three", Rows({{1, 0, 2}, {0, 1, 0}, {2, 0, 1}}), {1, 1, -3},
       {1, 1, 1}, 1, 1, "Indefinite"},
      // Odd minors of both signs with positive even ones.
      {"odd minors disagree", Rows({{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}), {1, 1, -1}, {1, 1, 1}, 1,
       0, "Indefinite"},
      {"negative definite of order three", Rows({{-2, 0, 0}, {0, -1, 0}, {0, 0, -4}}),
       {-2, 2, -8}, {2, 1, 1}, 1, 0, "Negative definite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DefinitenessResult r = Definiteness(c.a);
    // Exact comparison works because the cases hold small whole numbers whose elimination factors,
    // such as 0.5, are exact in binary.
    EXPECT_EQ(Entries(r.leadingMinor), c.minors);
    EXPECT_EQ(Entries(r.smallestPivot), c.pivots);
    EXPECT_EQ(r.smallestOverall, c.smallest);
    EXPECT_EQ(r.rowExchanges, c.exchanges);
    EXPECT_EQ(r.text, c.text);
  }
}

TEST(Definiteness, ExchangesCountFromTheFirstOrder) {
  // Order 2 exchanges rows 1 and 2; that exchange still signs the minor of order 3.
  const Matrix a = Rows({{0, 1, 0}, {1, 0, 0}, {0, 0, 5}});
  const DefinitenessResult r = Definiteness(a);
  // The pivots of order 3 have the sizes 1, 1 and 5, and the single exchange turns their product 5
  // into -5.
  EXPECT_EQ(Entries(r.leadingMinor), (std::vector<double>{0, -1, -5}));
  EXPECT_EQ(r.rowExchanges, 1);
  EXPECT_EQ(r.text, "Indefinite");
}

TEST(Definiteness, SymmetryIsExact) {
  EXPECT_TRUE(IsSymmetric(Rows({{1, 2}, {2, 1}})));
  EXPECT_TRUE(IsSymmetric(Rows({{7}})));
  EXPECT_FALSE(IsSymmetric(Rows({{1, 2}, {3, 4}})));
  // In double arithmetic 0.1 + 0.2 differs from 0.3 in the last bit, which is enough to fail.
  EXPECT_FALSE(IsSymmetric(Rows({{1, 0.1 + 0.2}, {0.3, 1}})));
}

}  // namespace
}  // namespace mxb
