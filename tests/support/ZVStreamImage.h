#pragma once
// Stored images for round-trip tests: write a value, read it back, compare what the two give.
// StreamImage / FromStreamImage take an atom or record of the object store (its `stream`, or
// `<<` for values streamed that way); ArchiveImage / FromArchiveImage a record of the framework
// archive (its `Serialize`).
#include "platform/objstore/g_stream.h"
#include "platform/storage/ZVArchive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zv_test_detail {
template <class T>
void Stream(g_stream& s, T& value) {
    if constexpr (requires { value.stream(s); }) {
        value.stream(s);
    } else {
        s << value;
    }
}
}  // namespace zv_test_detail

// What `value` writes into a stream of its own, outside any store. (Writing does not change it;
// streams take one function for both directions.)
template <class T>
std::string StreamImage(T& value, g_encoding encoding = g_encoding::binary,
                        g_stream::Kind kind = g_stream::file) {
    g_stream out(kind, encoding, nullptr);
    zv_test_detail::Stream(out, value);
    return out.buffer();
}

// Reads `image` into `into`; false (and a test failure) when the stream refuses it.
template <class T>
bool ReadStreamImage(const std::string& image, T& into, g_encoding encoding = g_encoding::binary,
                     g_stream::Kind kind = g_stream::file) {
    g_stream in(kind, encoding, nullptr, reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
    zv_test_detail::Stream(in, into);
    EXPECT_TRUE(in.ok()) << in.error();
    return in.ok();
}

// A default-made T read from `image`.
template <class T>
T FromStreamImage(const std::string& image, g_encoding encoding = g_encoding::binary) {
    T back;
    ReadStreamImage(image, back, encoding);
    return back;
}

// The record's archive bytes (it is copied first: Serialize is one function for both directions).
template <class T>
std::vector<std::uint8_t> ArchiveImage(const T& record) {
    T copy(record);
    ZVArchive ar;
    copy.Serialize(ar);
    return ar.Bytes();
}

// A default-made T read from `bytes`, which it must take whole without a fault.
template <class T>
T FromArchiveImage(const std::vector<std::uint8_t>& bytes) {
    T back;
    ZVArchive ar(bytes);
    back.Serialize(ar);
    EXPECT_FALSE(ar.Failed()) << ar.Error();
    EXPECT_TRUE(ar.AtEnd());
    return back;
}
