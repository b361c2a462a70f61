#include "platform/objstore/detail/ZVGrowArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

using zv::detail::ZVGrowArray;
using zv::detail::ZVGrowArrayMappedBytes;

namespace {

// Owns its value, and counts the live ones: growth must move elements, not copy or drop them.
struct Owned {
    static inline int live = 0;
    std::unique_ptr<std::uint64_t> value;
    Owned() { ++live; }
    explicit Owned(std::uint64_t v) : value(std::make_unique<std::uint64_t>(v)) { ++live; }
    Owned(Owned&& o) noexcept : value(std::move(o.value)) { ++live; }
    ~Owned() { --live; }
};

struct Record {
    std::uint64_t serial;
    std::uint32_t offset;
    std::uint32_t length;
};

// Enough elements to leave the heap for pages of their own and grow there several times.
constexpr std::uint64_t kMany = 600000;

}  // namespace

// Elements keep their values and owners across growth from the heap into mapped pages and
// beyond; shrinking destroys exactly the dropped ones; the mapped bytes are given back.
TEST(ZVGrowArray, GrowsIntoPagesOfItsOwnKeepingEveryElement) {
    const std::size_t mappedBefore = ZVGrowArrayMappedBytes();
    const int liveBefore = Owned::live;
    {
        ZVGrowArray<Owned> a;
        for (std::uint64_t i = 0; i < kMany; ++i) a.emplace_back(i * 3);
        EXPECT_GT(ZVGrowArrayMappedBytes(), mappedBefore + kMany * sizeof(Owned) - 1);
        ASSERT_EQ(a.size(), kMany);
        for (std::uint64_t i = 0; i < kMany; ++i) ASSERT_EQ(*a[i].value, i * 3) << i;
        EXPECT_EQ(Owned::live, liveBefore + static_cast<int>(kMany));

        a.resize(10);
        EXPECT_EQ(Owned::live, liveBefore + 10);
        a.resize(20);  // grown again with empty elements
        EXPECT_EQ(*a[9].value, 27u);
        EXPECT_EQ(a[19].value, nullptr);
        a.pop_back();
        EXPECT_EQ(a.size(), 19u);
        EXPECT_EQ(Owned::live, liveBefore + 19);
    }
    EXPECT_EQ(Owned::live, liveBefore);
    EXPECT_EQ(ZVGrowArrayMappedBytes(), mappedBefore);
}

// Plain records: grown ones read as zero, a copy is deep, a move empties its source, and an
// element pushed from the array itself survives the growth that push causes.
TEST(ZVGrowArray, RecordsCopyMoveAndSelfPush) {
    ZVGrowArray<Record> a;
    for (std::uint64_t i = 0; i < kMany; ++i) a.push_back({i + 1, static_cast<std::uint32_t>(i), 7});
    a.resize(kMany + 1000);
    EXPECT_EQ(a[kMany + 999].serial, 0u);
    EXPECT_EQ(a[kMany + 999].length, 0u);
    a.resize(kMany);
    // Grown for overwriting, filled from the back as an undo fills its list: the old elements
    // stay, the new ones hold what was written.
    a.resize_for_overwrite(kMany + 3000000);
    for (std::uint64_t i = a.size(); i-- > kMany;) a[i] = {i, 1, 2};
    EXPECT_EQ(a[kMany - 1].serial, kMany);
    EXPECT_EQ(a[kMany].serial, kMany);
    EXPECT_EQ(a.back().serial, kMany + 3000000 - 1);
    a.resize_for_overwrite(kMany);
    EXPECT_EQ(a.size(), kMany);
    EXPECT_EQ(a.back().serial, kMany);

    ZVGrowArray<Record> copy(a);
    copy[5].serial = 99;
    EXPECT_EQ(a[5].serial, 6u);
    const ZVGrowArray<Record> part(a.begin() + 100, a.end());
    ASSERT_EQ(part.size(), kMany - 100);
    EXPECT_EQ(part[0].serial, 101u);

    ZVGrowArray<Record> moved(std::move(copy));
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from array is empty
    EXPECT_EQ(moved[5].serial, 99u);
    copy = moved;
    EXPECT_EQ(copy.size(), kMany);

    while (a.size() < a.capacity()) a.push_back(a[0]);
    a.push_back(a[3]);  // at capacity: the array grows while the pushed element is read
    EXPECT_EQ(a.back().serial, 4u);
    EXPECT_EQ(a.back().offset, 3u);
}
