/*
 * Checks matrix access, size limits and storage, and the watch that reports floating-point faults.
 * The storage tests share a pool of freed large blocks that outlives single matrices, so their
 * fixture empties it before and after each test. They fill matrices, let them go out of scope, and
 * then look at the pool's counts and at the address the next matrix gets. With AddressSanitizer
 * they also ask which addresses are poisoned.
 */
#include "numeric/Matrix.h"

#include <gtest/gtest.h>

#include "numeric/FloatingPointFaults.h"

#include <algorithm>
#include <cfenv>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define MXB_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in an inner condition because a compiler without __has_feature could not
// parse the call, even behind a defined() check on the same line.
#define MXB_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(MXB_TEST_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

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

// Large matrices live in blocks that are kept for the next result of their size.
class LargeMatrixStorage : public ::testing::Test {
 protected:
  // Blocks kept by an earlier test would otherwise upset the counts and addresses compared here.
  void SetUp() override { ReleaseKeptEntries(); }
  void TearDown() override { ReleaseKeptEntries(); }

  // A nonzero fill makes stale entries visible if a reused block is not cleared. The cast widens
  // the count before it is multiplied.
  static Matrix Filled(std::int32_t rows, std::int32_t cols, double v) {
    Matrix m(rows, cols);
    std::fill(m.data(), m.data() + static_cast<std::ptrdiff_t>(rows) * cols, v);
    return m;
  }
};

TEST_F(LargeMatrixStorage, AReusedBlockStartsAtZeroAndCopiesAreWhole) {
  struct Case {
    std::int32_t rows, cols;      // the first matrix
    // 999 by 1001 is 999,999 entries, one fewer than 1000 by 1000, so the shapes differ but the
    // rounded block size does not.
    std::int32_t rows2, cols2;    // the next one, of the same rounded size
  };
  // On huge pages (8 MB), on small pages (720 KB), and below the size kept (80 KB).
  for (const Case c : {Case{1000, 1000, 999, 1001}, Case{300, 300, 299, 301}, Case{100, 100, 100, 100}}) {
    SCOPED_TRACE(std::to_string(c.rows) + " by " + std::to_string(c.cols));
    ReleaseKeptEntries();
    // Only the address is kept for comparison; it is not read through once the matrix is gone.
    const double* first = nullptr;
    {
      const Matrix m = Filled(c.rows, c.cols, 7.0);
      first = m.data();
      // Declared after m and therefore destroyed before it, so m's block is the one freed last,
      // which the next matrix should receive.
      const Matrix copy = m;
      EXPECT_NE(copy.data(), m.data());
      EXPECT_EQ(copy, m);
    }
    const KeptEntries kept = KeptEntryBlocks();
    if (c.rows == 100) {
      EXPECT_EQ(kept.blocks, 0u) << "small blocks go back to the heap";
    }
    const Matrix again(c.rows2, c.cols2);
    if (kept.blocks > 0) {
      EXPECT_EQ(again.data(), first) << "the block freed last is taken again";
      EXPECT_EQ(KeptEntryBlocks().blocks, kept.blocks - 1);
    }
    const std::int64_t entries = static_cast<std::int64_t>(c.rows2) * c.cols2;
    // An assertion, so that a block left uncleared stops at its first bad entry instead of
    // reporting up to a million.
    for (std::int64_t e = 0; e < entries; ++e) ASSERT_EQ(again.data()[e], 0.0) << "entry " << e;
  }
}

