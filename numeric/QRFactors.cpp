#include "numeric/QRFactors.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <vector>

#include "numeric/EntryStorage.h"
#include "numeric/OrderedProduct.h"
#include "numeric/Progress.h"
#include "numeric/RowOperations.h"

namespace mxb {

namespace {

// Columns per block: their coefficients against all earlier columns come from one
// ordered product, their updates by those columns from another.
constexpr std::int32_t kBlock = 64;

// The orthogonalisation, column after column: column j of V starts as column j of A
// and takes, for k = 1, 2, ..., j-1 in turn, v(j) = v(j) - (s2 / s1) * v(k) unless
// s2 = 0, where s1 is the squared length of v(k) and s2 the sum down the rows of
// v(i, k) * a(i, j). A column's squared length never changes once the column is
// done, so it is summed once; s2 does not depend on the column being updated, so a
// block of columns takes its coefficients against all earlier blocks at once.
class GramSchmidt {
 public:
  GramSchmidt(const Matrix& a, QRFactorsResult& r)
      : r_(r), m_(a.rows()), n_(a.cols()), v_(m_, n_),
        at_(static_cast<std::size_t>(m_) * static_cast<std::size_t>(n_)),
        squares_(static_cast<std::size_t>(n_), 0.0),
        dots_(static_cast<std::size_t>(std::min(kBlock, n_)) * static_cast<std::size_t>(n_)),
        coefficients_(static_cast<std::size_t>(kBlock) * static_cast<std::size_t>(n_)),
        block_(static_cast<std::size_t>(std::min(kBlock, n_)) * static_cast<std::size_t>(m_)) {
    for (std::int32_t i = 0; i < m_; ++i)
      for (std::int32_t j = 0; j < n_; ++j)
        at_[static_cast<std::size_t>(j) * m_ + i] = a.data()[static_cast<std::ptrdiff_t>(i) * n_ + j];
  }

  void Run() {
    for (std::int32_t j0 = 0; j0 < n_; j0 += kBlock) {
      const std::int32_t j1 = std::min(n_, j0 + kBlock);
      // A block computes its coefficients ahead; should one of its columns stop the
      // factorization, the columns after it must not have raised a fault, so the
      // block is done again up to that column with the flags as they were before.
      std::fexcept_t before;
      std::fegetexceptflag(&before, FE_ALL_EXCEPT);
      const std::int32_t failed = Block(j0, j1);
      if (failed < 0) continue;
      std::fesetexceptflag(&before, FE_ALL_EXCEPT);
      Block(j0, failed + 1);
      r_.failedColumn = failed + 1;
      return;
    }
    r_.factored = true;
  }

 private:
  double* Vrow(std::int32_t i) { return v_.data() + static_cast<std::ptrdiff_t>(i) * n_; }
  double& D(std::int32_t jj, std::int32_t k) {
    return dots_[static_cast<std::size_t>(jj) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(k)];
  }
  double& C(std::int32_t k, std::int32_t jj) {
    return coefficients_[static_cast<std::size_t>(k) * kBlock + static_cast<std::size_t>(jj)];
  }
  double* Vb(std::int32_t jj) { return block_.data() + static_cast<std::ptrdiff_t>(jj) * m_; }
  double a(std::int32_t i, std::int32_t j) const {
    return at_[static_cast<std::size_t>(j) * static_cast<std::size_t>(m_) + static_cast<std::size_t>(i)];
  }

