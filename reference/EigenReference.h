#pragma once

#include <cstdint>
#include <span>

#include "numeric/Eigen.h"

// The eigen routines written a second time, straight from the method and on their
// own (reference/EigenReference.cpp shares no code with numeric/Eigen), as the measure
// of the fast ones: the same results, bit for bit, is what the fast routines promise.
namespace mxb::reference {

Matrix ReduceToHessenberg(const Matrix& a);
EigenvalueSearch FindEigenvalues(const Matrix& a, double errorBound, std::int32_t cycleLimit,
                                 double shiftCriterion);
EigenvectorSearch InverseIteration(const Matrix& a, const EigenvalueSearch& found,
                                   double errorBound, std::int32_t cycleLimit,
                                   double additionalShift, std::span<const std::uint32_t> seeds);

}  // namespace mxb::reference