TEST_F(LargeMatrixStorage, WhatIsKeptStaysBounded) {
  {
    std::vector<Matrix> many;
    for (int i = 0; i < 12; ++i) many.push_back(Filled(1000, 1000, i));
    many.push_back(Filled(2048, 2100, 1.0));  // larger than any block kept
  }
  const KeptEntries kept = KeptEntryBlocks();
  EXPECT_LE(kept.bytes, kMostKeptEntryBytes);
  // Bounds the number of blocks as well as their bytes: at most four times as many as the largest
  // blocks that would fill the byte limit.
  EXPECT_LE(kept.blocks * kLargestKeptEntryBlock, kMostKeptEntryBytes * 4);
  // Blocks of other sizes are mapped anew, and small matrices use the heap.
  const Matrix other = Filled(1500, 1500, 2.0);
  const Matrix small = Filled(10, 10, 3.0);
  EXPECT_EQ(other(1500, 1500), 2.0);
  EXPECT_EQ(small(10, 10), 3.0);
  // Both matrices are still alive here, so making them may take from the pool but must not add to
  // it.
  EXPECT_LE(KeptEntryBlocks().bytes, kept.bytes);
}

// Under AddressSanitizer a kept block is out of bounds until it is handed out again,
// and a block handed out ends where the size asked for ends.
TEST_F(LargeMatrixStorage, TheSanitizerSeesKeptBlocks) {
#if defined(MXB_TEST_ADDRESS_SANITIZER)
  const std::int32_t n = 300;  // 720 000 bytes, kept in a block of 720 896
  const double* first = nullptr;
  {
    const Matrix m(n, n);
    first = m.data();
    EXPECT_FALSE(__asan_address_is_poisoned(first));
    EXPECT_FALSE(__asan_address_is_poisoned(first + n * n - 1));
    // Entry 90,000 is the first past the end; the 896 bytes from there to the end of the block
    // must stay poisoned.
    EXPECT_TRUE(__asan_address_is_poisoned(first + n * n)) << "past the entries";
  }
  ASSERT_EQ(KeptEntryBlocks().blocks, 1u);
  EXPECT_TRUE(__asan_address_is_poisoned(first));
  EXPECT_TRUE(__asan_address_is_poisoned(first + n * n - 1));
  // The volatile read keeps the compiler from dropping an access whose value is unused. The death
  // test runs it in a child process.
  EXPECT_DEATH(static_cast<void>(*static_cast<const volatile double*>(first)), "use-after-poison");
  const Matrix again(n - 1, n + 1);
  ASSERT_EQ(again.data(), first) << "the kept block is handed out again";
  EXPECT_FALSE(__asan_address_is_poisoned(first));
  EXPECT_FALSE(__asan_address_is_poisoned(first + (n - 1) * (n + 1) - 1));
  // 299 * 301 = 89,999 entries, so the boundary moves down by one: offset 89,999 was valid in the
  // first matrix and is out of bounds now.
  EXPECT_TRUE(__asan_address_is_poisoned(first + (n - 1) * (n + 1)));
#else
  GTEST_SKIP() << "built without AddressSanitizer";
#endif
}

TEST(Matrix, SizesOutsideTheLimitAreRefused) {
  EXPECT_TRUE(Matrix::CanHold(1, 1));
  EXPECT_TRUE(Matrix::CanHold(4096, 4096));
  EXPECT_FALSE(Matrix::CanHold(4097, 4096));
  EXPECT_FALSE(Matrix::CanHold(0, 3));
  EXPECT_FALSE(Matrix::CanHold(3, -1));
  // The true product is close to 2^62, but its low 32 bits are just 1, so a count cut to 32 bits
  // would pass as a tiny matrix.
  EXPECT_FALSE(Matrix::CanHold(2147483647, 2147483647));
  EXPECT_THROW(Matrix(0, 1), std::length_error);
}

TEST(FloatingPointWatch, SeesOverflowInvalidAndDivisionButNotUnderflow) {
  // Volatile operands force the arithmetic to happen at run time; a result folded by the compiler
  // would raise no flags.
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
    // Overflow also raises the inexact flag, so this equality shows that Faults leaves inexact
    // out.
    EXPECT_EQ(w.Faults(), FE_OVERFLOW);
  }
  {
    FloatingPointWatch w;
    volatile double r = zero / zero;
    (void)r;
    // Zero over zero counts as invalid, not as division by zero, which needs a nonzero numerator
    // as in the next block.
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
