#pragma once

#include <cstdint>
#include <string_view>

#include "numeric/Matrix.h"

namespace mxb {

struct DefinitenessResult {
  Matrix leadingMinor;    // n by 1: entry q is the determinant of the leading q by q block
  Matrix smallestPivot;   // n by 1: entry q is the smallest |diagonal entry| 1..q at order q
  double smallestOverall = 0.0;
  bool positive = false;
  bool negative = false;
  bool semi = false;
  bool indefinite = false;
  std::int32_t rowExchanges = 0;
  std::string_view text;  // one of the six classifications
};

// Classifies the square matrix a by the signs of its leading principal minors. The
// elimination adds one row per order: row q is reduced against the rows above it,
// each step letting only row q compete for the pivot (a strictly larger magnitude
// wins), and a zero pivot ends the reduction of that row for the order. The minor of
// order q is the signed product of the first q diagonal entries; the sign counts
// every exchange since order 1.
DefinitenessResult Definiteness(const Matrix& a);

}  // namespace mxb
