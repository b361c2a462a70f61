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

// `least`: the smallest range worth the advice (by default two huge pages, so that a range that
// merely straddles one is left alone); a caller that placed the range on huge pages itself may
// ask for one.
inline void PreferHugePages(void* data, std::size_t n, std::size_t least = std::size_t{4} << 20) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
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

// An allocator for a large array written at once and soon dropped (the working lists of a pass
// over a large selection): an array of a megabyte or more lies on whole huge pages of its own,
// which spares the system a fault for every 4 KiB of it; a smaller one comes as std::allocator
// gives it.
template <typename T>
struct HugePageAllocator {
    using value_type = T;
    static constexpr std::size_t kHuge = std::size_t{2} << 20;
    static constexpr std::size_t kLeast = std::size_t{1} << 20;

    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T) - kHuge) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLeast) return std::allocator<T>().allocate(n);
        const std::size_t whole = (bytes + kHuge - 1) / kHuge * kHuge;
        void* p = ::operator new(whole, std::align_val_t{kHuge});
        PreferHugePages(p, whole, kHuge);
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) < kLeast)
            std::allocator<T>().deallocate(p, n);
        else
            ::operator delete(p, std::align_val_t{kHuge});
    }
    friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) { return true; }
};

}  // namespace zv
