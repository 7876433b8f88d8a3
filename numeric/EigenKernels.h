#pragma once

#include <cstddef>
#include <cstdint>

namespace mxb::eigenkernels {

// The inner loops of the eigen routines (numeric/Eigen.cpp), made fast without
// touching what each entry goes through: every entry is computed by exactly the
// multiplications and additions of the plain loop, in the same order, each rounded
// on its own and none fused. Speed comes only from doing many entries at once (the
// lanes of a vector are different entries), from cache-sized blocks and from
// threads that each own whole entries. Wider vectors (AVX2) are chosen at run time.

// c(i, j) = 0.0 + a(i, 0) b(0, j) + a(i, 1) b(1, j) + ... + a(i, k - 1) b(k - 1, j),
// added from the left, for the m by n matrix c. Row-major with leading dimensions; c
// must not overlap a or b. Uses up to `threads` threads (1: the calling thread only).
void OrderedProduct(std::int32_t m, std::int32_t n, std::int32_t k, const double* a,
                    std::ptrdiff_t lda, const double* b, std::ptrdiff_t ldb, double* c,
                    std::ptrdiff_t ldc, int threads);

// y[i] = y[i] + s * x[i] for i < count.
void AddScaled(double* y, const double* x, double s, std::ptrdiff_t count);
// y[i] = y[i] - s * x[i] for i < count.
void SubtractScaled(double* y, const double* x, double s, std::ptrdiff_t count);
// Four such steps in their order, s[0] x[0] first, in one pass over y.
void AddScaled4(double* y, const double* const x[4], const double s[4], std::ptrdiff_t count);
void SubtractScaled4(double* y, const double* const x[4], const double s[4], std::ptrdiff_t count);

// How many threads pay for a piece of `work` multiply-adds: 1 below the size where
// starting a team costs more than it saves, else at most omp_get_max_threads().
// Always 1 inside a running team.
int ThreadsFor(double work);

// Runs body(context, t, count) on `threads` threads (t = 0 is the calling thread) and
// returns when all are done. The floating-point flags raised by the other threads
// are raised on the calling thread too, where the task's watch reads them. The body
// must not throw and must not report progress.
void RunTeam(int threads, void (*body)(void* context, int t, int count), void* context);

template <class F>
void RunTeam(int threads, F& body) {
  RunTeam(
      threads, [](void* context, int t, int count) { (*static_cast<F*>(context))(t, count); },
      static_cast<void*>(&body));
}

// "avx2" where the processor has it, else "sse2": which loops run.
const char* KernelName();
// For the tests: run the baseline loops even where wider vectors exist.
void ForceBaseline(bool on);
// Teams are sized by the cores the machine's load leaves free (the default); off,
// a team has the threads asked for, which the tests use to pin one, two or all.
void AdaptTeamsToLoad(bool on);
// For the tests: teams for every piece of work, however small, so that the split
// work of the large orders is compared on small ones too.
void TeamsForAnySize(bool on);

}  // namespace mxb::eigenkernels
