#include "base/ZVHugePages.h"

#include <cstdint>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A vector on the allocator keeps its elements as it grows from small storage to storage on huge
// pages and back, and large storage starts on a huge page (what the allocator is for). Each size
// is given back on the path it was taken on: run under the sanitizers, a mismatch is a fault.
TEST(HugePageAllocator, ElementsSurviveGrowthAcrossTheThresholdAndLargeStorageIsAligned) {
    using Allocator = zv::HugePageAllocator<std::uint64_t>;
    std::vector<std::uint64_t, Allocator> v;
    const std::size_t threshold = Allocator::kLeast / sizeof(std::uint64_t);
    for (const std::size_t size : {std::size_t{10}, threshold - 1, threshold, threshold + 1, 3 * threshold + 7}) {
        const std::size_t from = v.size();
        v.resize(size);
        std::iota(v.begin() + static_cast<std::ptrdiff_t>(from), v.end(), from);
        if (v.capacity() * sizeof(std::uint64_t) >= Allocator::kLeast) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % zv::kHugePage, 0u) << size;
        }
        for (std::size_t i = 0; i < v.size(); ++i) ASSERT_EQ(v[i], i) << "at " << i << " of " << size;
    }
    v.resize(5);
    v.shrink_to_fit();  // back to small storage
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i], i);
    std::vector<std::uint64_t, Allocator> copy(v);
    EXPECT_EQ(copy, v);
}

}  // namespace
