#include "platform/objstore/g_block_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

// Every size up to the largest pooled one and beyond: blocks are aligned, hold their whole size
// without touching one another, and a returned block is the next one of its size, counted free
// while it waits.
TEST(g_block_pool, BlocksHoldTheirSizeAndAreReusedOnceReturned) {
    for (std::size_t size : {std::size_t{1}, std::size_t{8}, std::size_t{16}, std::size_t{17}, std::size_t{112},
                             std::size_t{128}, std::size_t{168}, g_block_pool::kLargestBlock,
                             g_block_pool::kLargestBlock + 1, std::size_t{4096}}) {
        SCOPED_TRACE(size);
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < 100; ++i) {
            auto* b = static_cast<unsigned char*>(g_block_pool::allocate(size));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(b) % 16, 0u);
            std::memset(b, i, size);
            blocks.push_back(b);
        }
        for (int i = 0; i < 100; ++i)
            for (std::size_t k = 0; k < size; ++k) ASSERT_EQ(blocks[static_cast<std::size_t>(i)][k], i);
        if (size <= g_block_pool::kLargestBlock) {
            const std::size_t freeBefore = g_block_pool::free_bytes();
            g_block_pool::release(blocks.back(), size);
            EXPECT_GE(g_block_pool::free_bytes(), freeBefore + size);
            EXPECT_EQ(g_block_pool::allocate(size), blocks.back());
            EXPECT_EQ(g_block_pool::free_bytes(), freeBefore);
        }
        for (unsigned char* b : blocks) g_block_pool::release(b, size);
    }
}

// A part of millions of nodes fills chunk after chunk, each larger than the one before: blocks
// taken across all of them are distinct, keep what was written into them, and are all counted
// free once returned.
TEST(g_block_pool, BlocksStayWholeAcrossManyChunks) {
    constexpr std::size_t kSize = 240;  // a size no other test takes, so its chunks start afresh
    constexpr std::size_t kCount = 100'000;  // about 24 MiB: past the first few chunks
    std::vector<std::uint64_t*> blocks;
    blocks.reserve(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        auto* b = static_cast<std::uint64_t*>(g_block_pool::allocate(kSize));
        for (std::size_t w = 0; w < kSize / 8; ++w) b[w] = i;
        blocks.push_back(b);
    }
    std::set<std::uint64_t*> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), kCount);
    std::size_t damaged = 0;
    for (std::size_t i = 0; i < kCount; ++i)
        for (std::size_t w = 0; w < kSize / 8; ++w) damaged += blocks[i][w] != i;
    EXPECT_EQ(damaged, 0u);
    const std::size_t freeBefore = g_block_pool::free_bytes();
    for (std::uint64_t* b : blocks) g_block_pool::release(b, kSize);
    EXPECT_GE(g_block_pool::free_bytes(), freeBefore + kCount * kSize);
}

// Many blocks taken at once: the returned ones first, the last returned first (as one by one),
// then fresh ones, all distinct and whole; the free count drops by what was reused, and each goes
// back on its own. Beyond the pooled sizes they come from operator new.
TEST(g_block_pool, ManyAtOnceReuseReturnedBlocksFirstThenCarveFreshOnes) {
    for (std::size_t size : {std::size_t{224}, g_block_pool::kLargestBlock + 16}) {
        SCOPED_TRACE(size);
        const bool pooled = size <= g_block_pool::kLargestBlock;
        std::vector<void*> returned;
        for (int i = 0; i < 40; ++i) returned.push_back(g_block_pool::allocate(size));
        for (void* b : returned) g_block_pool::release(b, size);
        const std::size_t freeBefore = g_block_pool::free_bytes();
        std::vector<void*> many(3000);
        ASSERT_EQ(g_block_pool::allocate_many(size, many.size(), many.data()), many.size());
        if (pooled) {
            for (std::size_t i = 0; i < returned.size(); ++i)
                EXPECT_EQ(many[i], returned[returned.size() - 1 - i]) << i;
            EXPECT_LE(g_block_pool::free_bytes() + 40 * size, freeBefore);
        }
        EXPECT_EQ(std::set<void*>(many.begin(), many.end()).size(), many.size());
        for (std::size_t i = 0; i < many.size(); ++i) {
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(many[i]) % 16, 0u);
            std::memset(many[i], static_cast<int>(i & 0xff), size);
        }
        std::size_t damaged = 0;
        for (std::size_t i = 0; i < many.size(); ++i)
            for (std::size_t k = 0; k < size; ++k)
                damaged += static_cast<unsigned char*>(many[i])[k] != static_cast<unsigned char>(i & 0xff);
        EXPECT_EQ(damaged, 0u);
        for (void* b : many) g_block_pool::release(b, size);
    }
}

// Objects made on one thread may die on another: threads that take and return blocks at once
// never receive a block that another holds.
TEST(g_block_pool, ThreadsNeverShareABlock) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    std::vector<int> faults(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &faults] {
            std::vector<std::uint64_t*> held;
            for (int r = 0; r < kRounds; ++r) {
                auto* b = static_cast<std::uint64_t*>(g_block_pool::allocate(48));
                for (int w = 0; w < 6; ++w) b[w] = static_cast<std::uint64_t>(t) << 32 | static_cast<std::uint64_t>(r);
                held.push_back(b);
                if (r % 3 == 2) {
                    // Return the oldest held block, after checking nobody wrote over it.
                    std::uint64_t* old = held.front();
                    for (int w = 1; w < 6; ++w) faults[static_cast<std::size_t>(t)] += old[w] != old[0];
                    faults[static_cast<std::size_t>(t)] += (old[0] >> 32) != static_cast<std::uint64_t>(t);
                    held.erase(held.begin());
                    g_block_pool::release(old, 48);
                }
            }
            for (std::uint64_t* b : held) {
                faults[static_cast<std::size_t>(t)] += (b[5] >> 32) != static_cast<std::uint64_t>(t);
                g_block_pool::release(b, 48);
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[static_cast<std::size_t>(t)], 0) << "thread " << t;
}
