#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mxb {

// Exact numbers: arbitrary-precision rationals from GMP, always in lowest terms.
using Rational = mpq_class;

// A dense matrix of rationals, row by row, with 1-based access m(i, j) like Matrix.
class RationalMatrix {
 public:
  RationalMatrix() = default;
  // Every entry starts at 0.
  RationalMatrix(std::int32_t rows, std::int32_t cols);
  static RationalMatrix Identity(std::int32_t n);

  std::int32_t rows() const { return rows_; }
  std::int32_t cols() const { return cols_; }
  bool empty() const { return rows_ == 0 || cols_ == 0; }

  Rational& operator()(std::int32_t i, std::int32_t j) { return entries_[Index(i, j)]; }
  const Rational& operator()(std::int32_t i, std::int32_t j) const { return entries_[Index(i, j)]; }

  bool operator==(const RationalMatrix& other) const;

 private:
  std::size_t Index(std::int32_t i, std::int32_t j) const {
    return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(cols_) +
           static_cast<std::size_t>(j - 1);
  }

  std::int32_t rows_ = 0;
  std::int32_t cols_ = 0;
  std::vector<Rational> entries_;
};

// --- Exact values of texts and doubles ---

// The exact decimal a cell text spells, read by the grids' rules for a leading number:
// blanks, tabs and line feeds skipped; an optional sign, digits with at most one
// period and an optional exponent (E, e, D or d); &H and &O integers; a text without a
// number is 0 (".1" is 1/10, "1E-3" is 1/1000). Nothing when the exponent lies beyond
// 100000 in magnitude, far outside the doubles, whose exact value would be huge.
std::optional<Rational> DecimalValue(std::string_view text);

// A number as typed into the exact view's own boxes: a decimal ("-2.5", "1E-3") or a
// fraction of two decimals ("1/3", "-7/2.5"), blanks around it allowed, nothing else
// after it. Nothing for anything else, and for a zero denominator.
std::optional<Rational> ParseExactNumber(std::string_view text);

// The exact value of a finite double (every double is a dyadic rational).
Rational ExactValue(double x);

// The double nearest to q, ties to the even one; beyond the range an infinity.
double NearestDouble(const Rational& q);

// How far the double x lies from the exact value q, in units of the last place of
// the double nearest q (the spacing of doubles there; subnormal spacing below the
// normal range). 0 exactly when x is q.
double UlpDistance(double x, const Rational& q);

// --- Texts ---

// Lowest terms: "3/2", "-1/50", "7", "0".
std::string FractionText(const Rational& q);
// "\frac{3}{2}", "-\frac{1}{50}", "7".
std::string FractionLatex(const Rational& q);
// A whole matrix: rows on lines, entries separated by tabs; or a LaTeX bmatrix.
std::string MatrixText(const RationalMatrix& m);
std::string MatrixLatex(const RationalMatrix& m);

// Decimal digits of the larger of numerator and denominator.
std::size_t DigitCount(const Rational& q);
// The most digits of any entry's numerator or denominator; 0 for an empty matrix.
std::size_t LargestDigits(const RationalMatrix& m);

// Reads the exact view's own matrix box: rows on lines (or separated by ';'),
// entries by blanks, tabs or commas, each as ParseExactNumber reads it. Every row
// must have the same count. On a fault, `error` says which entry or row.
std::optional<RationalMatrix> ParseExactMatrix(std::string_view text, std::string& error);

}  // namespace mxb
