#include "numeric/kernels/Kernels.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <stdexcept>
#include <string>

namespace mxb::kernels {

namespace {

bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}

// Checked with the system's support for the 512-bit registers, as libgcc does.
bool HasAvx512() { return HasAvx2() && __builtin_cpu_supports("avx512f") != 0; }

// Cores whose vector units are two lanes wide and run a four-lane operation as two:
// AMD's first Zen cores (and the last of the family before them with AVX2).
bool SplitsWideVectors() {
  __builtin_cpu_init();
  return __builtin_cpu_is("znver1") != 0 || __builtin_cpu_is("bdver4") != 0;
}

constexpr std::size_t kSets = 5;

// Every set's table, filled once, in the order of KernelSet.
struct Tables {
  std::array<KernelTable, kSets> table{Avx512Kernels(), Avx2Kernels(), Avx2HalvesKernels(), Sse2Kernels(),
                                       PlainKernels()};
  std::vector<KernelSet> available;
  KernelSet best = KernelSet::Sse2;

  Tables() {
    if (HasAvx512()) available.push_back(KernelSet::Avx512);
    if (HasAvx2()) {
      available.push_back(KernelSet::Avx2);
      available.push_back(KernelSet::Avx2Halves);
    }
    available.push_back(KernelSet::Sse2);
    available.push_back(KernelSet::Plain);
    best = !HasAvx2()            ? KernelSet::Sse2
           : HasAvx512()         ? KernelSet::Avx512
           : SplitsWideVectors() ? KernelSet::Avx2Halves
                                 : KernelSet::Avx2;
  }

  const KernelTable* Of(KernelSet set) const { return &table[static_cast<std::size_t>(set)]; }
};

const Tables& AllTables() {
  static const Tables tables;
  return tables;
}

// The table in use: the processor's best, or the one the tests force.
std::atomic<const KernelTable*>& Active() {
  static std::atomic<const KernelTable*> active{AllTables().Of(AllTables().best)};
  return active;
}

// Filled when the library loads, before any routine runs.
[[maybe_unused]] const KernelTable& kFilledAtStart = *Active().load();

}  // namespace

const KernelTable& Kernels() { return *Active().load(std::memory_order_relaxed); }

KernelSet BestKernelSet() { return AllTables().best; }

std::vector<KernelSet> AvailableKernelSets() { return AllTables().available; }

const char* KernelSetName(KernelSet set) {
  switch (set) {
    case KernelSet::Avx512: return "avx512";
    case KernelSet::Avx2: return "avx2";
    case KernelSet::Avx2Halves: return "avx2-halves";
    case KernelSet::Sse2: return "sse2";
    case KernelSet::Plain: break;
  }
  return "plain";
}

void ForceKernelSet(std::optional<KernelSet> set) {
  const Tables& tables = AllTables();
  if (set && std::find(tables.available.begin(), tables.available.end(), *set) == tables.available.end())
    throw std::invalid_argument(std::string("this processor cannot run the ") + KernelSetName(*set) + " kernels");
  Active().store(tables.Of(set.value_or(tables.best)), std::memory_order_relaxed);
}

}  // namespace mxb::kernels
