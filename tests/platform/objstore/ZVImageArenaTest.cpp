#include "platform/objstore/detail/ZVImageArena.h"
#include "tests/support/ZVAllocFailure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zv::detail::ZVImageArena;

namespace {

struct Image {
    std::size_t offset;
    std::string bytes;
};

// Appends an image the way the store does: into the tail buffer, at the arena's size.
Image Append(ZVImageArena& arena, std::size_t length, char fill) {
    std::string& tail = arena.tail();
    Image image{arena.size(), std::string(length, fill)};
    tail += image.bytes;
    return image;
}

void ExpectAll(const ZVImageArena& arena, const std::vector<Image>& images) {
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(arena.view(images[i].offset, images[i].bytes.size()), images[i].bytes);
    }
}

}  // namespace

// Images of every size, small ones, empty ones and ones larger than a buffer, read back whole
// wherever the buffers' edges fall, and go on correctly after the arena is cut back to any length
// an earlier image began at (a rejected transaction), an edge of a buffer among them.
TEST(ZVImageArena, ImagesReadBackWholeAcrossBuffersAndAfterCuts) {
    constexpr std::size_t kChunk = ZVImageArena::kChunk;
    const std::vector<std::size_t> sizes = {0, 1, 100, kChunk / 3, 7, 0, kChunk + 5, 3, kChunk / 2, kChunk / 9,
                                            kChunk / 9, 64, 2 * kChunk, 1, 0, 500};
    ZVImageArena arena;
    std::vector<Image> images;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        images.push_back(Append(arena, sizes[i], static_cast<char>('a' + i)));
    for (std::size_t i = 1; i < images.size(); ++i)
        EXPECT_EQ(images[i].offset, images[i - 1].offset + images[i - 1].bytes.size());
    EXPECT_EQ(arena.size(), images.back().offset + images.back().bytes.size());
    ExpectAll(arena, images);

    for (std::size_t keep : {images.size() - 1, std::size_t{9}, std::size_t{6}, std::size_t{3}, std::size_t{0}}) {
        SCOPED_TRACE(keep);
        const std::size_t cut = keep < images.size() ? images[keep].offset : arena.size();
        arena.truncate(cut);
        images.resize(keep);
        EXPECT_EQ(arena.size(), cut);
        for (std::size_t size : {kChunk / 4, std::size_t{10}, kChunk, std::size_t{0}, kChunk / 2})
            images.push_back(Append(arena, size, static_cast<char>('A' + images.size() % 26)));
        EXPECT_EQ(images[keep].offset, cut);
        ExpectAll(arena, images);
        images.resize(keep + 2);
        arena.truncate(images.back().offset + images.back().bytes.size());
        ExpectAll(arena, images);
    }
}

// Memory running out while the tail buffer is made (the first one, or a further one) leaves the
// arena as it was: the same size, every image readable, and it goes on and cuts back as before.
TEST(ZVImageArena, RunningOutOfMemoryForANewBufferLeavesTheArenaWhole) {
    constexpr std::size_t kChunk = ZVImageArena::kChunk;
    for (const std::size_t filled : {std::size_t{0}, kChunk - 10}) {
        SCOPED_TRACE(filled);
        ZVImageArena arena;
        std::vector<Image> images;
        if (filled) images.push_back(Append(arena, filled, 'a'));
        const std::size_t size = arena.size();
        zv::test::ForEachAllocationFailure([&] { arena.tail(); },
                                           [&](std::size_t n, bool threw) {
                                               SCOPED_TRACE(n);
                                               if (!threw) return;
                                               ASSERT_EQ(arena.size(), size);
                                               ExpectAll(arena, images);
                                           });
        images.push_back(Append(arena, 50, 'b'));
        ExpectAll(arena, images);
        arena.truncate(images.back().offset);
        EXPECT_EQ(arena.size(), images.back().offset);
        images.pop_back();
        ExpectAll(arena, images);
    }
}
