#pragma once

#include <immintrin.h>

#include <atomic>
#include <thread>

namespace mxb {

// The team of a panel meets once per elimination step, some thousand times per
// inverse: an OpenMP barrier, which sleeps at once when told to wait passively, costs
// more than a step's arithmetic. A waiting thread spins a little, then gives its core
// away in turns for a while (two of the team may share one core until the system
// moves one, and a thread that only spins would hold the other off for a whole time
// slice), and only then sleeps until the last one arrives. When one thread fails (out
// of memory) the others are let go.
class StepBarrier {
 public:
  struct Abandoned {};

  void Join(int count) { count_.store(count, std::memory_order_relaxed); }

  void Wait() {
    if (abandoned_.load(std::memory_order_acquire)) throw Abandoned{};
    const unsigned generation = generation_.load(std::memory_order_acquire);
    if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == count_.load(std::memory_order_relaxed)) {
      arrived_.store(0, std::memory_order_relaxed);
      generation_.fetch_add(1, std::memory_order_release);
      generation_.notify_all();
      return;
    }
    for (int spins = 0; generation_.load(std::memory_order_acquire) == generation; ++spins) {
      if (spins < kSpins) {
        _mm_pause();
      } else if (spins < kSpins + kYields) {
        std::this_thread::yield();
      } else {
        generation_.wait(generation, std::memory_order_acquire);
      }
    }
    if (abandoned_.load(std::memory_order_acquire)) throw Abandoned{};
  }

  void Abandon() {
    abandoned_.store(true, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
  }

 private:
  static constexpr int kSpins = 200;
  static constexpr int kYields = 2000;
  std::atomic<int> count_{0};
  alignas(64) std::atomic<int> arrived_{0};
  alignas(64) std::atomic<unsigned> generation_{0};
  std::atomic<bool> abandoned_{false};
};

}  // namespace mxb
