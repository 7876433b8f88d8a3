#include "numeric/EntryStorage.h"

#include <array>
#include <cstdint>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define MXB_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MXB_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(MXB_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

#if defined(__linux__) && defined(MADV_HUGEPAGE)
#define MXB_LARGE_BLOCKS 1
#endif

namespace mxb {

#if defined(MXB_LARGE_BLOCKS)

namespace {

// From this size a freed block is kept for reuse; from a huge page on it also starts
// on one and asks for huge pages.
constexpr std::size_t kKeptFrom = std::size_t{256} << 10;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kCacheLine = 64;
constexpr std::size_t kKeptSlots = 32;

// Under AddressSanitizer the bytes of a block that nobody may touch are marked so:
// the whole block while it is kept, what lies past the size asked for while it is
// handed out, and the spare bytes around it, so that the sanitizer sees the kept
// blocks as it sees the heap's freed ones.
void Forbid(const void* p, std::size_t bytes) noexcept {
#if defined(MXB_ADDRESS_SANITIZER)
  ASAN_POISON_MEMORY_REGION(p, bytes);
#else
  (void)p, (void)bytes;
#endif
}

void Allow(const void* p, std::size_t bytes) noexcept {
#if defined(MXB_ADDRESS_SANITIZER)
  ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#else
  (void)p, (void)bytes;
#endif
}

// The size a block is taken and kept at: whole huge pages, or whole small ones.
std::size_t Rounded(std::size_t bytes) {
  const std::size_t unit = bytes >= kHugePage ? kHugePage : std::size_t{4096};
  return (bytes + unit - 1) / unit * unit;
}

// A block of `size` bytes (from Rounded) that starts on a huge page when it holds
// one, so that every page of it can be one, and on a cache line otherwise. It comes
// from the ordinary operator new with the alignment to spare, and the start of what
// operator new gave sits just before it.
std::size_t Alignment(std::size_t size) { return size >= kHugePage ? kHugePage : kCacheLine; }

void* TakeAligned(std::size_t size) {
  const std::size_t align = Alignment(size);
  void* raw = ::operator new(size + align);
  const auto at = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t start = (at + sizeof(void*) + align - 1) / align * align;
  void* p = reinterpret_cast<void*>(start);
  static_cast<void**>(p)[-1] = raw;
  Forbid(raw, start - sizeof(void*) - at);
  Forbid(static_cast<char*>(p) + size, at + size + align - start - size);
  // Only advice: without huge pages the block works the same.
  if (align == kHugePage) madvise(p, size, MADV_HUGEPAGE);
  return p;
}

void GiveAligned(void* p, std::size_t size) noexcept {
  void* raw = static_cast<void**>(p)[-1];
  Allow(raw, size + Alignment(size));
  ::operator delete(raw);
}

struct Block {
  void* p = nullptr;
  std::size_t size = 0;
};

// The freed blocks kept, oldest first.
class Kept {
 public:
  // The block of that size freed last: its pages are the likeliest still cached.
  void* Take(std::size_t size) {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = count_; i-- > 0;) {
      if (blocks_[i].size != size) continue;
      void* p = blocks_[i].p;
      Remove(i);
      return p;
    }
    return nullptr;
  }

  // Blocks larger than the kept ones go back at once: their faults are few on huge
  // pages, and their arithmetic takes seconds.
  void Give(void* p, std::size_t size) noexcept {
    if (size > kLargestKeptEntryBlock) {
      GiveAligned(p, size);
      return;
    }
    Forbid(p, size);
    Evicted out;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      while (count_ > 0 && (bytes_ + size > kMostKeptEntryBytes || count_ == kKeptSlots)) out.Add(Oldest());
      blocks_[count_++] = Block{p, size};
      bytes_ += size;
    }
  }

  KeptEntries Held() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return KeptEntries{count_, bytes_};
  }

  void Release() noexcept {
    Evicted out;
    const std::lock_guard<std::mutex> lock(mutex_);
    while (count_ > 0) out.Add(Oldest());
  }

 private:
  // Blocks taken out of the list, given back to the system once the lock is let go
  // (it is declared before the lock, so it ends after it).
  class Evicted {
   public:
    Evicted() = default;
    Evicted(const Evicted&) = delete;
    Evicted& operator=(const Evicted&) = delete;
    ~Evicted() {
      for (std::size_t i = 0; i < count_; ++i) GiveAligned(blocks_[i].p, blocks_[i].size);
    }
    void Add(Block b) { blocks_[count_++] = b; }

   private:
    std::array<Block, kKeptSlots> blocks_{};
    std::size_t count_ = 0;
  };

  Block Oldest() {
    const Block b = blocks_[0];
    Remove(0);
    return b;
  }

  void Remove(std::size_t i) {
    bytes_ -= blocks_[i].size;
    for (std::size_t j = i + 1; j < count_; ++j) blocks_[j - 1] = blocks_[j];
    --count_;
  }

  std::mutex mutex_;
  std::array<Block, kKeptSlots> blocks_{};
  std::size_t count_ = 0;
  std::size_t bytes_ = 0;
};

// Never destroyed: matrices in static storage may be freed after it would be.
Kept& TheKept() {
  static Kept* kept = new Kept;
  return *kept;
}

}  // namespace

void* AllocateEntries(std::size_t bytes) {
  if (bytes < kKeptFrom) return ::operator new(bytes);
  // No size that rounding and the alignment to spare could wrap around.
  if (bytes > static_cast<std::size_t>(-1) / 2) throw std::bad_alloc();
  const std::size_t size = Rounded(bytes);
  void* p = TheKept().Take(size);
  if (p == nullptr) p = TakeAligned(size);
  Allow(p, bytes);
  Forbid(static_cast<char*>(p) + bytes, size - bytes);
  return p;
}

void FreeEntries(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  if (bytes < kKeptFrom) {
    ::operator delete(p);
    return;
  }
  TheKept().Give(p, Rounded(bytes));
}

KeptEntries KeptEntryBlocks() { return TheKept().Held(); }

void ReleaseKeptEntries() noexcept { TheKept().Release(); }

#else

void* AllocateEntries(std::size_t bytes) { return ::operator new(bytes); }

void FreeEntries(void* p, std::size_t) noexcept { ::operator delete(p); }

KeptEntries KeptEntryBlocks() { return {}; }

void ReleaseKeptEntries() noexcept {}

#endif

}  // namespace mxb
