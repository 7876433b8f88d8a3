#pragma once

#include <cstdint>

#include "numeric/Matrix.h"
#include "numeric/Random.h"

namespace mxb {

enum class SpecialKind { Zeroes = 0, Ones = 1, Identity = 2, Random = 3 };

struct SpecialMatrixSettings {
  SpecialKind kind = SpecialKind::Zeroes;
  std::int32_t rows = 2;  // both usable sizes (Matrix::CanHold)
  std::int32_t cols = 2;
  bool symmetric = false;  // random entries: the lower triangle mirrors the upper
  bool integers = false;   // random entries rounded to whole numbers, halves to even
  double low = -10.0;      // random entries lie in [low, high) before rounding
  double high = 10.0;
};

// The range high - low of the random entries, and the random entry r * range + low
// for one draw r of the generator, rounded when the settings ask for whole numbers.
double RandomRange(const SpecialMatrixSettings& s);
double RandomEntry(const SpecialMatrixSettings& s, double range, float r);

// A new rows by cols matrix of the settings' kind. The identity has ones on its
// first min(rows, cols) diagonal entries. Random entries take one draw each, row by
// row; a symmetric one draws the diagonal and the upper triangle row by row and
// mirrors each draw at once (within the matrix, should its counts differ).
Matrix SpecialMatrix(const SpecialMatrixSettings& s, UniformRandom& random);

}  // namespace mxb
