#pragma once
// A counted array of values that streams inside its holder: numbers (streamed at the fixed width
// of T; use std::uint32_t where a stored format says "ulong") or sub-atoms with their own stream.
// Reading checks the stored count against the bytes left before it allocates anything.
#include "platform/objstore/g_stream.h"

#include <cstdint>
#include <type_traits>
#include <vector>

template <typename T>
class g_array : public std::vector<T> {
public:
    using std::vector<T>::vector;

    void stream(g_stream& s) {
        std::uint32_t n = static_cast<std::uint32_t>(this->size());
        s << n;
        if (s.is_reading()) {
            this->clear();
            if (!s.ok()) return;
            // The text form needs at least two bytes a value, the binary form the value's width.
            constexpr std::size_t width = std::is_arithmetic_v<T> ? sizeof(T) : 1;
            const std::size_t least = s.encoding() == g_encoding::binary ? width : 2;
            if (!s.holds(static_cast<std::uint64_t>(n) * least))
                return s.fail("an array in the stream has an impossible count");
            this->resize(n);
        }
        for (T& v : *this) {
            if constexpr (std::is_same_v<T, bool>) {
                bool b = v;
                s << b;
                v = b;
            } else {
                s << v;
            }
            if (!s.ok()) break;
        }
    }
};
