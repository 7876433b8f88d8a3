#pragma once

#include <cstddef>

#include "numeric/Threads.h"

namespace mxb::eigenkernels {

// How the eigen routines (numeric/Eigen.cpp) size the teams of numeric/OrderedProduct
// and numeric/Threads; their row updates are numeric/RowOperations'.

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
