#include "numeric/Matrix.h"

#include <gtest/gtest.h>

#include "numeric/FloatingPointFaults.h"

#include <cfenv>

namespace mxb {
namespace {

TEST(Matrix, StartsAtZeroWithOneBasedAccess) {
  Matrix m(2, 3);
  EXPECT_EQ(m.rows(), 2);
  EXPECT_EQ(m.cols(), 3);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(m(i, j), 0.0);
  m(2, 3) = 7;
  m(1, 1) = 1;
  EXPECT_EQ(m.data()[5], 7);
  EXPECT_EQ(m.data()[0], 1);
  Matrix copy = m;
  copy(1, 1) = 5;
  EXPECT_EQ(m(1, 1), 1) << "copies never share storage";
}

TEST(Matrix, SizesOutsideTheLimitAreRefused) {
  EXPECT_TRUE(Matrix::CanHold(1, 1));
  EXPECT_TRUE(Matrix::CanHold(4096, 4096));
  EXPECT_FALSE(Matrix::CanHold(4097, 4096));
  EXPECT_FALSE(Matrix::CanHold(0, 3));
  EXPECT_FALSE(Matrix::CanHold(3, -1));
  EXPECT_FALSE(Matrix::CanHold(2147483647, 2147483647));
  EXPECT_THROW(Matrix(0, 1), std::length_error);
}

TEST(FloatingPointWatch, SeesOverflowInvalidAndDivisionButNotUnderflow) {
  volatile double big = 1e300, zero = 0.0, tiny = 1e-300;
  {
    FloatingPointWatch w;
    volatile double r = tiny * tiny;
    (void)r;
    EXPECT_EQ(w.Faults(), 0);
  }
  {
    FloatingPointWatch w;
    volatile double r = big * big;
    (void)r;
    EXPECT_EQ(w.Faults(), FE_OVERFLOW);
  }
  {
    FloatingPointWatch w;
    volatile double r = zero / zero;
    (void)r;
    EXPECT_EQ(w.Faults(), FE_INVALID);
  }
  {
    FloatingPointWatch w;
    volatile double r = big / zero;
    (void)r;
    EXPECT_EQ(w.Faults(), FE_DIVBYZERO);
  }
  EXPECT_EQ(DescribeFaults(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO),
            "overflow, an invalid operation and division by zero");
}

}  // namespace
}  // namespace mxb
