#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "numeric/Threads.h"
#include "numeric/kernels/Kernels.h"

namespace mxb::eigenkernels {

// How the eigen routines (numeric/Eigen.cpp) size the teams of numeric/OrderedProduct
// and numeric/Threads, the products of the reduction's steps and the team those steps
// share; their row updates are numeric/RowOperations'.

// How many threads pay for a piece of `work` multiply-adds in the eigen routines: 1
// below the size where starting a team costs more than it saves, else at most
// ThreadLimit(). Always 1 inside a running team.
int ThreadsFor(double work);
// The same for one step of a team that stays together from step to step
// (RunPhases): its members wait for the next step awake, so much smaller steps pay.
int StepThreadsFor(double work);
// How the eigen routines' teams meet the machine's load: Adapt by default.
TeamLoad Load();

// Teams are sized by the cores the machine's load leaves free (the default); off,
// a team has the threads asked for, which the tests use to pin one, two or all.
void AdaptTeamsToLoad(bool on);
// For the tests: teams for every piece of work, however small, so that the split
// work of the large orders is compared on small ones too.
void TeamsForAnySize(bool on);

// --- Products with one operand packed once for every thread -----------------------
//
// c(i, j) = 0.0 + a(i, 0) b(0, j) + ... + a(i, depth - 1) b(depth - 1, j), added from
// the left, every product and add rounded on its own, through the tile kernel of
// numeric/kernels; c must not overlap a or b. One operand comes packed whole (by the
// caller, once, for all the threads that share the product); each call packs the
// part of the other that its own block of c needs into `scratch`
// (ScratchEntries(...) doubles).
//
// Packed by rows: strips of kStripRows rows, each strip its rows' entries for l = 0,
// 1, ... in turn, strip s at s * kStripRows * depth; packed by columns the same with
// strips of kStripCols columns. Rows (columns) past the end repeat the last one, so
// that the padding lanes do what a real lane does and raise no flag of their own.
inline constexpr int kStripRows = kernels::kTileRows;
inline constexpr int kStripCols = kernels::kTileCols;
// How many steps of l a block of the product takes at a time.
inline constexpr int kDepthBlock = 256;
// The widest block of c one call may take: kWidestBlock columns (rows).
inline constexpr std::int32_t kWidestBlock = 128;

inline std::size_t PackedRowsEntries(std::int32_t rows, std::int32_t depth) {
  return static_cast<std::size_t>((rows + kStripRows - 1) / kStripRows) * kStripRows *
         static_cast<std::size_t>(depth);
}
inline std::size_t PackedColumnsEntries(std::int32_t cols, std::int32_t depth) {
  return static_cast<std::size_t>((cols + kStripCols - 1) / kStripCols) * kStripCols *
         static_cast<std::size_t>(depth);
}
inline constexpr std::size_t ScratchEntries() {
  return static_cast<std::size_t>(kWidestBlock + kStripCols) * kDepthBlock;
}

// Rows [i0, i1) and columns [j0, j1) of c = a b, with a (rows by depth) packed by rows
// and b a matrix (leading dimension ldb); i0 is a multiple of kStripRows and j1 - j0
// at most kWidestBlock.
void ProductOfPackedRows(const double* packedA, std::int32_t depth, const double* b, std::ptrdiff_t ldb,
                         double* c, std::ptrdiff_t ldc, std::int32_t i0, std::int32_t i1, std::int32_t j0,
                         std::int32_t j1, double* scratch);
// The same with a a matrix (leading dimension lda) and b (depth by cols) packed by
// columns; j0 is a multiple of kStripCols and i1 - i0 at most kWidestBlock.
void ProductOfPackedColumns(const double* a, std::ptrdiff_t lda, const double* packedB, std::int32_t depth,
                            double* c, std::ptrdiff_t ldc, std::int32_t i0, std::int32_t i1, std::int32_t j0,
                            std::int32_t j1, double* scratch);

// --- A team for a routine's steps ------------------------------------------------
//
// A routine made of many short steps, each a few pieces of work one after another,
// keeps one team for a run of steps instead of starting one per piece. Inside the
// run the calling thread does the steps' serial parts, and hands out each piece of
// work as parts that every member, the calling thread among them, takes as it comes
// free; the piece is done when all its parts are. No member waits for another: one
// that the system has put aside holds up at most the part it took, and one that
// comes late joins the piece in hand.
class Phases {
 public:
  // part(p, t) for every p in [0, parts), t below Members() and one per thread;
  // returns when all are done. Called on the calling thread only.
  template <class F>
  void Run(std::int32_t parts, F&& part) {
    using Part = std::remove_reference_t<F>;
    RunRaw(
        parts, [](void* context, std::int32_t p, int t) { (*static_cast<Part*>(context))(p, t); },
        const_cast<void*>(static_cast<const void*>(&part)));
  }
  // The most threads that may take part (1: the calling thread alone).
  int Members() const { return members_; }

  void RunRaw(std::int32_t parts, void (*part)(void*, std::int32_t, int), void* context);

 private:
  friend void RunPhasesRaw(int, TeamLoad, void (*)(void*, Phases&), void*);
  // One part taken and done, or false when the piece in hand has none left; `seen`
  // gets the piece the ticket belonged to.
  bool TakePart(int t, std::uint64_t& seen);
  void Serve(int t);
  void Stop();

  alignas(64) std::atomic<std::uint64_t> ticket_{0};  // piece, parts, next part
  alignas(64) std::atomic<std::int32_t> done_{0};
  alignas(64) std::atomic<std::uint32_t> epoch_{0};
  std::atomic<int> sleepers_{0};
  std::atomic<bool> stop_{false};
  void (*part_)(void*, std::int32_t, int) = nullptr;
  void* context_ = nullptr;
  std::uint64_t piece_ = 0;
  int members_ = 1;
};

// Runs body(phases) on the calling thread with a team of at most `threads` (met
// with the machine's load as `load` says); with one thread every part runs on the
// calling thread. Progress reports inside go nowhere, as in every team.
void RunPhasesRaw(int threads, TeamLoad load, void (*body)(void*, Phases&), void* context);

template <class F>
void RunPhases(int threads, TeamLoad load, F&& body) {
  using Body = std::remove_reference_t<F>;
  RunPhasesRaw(
      threads, load, [](void* context, Phases& phases) { (*static_cast<Body*>(context))(phases); },
      const_cast<void*>(static_cast<const void*>(&body)));
}

}  // namespace mxb::eigenkernels
