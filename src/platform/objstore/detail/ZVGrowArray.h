#pragma once
// A vector for tables that grow by the million one element at a time (the store's atom table,
// the records of an undo step, the ID table). A small one lives on the heap; a large one has
// pages of its own (huge pages where the system allows), which grow by remapping (mremap):
// doubling moves the page tables, not the elements, so the table is never copied and each of
// its pages is touched once. Elements are moved by copying their bytes, so T must be trivially
// relocatable: it may own things, but nothing may point at an element itself.
// The subset of std::vector's interface the store uses.
#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace zv::detail {

// The bytes that tables hold in pages of their own, which the heap's own figures do not show.
inline std::atomic<std::size_t> gGrowArrayMappedBytes{0};
inline std::size_t ZVGrowArrayMappedBytes() { return gGrowArrayMappedBytes.load(std::memory_order_relaxed); }

template <typename T>
class ZVGrowArray {
    static_assert(alignof(T) <= alignof(std::max_align_t), "realloc keeps only the fundamental alignment");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    ZVGrowArray() = default;
    ZVGrowArray(const T* first, const T* last) {
        reserve(static_cast<std::size_t>(last - first));
        for (; first != last; ++first) push_back(*first);
    }
    ZVGrowArray(const ZVGrowArray& o) : ZVGrowArray(o.begin(), o.end()) {}
    ZVGrowArray(ZVGrowArray&& o) noexcept
        : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)),
          capacity_(std::exchange(o.capacity_, 0)), mapped_(std::exchange(o.mapped_, 0)) {}
    ZVGrowArray& operator=(ZVGrowArray o) noexcept {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        std::swap(capacity_, o.capacity_);
        std::swap(mapped_, o.mapped_);
        return *this;
    }
    ~ZVGrowArray() {
        clear();
        if (mapped_) {
            ::munmap(data_, mapped_);
            gGrowArrayMappedBytes.fetch_sub(mapped_, std::memory_order_relaxed);
        } else
            std::free(data_);
    }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    void reserve(std::size_t n) {
        if (n > capacity_) Reallocate(n);
    }
    template <typename... Args>
    T& emplace_back(Args&&... args) {
        if (size_ == capacity_) Reallocate(capacity_ ? 2 * capacity_ : 16);
        T* slot = ::new (static_cast<void*>(data_ + size_)) T(std::forward<Args>(args)...);
        ++size_;
        return *slot;
    }
    void push_back(const T& v) {
        T copy(v);  // v may be an element that growing moves
        emplace_back(std::move(copy));
    }
    void push_back(T&& v) { emplace_back(std::move(v)); }
    void pop_back() {
        --size_;
        data_[size_].~T();
    }
    // Shrinking destroys the elements past `n`; growing adds value-initialised ones.
    void resize(std::size_t n) {
        if (n <= size_) {  // an empty table may have no room at all: nothing to fill then
            if constexpr (!std::is_trivially_destructible_v<T>)
                for (std::size_t i = n; i < size_; ++i) data_[i].~T();
            size_ = n;
            return;
        }
        reserve(n);
        if constexpr (std::is_trivially_default_constructible_v<T> && std::is_trivially_copyable_v<T>) {
            std::memset(static_cast<void*>(data_ + size_), 0, (n - size_) * sizeof(T));
        } else {
            for (std::size_t i = size_; i < n; ++i) ::new (static_cast<void*>(data_ + i)) T();
        }
        size_ = n;
    }
    void clear() { resize(0); }
    // Grows to `n` elements whose values are left unset, for a caller that writes every one
    // (in any order) before reading any: no pass over the memory beforehand.
    void resize_for_overwrite(std::size_t n) {
        static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>,
                      "only plain records may be left unset");
        if (n <= size_) {
            size_ = n;
            return;
        }
        reserve(n);
        size_ = n;
    }

private:
    // From kMapBytes on, the table has pages of its own.
    static constexpr std::size_t kMapBytes = std::size_t{1} << 20;
    static constexpr std::size_t kPage = 4096;

    void Reallocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kMapBytes) {
            void* grown = std::realloc(static_cast<void*>(data_), bytes);
            if (!grown) throw std::bad_alloc();
            data_ = static_cast<T*>(grown);
            capacity_ = n;
            return;
        }
        const std::size_t mapped = (bytes + kPage - 1) & ~(kPage - 1);
        void* grown;
        if (mapped_) {
            grown = ::mremap(static_cast<void*>(data_), mapped_, mapped, MREMAP_MAYMOVE);
            if (grown == MAP_FAILED) throw std::bad_alloc();
        } else {
            grown = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (grown == MAP_FAILED) throw std::bad_alloc();
            if (size_) std::memcpy(grown, static_cast<const void*>(data_), size_ * sizeof(T));
            std::free(data_);
        }
        // Huge pages: a table of millions of entries then costs a fault every 2 MiB rather than
        // every 4 KiB (refused where they are switched off, which leaves ordinary pages).
        ::madvise(grown, mapped, MADV_HUGEPAGE);
        data_ = static_cast<T*>(grown);
        gGrowArrayMappedBytes.fetch_add(mapped - mapped_, std::memory_order_relaxed);
        mapped_ = mapped;
        capacity_ = mapped / sizeof(T);
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t mapped_ = 0;  // the bytes mapped for it; 0 while it lives on the heap
};

}  // namespace zv::detail
