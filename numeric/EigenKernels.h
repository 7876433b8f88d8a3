#pragma once

#include <cstddef>

#include "numeric/Threads.h"

namespace mxb::eigenkernels {

// What the eigen routines (numeric/Eigen.cpp) add to the ordered product and the
// teams of numeric/OrderedProduct and numeric/Threads: their scaled row updates and
// how they size their teams. Every entry of a row update is computed by exactly the
// multiplications and additions of the plain loop, in the same order, each rounded
// on its own and none fused; the lanes of a vector are different entries. The AVX2
// loops run where OrderedProduct's do (WideKernel), so ForcePortableKernel turns
// both to the baseline ones.

// y[i] = y[i] + s * x[i] for i < count.
void AddScaled(double* y, const double* x, double s, std::ptrdiff_t count);
// y[i] = y[i] - s * x[i] for i < count.
void SubtractScaled(double* y, const double* x, double s, std::ptrdiff_t count);
// Four such steps in their order, s[0] x[0] first, in one pass over y.
void AddScaled4(double* y, const double* const x[4], const double s[4], std::ptrdiff_t count);
void SubtractScaled4(double* y, const double* const x[4], const double s[4], std::ptrdiff_t count);

// How many threads pay for a piece of `work` multiply-adds in the eigen routines: 1
// below the size where starting a team costs more than it saves, else at most
// ThreadLimit(). Always 1 inside a running team.
int ThreadsFor(double work);
// How the eigen routines' teams meet the machine's load: Adapt by default.
TeamLoad Load();

// Teams are sized by the cores the machine's load leaves free (the default); off,
// a team has the threads asked for, which the tests use to pin one, two or all.
void AdaptTeamsToLoad(bool on);
// For the tests: teams for every piece of work, however small, so that the split
// work of the large orders is compared on small ones too.
void TeamsForAnySize(bool on);

}  // namespace mxb::eigenkernels
