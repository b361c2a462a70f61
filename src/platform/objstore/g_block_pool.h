#pragma once
// Memory for the small objects that containers make and drop by the million (their node atoms,
// the undo records of their insertions): fixed-size blocks carved from large chunks, one free
// list per size (multiples of 16 bytes up to kLargestBlock). A block costs its size alone, with
// no allocator header, and taking or returning one is a few instructions.
//
// A class opts in with G_POOLED_ALLOCATION (its derived classes inherit it; a virtual destructor
// passes the dynamic size back). Freed blocks stay in their list for the next object of the same
// size: a closed large part leaves its blocks to the next one rather than to the system. The
// lists are shared by every thread under a lock, since an object may die on another thread than
// the one that made it.
#include <cstddef>

namespace g_block_pool {

inline constexpr std::size_t kLargestBlock = 256;

// `size` bytes, aligned to 16; sizes above kLargestBlock come from operator new.
void* allocate(std::size_t size);
void release(void* block, std::size_t size);
// `count` blocks of `size` bytes at once, into `blocks` (each given back with release): for a
// caller that makes many objects together, in the order allocate would give them.
// Throws as operator new does, having taken none. The number made (count).
std::size_t allocate_many(std::size_t size, std::size_t count, void** blocks);
// Bytes that sit in the free lists, ready for reuse (held from the system, but in no object).
std::size_t free_bytes();

}  // namespace g_block_pool

#define G_POOLED_ALLOCATION                                                                       \
    static void* operator new(std::size_t size) { return g_block_pool::allocate(size); }         \
    static void operator delete(void* block, std::size_t size) { g_block_pool::release(block, size); }
