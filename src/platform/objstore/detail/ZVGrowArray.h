#pragma once
// A vector for tables that grow by the million one element at a time (the store's atom table,
// the records of an undo step, the ID table): its memory grows with realloc, which for large
// blocks moves the pages themselves instead of copying every element into a fresh block (and
// touching both) at each doubling. Elements are moved by copying their bytes, so T must be
// trivially relocatable: it may own things, but nothing may point at an element itself.
// The subset of std::vector's interface the store uses.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace zv::detail {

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
          capacity_(std::exchange(o.capacity_, 0)) {}
    ZVGrowArray& operator=(ZVGrowArray o) noexcept {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        std::swap(capacity_, o.capacity_);
        return *this;
    }
    ~ZVGrowArray() {
        clear();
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
        if (n < size_) {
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

private:
    void Reallocate(std::size_t n) {
        void* grown = std::realloc(static_cast<void*>(data_), n * sizeof(T));
        if (!grown) throw std::bad_alloc();
        data_ = static_cast<T*>(grown);
        capacity_ = n;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace zv::detail
