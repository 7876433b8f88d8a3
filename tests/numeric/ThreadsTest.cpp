// Teams: what a team's body sees, and this process's own share of the load average
// that sizes the teams taking only the free cores.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <mutex>
#include <set>

#include "numeric/Threads.h"

namespace mxb {
namespace {

// The system's one-minute average moves toward the running count by 1 - 1/e a minute
// and falls by e a minute when nothing runs; the own share must follow it, or the
// free cores would count this process's earlier teams as other work.
TEST(OwnLoad, FollowsTheSystemsOneMinuteAverage) {
  OwnLoad own;
  EXPECT_EQ(own.At(100.0), 0.0);

  own.Ran(15, 100.0, 160.0);
  const double afterAMinute = 15.0 * (1.0 - std::exp(-1.0));
  EXPECT_NEAR(own.At(160.0), afterAMinute, 1e-12);
  EXPECT_NEAR(own.At(220.0), afterAMinute * std::exp(-1.0), 1e-12);

  // A second team later starts from what is left of the first.
  own.Ran(4, 220.0, 250.0);
  const double keep = std::exp(-0.5);
  EXPECT_NEAR(own.At(250.0), afterAMinute * std::exp(-1.0) * keep + 4.0 * (1.0 - keep), 1e-12);

  // A reading before the last change sees the share as it was left, not a rise.
  EXPECT_NEAR(own.At(200.0), own.At(250.0), 1e-12);
}

// Every member runs once with its own number, and all agree on the count, however
// many threads the load leaves.
TEST(RunTeam, EveryMemberRunsOnceWhateverTheTeamSize) {
  const int cores = omp_get_num_procs();
  for (const TeamLoad load : {TeamLoad::Adapt, TeamLoad::Fixed, TeamLoad::Leave}) {
    for (const int asked : {1, 2, cores}) {
      std::mutex m;
      std::multiset<int> members;
      std::set<int> counts;
      RunTeam(
          asked,
          [&](int t, int count) {
            const std::lock_guard<std::mutex> lock(m);
            members.insert(t);
            counts.insert(count);
          },
          load);
      ASSERT_EQ(counts.size(), 1u);
      const int count = *counts.begin();
      EXPECT_GE(count, 1);
      EXPECT_LE(count, asked);
      if (load == TeamLoad::Fixed) {
        EXPECT_EQ(count, asked);
      }
      ASSERT_EQ(members.size(), static_cast<std::size_t>(count));
      for (int t = 0; t < count; ++t) EXPECT_EQ(members.count(t), 1u) << "member " << t;
    }
  }
}

}  // namespace
}  // namespace mxb
