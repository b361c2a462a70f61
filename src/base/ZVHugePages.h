#pragma once
// Asks for huge pages over the whole huge pages inside [data, data + n) before they are first
// touched: a stream of tens of megabytes then costs a few dozen page faults instead of
// thousands. Only a hint; nothing changes where the kernel does not take it.
#include <cstddef>
#include <cstdint>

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

}  // namespace zv
