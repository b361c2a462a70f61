#include "platform/objstore/g_block_pool.h"

#include "base/ZVHugePages.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZV_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ZV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define ZV_POISON(p, n) ((void)(p), (void)(n))
#define ZV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace g_block_pool {
namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = kLargestBlock / kGrain;
// A class's chunks grow from 1 MiB to 16 MiB: a small part keeps little, and a part of millions
// of nodes takes its memory in few, large pieces.
constexpr std::size_t kFirstChunkBytes = std::size_t{1} << 20;
constexpr std::size_t kLargestChunkBytes = std::size_t{16} << 20;

// One size's list: free blocks, then the untouched rest of its newest chunk. Chunks are never
// given back (their blocks may be anywhere in the list), and are reachable from here, so a leak
// checker sees them held. The free blocks' addresses are kept in an array of their own rather
// than chained through the blocks: a block handed out is not read first (the blocks of a large
// set freed earlier lie far apart, and following a chain through them waits on every one).
struct SizeClass {
    void** free = nullptr;  // from malloc, never given back
    std::size_t freeCount = 0;
    std::size_t freeCapacity = 0;
    char* fresh = nullptr;
    char* freshEnd = nullptr;
    void** chunks = nullptr;  // a chain: each chunk's first word names the one before
    std::size_t nextChunk = 0;  // the size of the next chunk; 0 before the first
};

// Plain zero-initialised storage, usable while statics are made and destroyed.
SizeClass gClasses[kClasses];
std::size_t gFreeBytes = 0;
std::atomic_flag gLock = ATOMIC_FLAG_INIT;

class Guard {
public:
    Guard() {
        while (gLock.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Guard() { gLock.clear(std::memory_order_release); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

void* Carve(SizeClass& c, std::size_t block) {
    // Compared by what is left, never by pointing past it: before the first chunk both are null,
    // and an offset added to a null pointer is undefined.
    if (static_cast<std::size_t>(c.freshEnd - c.fresh) < block) {
        // A new chunk; its first 16 bytes chain it to the previous one.
        const std::size_t bytes = c.nextChunk ? c.nextChunk : kFirstChunkBytes;
        c.nextChunk = std::min(bytes * 2, kLargestChunkBytes);
        char* chunk = static_cast<char*>(::operator new(bytes, std::align_val_t{kGrain}));
        // Nodes are made by the million and touched at once: whole huge pages spare the system a
        // fault for every 4 KiB of them.
        zv::PreferHugePages(chunk, bytes);
        *reinterpret_cast<void**>(chunk) = c.chunks;
        c.chunks = reinterpret_cast<void**>(chunk);
        c.fresh = chunk + kGrain;
        c.freshEnd = chunk + bytes;
        ZV_POISON(c.fresh, static_cast<std::size_t>(c.freshEnd - c.fresh));
    }
    void* p = c.fresh;
    c.fresh += block;
    return p;
}

// Room for more free blocks in the class's list; false when the system has none.
bool GrowFreeList(SizeClass& c) {
    const std::size_t capacity = c.freeCapacity ? c.freeCapacity * 2 : 1024;
    void* grown = std::realloc(static_cast<void*>(c.free), capacity * sizeof(void*));
    if (!grown) return false;
    c.free = static_cast<void**>(grown);
    c.freeCapacity = capacity;
    return true;
}

}  // namespace

void* allocate(std::size_t size) {
    if (size == 0) size = 1;
    if (size > kLargestBlock) return ::operator new(size);
    const std::size_t k = ClassOf(size);
    const std::size_t block = (k + 1) * kGrain;
    SizeClass& c = gClasses[k];
    void* p;
    {
        Guard guard;
        if (c.freeCount > 0) {
            p = c.free[--c.freeCount];
            ZV_UNPOISON(p, block);
            gFreeBytes -= block;
            // The next one out, on its way while this one is filled.
            if (c.freeCount > 0) __builtin_prefetch(c.free[c.freeCount - 1], 1);
        } else {
            p = Carve(c, block);
            ZV_UNPOISON(p, block);
        }
    }
    return p;
}

void release(void* p, std::size_t size) {
    if (!p) return;
    if (size == 0) size = 1;
    if (size > kLargestBlock) {
        ::operator delete(p);
        return;
    }
    const std::size_t k = ClassOf(size);
    const std::size_t block = (k + 1) * kGrain;
    SizeClass& c = gClasses[k];
    Guard guard;
    if (c.freeCount == c.freeCapacity && !GrowFreeList(c)) {
        // No room to list it: the block stays unused rather than fail a release.
        ZV_POISON(p, block);
        return;
    }
    c.free[c.freeCount++] = p;
    gFreeBytes += block;
    ZV_POISON(p, block);
}

std::size_t allocate_many(std::size_t size, std::size_t count, void** blocks) {
    if (count == 0) return 0;
    if (size == 0) size = 1;
    if (size > kLargestBlock) {
        for (std::size_t i = 0; i < count; ++i) {
            try {
                blocks[i] = ::operator new(size);
            } catch (...) {
                for (std::size_t j = 0; j < i; ++j) ::operator delete(blocks[j]);
                throw;
            }
        }
        return count;
    }
    const std::size_t k = ClassOf(size);
    const std::size_t block = (k + 1) * kGrain;
    SizeClass& c = gClasses[k];
    Guard guard;
    std::size_t made = 0;
    // The free blocks first, the last freed first, as allocate takes them.
    const std::size_t reused = std::min(count, c.freeCount);
    if (reused > 0) {
        void** from = c.free + (c.freeCount - reused);
        std::reverse(from, from + reused);
        for (std::size_t i = 0; i < reused; ++i) {
            blocks[made++] = from[i];
            ZV_UNPOISON(from[i], block);
        }
        c.freeCount -= reused;
        gFreeBytes -= reused * block;
    }
    try {
        while (made < count) {
            void* p = Carve(c, block);
            ZV_UNPOISON(p, block);
            blocks[made++] = p;
        }
    } catch (...) {
        // Back to the list, as release would put them.
        for (std::size_t i = 0; i < made; ++i) {
            if (c.freeCount == c.freeCapacity && !GrowFreeList(c)) break;
            c.free[c.freeCount++] = blocks[i];
            gFreeBytes += block;
            ZV_POISON(blocks[i], block);
        }
        throw;
    }
    return made;
}

std::size_t free_bytes() {
    Guard guard;
    std::size_t bytes = gFreeBytes;
    for (const SizeClass& c : gClasses) bytes += static_cast<std::size_t>(c.freshEnd - c.fresh);
    return bytes;
}

}  // namespace g_block_pool