  // Columns [j0, j1); returns the column whose orthogonal part came out 0, or -1.
  std::int32_t Block(std::int32_t j0, std::int32_t j1) {
    const std::int32_t width = j1 - j0;
    // s2 of every column of the block against every earlier block, summed in i.
    if (j0 > 0) {
      for (std::int32_t jj = 0; jj < width; ++jj) std::fill_n(&D(jj, 0), j0, 0.0);
      OrderedUpdate(Accumulate::Add, {width, j0, m_}, at_.data() + static_cast<std::ptrdiff_t>(j0) * m_, m_,
                    v_.data(), n_, dots_.data(), n_);
    }
    for (std::int32_t i = 0; i < m_; ++i)
      for (std::int32_t jj = 0; jj < width; ++jj) Vrow(i)[j0 + jj] = a(i, j0 + jj);
    if (j0 > 0) Earlier(j0, width);
    // The block's columns, each contiguous, for the work within the block.
    for (std::int32_t i = 0; i < m_; ++i)
      for (std::int32_t jj = 0; jj < width; ++jj) Vb(jj)[i] = Vrow(i)[j0 + jj];

    for (std::int32_t j = j0; j < j1; ++j) {
      const std::int32_t jj = j - j0;
      double* vj = Vb(jj);
      // s2 against the block's own earlier columns, now final.
      if (j > j0) {
        std::fill_n(&D(jj, j0), j - j0, 0.0);
        for (std::int32_t i = 0; i < m_; ++i) AddMultiple(&D(jj, j0), Vrow(i) + j0, a(i, j), j - j0);
        for (std::int32_t k = j0; k < j; ++k) {
          const double s2 = D(jj, k);
          if (s2 == 0.0) continue;
          const double c = s2 / squares_[static_cast<std::size_t>(k)];
          SubtractMultiple(vj, Vb(k - j0), c, m_);
        }
        for (std::int32_t i = 0; i < m_; ++i) Vrow(i)[j] = vj[i];
      }
      for (std::int32_t k = 0; k < j; ++k)
        r_.R(k + 1, j + 1) = D(jj, k) / std::sqrt(squares_[static_cast<std::size_t>(k)]);

      double s1 = 0.0;
      for (std::int32_t i = 0; i < m_; ++i) s1 = s1 + vj[i] * vj[i];
      if (s1 == 0.0) return j;
      squares_[static_cast<std::size_t>(j)] = s1;
      const double norm = std::sqrt(s1);
      for (std::int32_t i = 0; i < m_; ++i) r_.Q(i + 1, j + 1) = vj[i] / norm;
      r_.R(j + 1, j + 1) = norm;
      ReportProgress(j + 1, n_);
    }
    return -1;
  }

  // The block's columns take the updates of every earlier column, in column order.
  void Earlier(std::int32_t j0, std::int32_t width) {
    // C(k, jj) = s2 / s1; a column with some s2 = 0 passes over that k, which the
    // kernel cannot, so such a column goes on its own.
    std::vector<char> whole(static_cast<std::size_t>(width), 1);
    for (std::int32_t k = 0; k < j0; ++k) {
      const double s1 = squares_[static_cast<std::size_t>(k)];
      for (std::int32_t jj = 0; jj < width; ++jj) {
        const double s2 = D(jj, k);
        if (s2 == 0.0) whole[static_cast<std::size_t>(jj)] = 0;
        C(k, jj) = s2 == 0.0 ? 0.0 : s2 / s1;
      }
    }
    std::int32_t jj = 0;
    while (jj < width) {
      if (whole[static_cast<std::size_t>(jj)] == 0) {
        const std::int32_t j = j0 + jj;
        for (std::int32_t k = 0; k < j0; ++k) {
          if (D(jj, k) == 0.0) continue;
          const double c = C(k, jj);
          for (std::int32_t i = 0; i < m_; ++i) Vrow(i)[j] = Vrow(i)[j] - c * Vrow(i)[k];
        }
        ++jj;
        continue;
      }
      std::int32_t end = jj;
      while (end < width && whole[static_cast<std::size_t>(end)] != 0) ++end;
      OrderedUpdate(Accumulate::Subtract, {m_, end - jj, j0}, v_.data(), n_, coefficients_.data() + jj, kBlock,
                    v_.data() + j0 + jj, n_);
      jj = end;
    }
  }

  QRFactorsResult& r_;
  std::int32_t m_;
  std::int32_t n_;
  Matrix v_;
  EntryVector at_;
  std::vector<double> squares_;
  std::vector<double> dots_;
  std::vector<double> coefficients_;
  std::vector<double> block_;
};

}  // namespace

QRFactorsResult QRFactors(const Matrix& a) {
  QRFactorsResult r;
  r.Q = Matrix(a.rows(), a.cols());
  r.R = Matrix(a.cols(), a.cols());
  GramSchmidt(a, r).Run();
  return r;
}

}  // namespace mxb
