/*
 * Checks that arrays of numbers and of small structs come back equal after a store is written and
 * read, and that a count larger than the remaining bytes fails the stream. The holder streams its
 * three arrays through one method for both directions, so their order there is the stored order.
 */
#include "ObjStoreTestAtoms.h"
#include "platform/objstore/g_array.h"

#include <gtest/gtest.h>

namespace {

struct Pair2 {
    double a = 0, b = 0;
    void stream(g_stream& s) { s << a << b; }
    bool operator==(const Pair2& o) const { return a == o.a && b == o.b; }
};

class ArrayHolder : public zv_stored<ArrayHolder, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"T", "ArrayHolder", "TARR", 1};
    void stream(g_stream& s) override { s << ids << params << points; }
    g_array<std::uint32_t> ids;
    g_array<double> params;
    g_array<Pair2> points;
};

}  // namespace

TEST(GArray, RoundTripsNumbersAndSubAtomsInBothEncodings) {
    g_register_types<ArrayHolder>();
    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        ZVStore store;
        auto* h = store.create<ArrayHolder>();
        // 4294967295 is the largest 32-bit value and -1e-310 lies below the normal range of a
        // double, so both encodings must keep such extremes exactly.
        h->ids = {7, 0, 4294967295u};
        h->params = {0.25, -1e-310};
        h->points = {{1, 2}, {3, 4}};
        ZVStore other;
        auto read = other.read(store.write(enc));
        ASSERT_TRUE(read.ok()) << read.error().message;
        auto* c = static_cast<ArrayHolder*>(read->front());
        EXPECT_EQ(c->ids, h->ids);
        EXPECT_EQ(c->params, h->params);
        EXPECT_EQ(c->points, h->points);
    }
}

TEST(GArray, ACountBeyondTheBytesLeftIsRefusedBeforeAllocating) {
    g_stream w(g_stream::file, g_encoding::binary, nullptr);
    // 0x40000000 doubles would need 8 GiB, while the 16 bytes appended below hold only two.
    std::uint32_t huge = 0x40000000;
    w << huge;
    const std::string bytes = w.buffer() + std::string(16, '\0');
    g_stream r(g_stream::file, g_encoding::binary, nullptr, reinterpret_cast<const std::uint8_t*>(bytes.data()),
               bytes.size());
    g_array<double> values;
    values.stream(r);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(values.empty());
}
