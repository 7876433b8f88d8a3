#include "numeric/EigenKernels.h"

#include <atomic>
#include <cstdint>
#include <limits>

#include "numeric/OrderedProduct.h"

namespace mxb::eigenkernels {

namespace {

std::atomic<bool> adaptTeams{true};
std::atomic<bool> teamsForAnySize{false};

// Teams start at this many multiply-adds in one piece of work (the products of a
// reduction step from order 160), and each member should get kThreadWork of them.
// The pieces are small and come one after another, so the team's waiting threads
// must stay awake between them (the library's default wait policy): at order 300 on
// a 15-core machine whose cores are half as wide as the vectors, teams from this
// size took the reduction from 0.77 s to 0.42 s, while told to sleep between pieces
// they gained little (docs/PERFORMANCE.md).
constexpr double kTeamWork = 4.0e6;
constexpr double kThreadWork = 5.0e5;

}  // namespace

int ThreadsFor(double work) {
  const int limit = ThreadLimit();
  // A zero per-member bound: any work at all pays for a team when the tests ask for
  // teams of any size.
  const TeamThreshold threshold = teamsForAnySize.load(std::memory_order_relaxed)
                                      ? TeamThreshold{0.0, 0.0, limit}
                                      : TeamThreshold{kTeamWork, kThreadWork, limit};
  return mxb::ThreadsFor(work, std::numeric_limits<std::int64_t>::max(), threshold);
}

TeamLoad Load() {
  return adaptTeams.load(std::memory_order_relaxed) ? TeamLoad::Adapt : TeamLoad::Fixed;
}

void AdaptTeamsToLoad(bool on) { adaptTeams.store(on, std::memory_order_relaxed); }

void TeamsForAnySize(bool on) { teamsForAnySize.store(on, std::memory_order_relaxed); }

}  // namespace mxb::eigenkernels
