#pragma once
// Asks for huge pages over the whole huge pages inside [data, data + n) before they are first
// touched: a stream of tens of megabytes then costs a few dozen page faults instead of
// thousands. Only a hint; nothing changes where the kernel does not take it.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include <sys/mman.h>

namespace zv {

inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

// `least`: the smallest range worth the advice (by default two huge pages, so that a range that
// merely straddles one is left alone); a caller that placed the range on huge pages itself may
// ask for one.
inline void PreferHugePages(void* data, std::size_t n, std::size_t least = std::size_t{4} << 20) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHuge = kHugePage;
    if (n < least || n < kHuge) return;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + n) & ~(kHuge - 1);
    if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)n;
    (void)least;
#endif
}

// `bytes` rounded up to whole huge pages.
constexpr std::size_t WholeHugePages(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// A block of `bytes` (whole huge pages) on huge pages of its own: aligned to one and advised onto
// them; null without the memory. It goes back with ::operator delete(p, std::align_val_t{kHugePage}).
inline void* TakeHugePages(std::size_t bytes) noexcept {
    void* p = ::operator new(bytes, std::align_val_t{kHugePage}, std::nothrow);
    if (p) PreferHugePages(p, bytes, kHugePage);
    return p;
}

// An allocator for a large array written at once and soon dropped (the working lists of a pass
// over a large selection): an array of a megabyte or more lies on whole huge pages of its own,
// which spares the system a fault for every 4 KiB of it; a smaller one comes as std::allocator
// gives it.
template <typename T>
struct HugePageAllocator {
    using value_type = T;
    static constexpr std::size_t kLeast = std::size_t{1} << 20;

    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T) - kHugePage) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLeast) return std::allocator<T>().allocate(n);
        void* p = TakeHugePages(WholeHugePages(bytes));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) < kLeast)
            std::allocator<T>().deallocate(p, n);
        else
            ::operator delete(p, std::align_val_t{kHugePage});
    }
    friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) { return true; }
};

}  // namespace zv
