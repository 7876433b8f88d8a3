#pragma once

#include <cstdint>

#include "core/Workbench.h"

namespace mxb::test {

// An eigen result of the given order with `found` eigenvalues, laid out as a run
// leaves it: every list and the vector matrix allocated, all entries 0, every
// vector converged (status 0).
inline EigenResult& EmptyEigenResult(Workbench& wb, std::int32_t order, std::int32_t found) {
  EigenResult& e = wb.eigen;
  e.order = order;
  e.foundCount = found;
  e.eigenvalues = Matrix(order, 1);
  e.positions = Matrix(order, 1);
  e.eigenvectors = Matrix(order, found);
  e.statuses = Matrix(found, 1);
  e.convergedCount = found;
  return e;
}

}  // namespace mxb::test
