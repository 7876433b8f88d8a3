/*
 * Builds a matrix of the kind the settings name, passing each draw of the generator through
 * RandomEntry for the random kind.
 */
#include "numeric/CreatedMatrix.h"

#include <algorithm>
#include <cmath>

namespace mxb {

double RandomRange(const SpecialMatrixSettings& s) { return s.high - s.low; }

double RandomEntry(const SpecialMatrixSettings& s, double range, float r) {
  // With low = -10, high = 10 and r = 0.625, v is 2.5, which becomes 2 when integers is set.
  const double v = static_cast<double>(r) * range + s.low;
  // The default rounding mode rounds halves to even.
  return s.integers ? std::nearbyint(v) : v;
}

Matrix SpecialMatrix(const SpecialMatrixSettings& s, UniformRandom& random) {
  Matrix m(s.rows, s.cols);
  switch (s.kind) {
    // The new matrix already holds zeros, which Identity relies on too.
    case SpecialKind::Zeroes:
      break;
    case SpecialKind::Ones:
      for (std::int32_t i = 1; i <= s.rows; ++i) {
        for (std::int32_t j = 1; j <= s.cols; ++j) m(i, j) = 1.0;
      }
      break;
    case SpecialKind::Identity:
      for (std::int32_t i = 1; i <= std::min(s.rows, s.cols); ++i) m(i, i) = 1.0;
      break;
    case SpecialKind::Random: {
      const double range = RandomRange(s);
      if (!s.symmetric) {
        for (std::int32_t i = 1; i <= s.rows; ++i) {
          for (std::int32_t j = 1; j <= s.cols; ++j) m(i, j) = RandomEntry(s, range, random.Next());
        }
      } else {
        for (std::int32_t i = 1; i <= s.rows; ++i) {
          for (std::int32_t j = i; j <= s.cols; ++j) {
            m(i, j) = RandomEntry(s, range, random.Next());
            // In a 2 by 3 matrix the draw for (1, 3) has no mirror, because there is no row 3.
            if (j <= s.rows) m(j, i) = m(i, j);
          }
        }
      }
      break;
    }
  }
  return m;
}

}  // namespace mxb
