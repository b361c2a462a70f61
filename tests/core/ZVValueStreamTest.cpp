// Coordinates and matrices are sub-atoms: they stream inside their holder, in both stream kinds
// and both encodings, and read back bit for bit.
#include "core/ZVCoor4D.h"
#include "core/ZVCoord.h"
#include "core/ZVCoord2D.h"
#include "core/ZVMatrix.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "platform/objstore/zv_stored.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ValueHolder : public zv_stored<ValueHolder, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"T", "ValueHolder", "TVAL", 1};
    // The order here is the order in the stream, and the same line serves writing and reading, so
    // a change affects both directions.
    void stream(g_stream& s) override { s << point << flat << weighted << matrix; }
    ZVCoord point;
    ZVCoord2D flat;
    ZVCoor4D weighted;
    ZVMatrix matrix;
};

std::vector<double> Stored(const ZVMatrix& m) { return {m.StoredValues().begin(), m.StoredValues().end()}; }

struct Form {
    const char* what;
    std::vector<double> values;
};
// The number of values tells the forms apart: 0, 1, 3, 4, 9, 12 or 16. The undo test also relies
// on the order and starts from entry 5.
const Form kForms[] = {
    {"identity", {}},
    {"view code", {5}},
    {"offset", {1.5, -2, 1e-300}},
    {"view and offset", {7, 1, 2, 3}},
    {"3x3", {0, 1, 0, -1, 0, 0, 0, 0, 1}},
    {"3x3 and offset", {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 20, 30}},
    {"4x4", {1, 0, 0, 0.5, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 2}},
};

}  // namespace

TEST(ZVValueStream, EveryMatrixFormAndTheCoordinatesRoundTripInFiles) {
    g_register_types<ValueHolder>();
    for (const Form& f : kForms) {
        for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
            SCOPED_TRACE(std::string(f.what) + (enc == g_encoding::binary ? " binary" : " text"));
            ZVStore store;
            auto* h = store.create<ValueHolder>();
            // 0.1 and 1/3 have no exact binary form, so the text encoding must write enough digits
            // to give back the same double.
            h->point = ZVCoord(0.1, -1e-17 * 1e5, 1.0 / 3);
            h->flat = ZVCoord2D(2.5, 1);
            h->flat.y(-0.0);  // the single setter stores as given: a negative zero must survive
            h->weighted = ZVCoor4D(1, 2, 3, 0.25);
            ASSERT_TRUE(h->matrix.SetStoredValues(f.values));
            ZVStore other;
            auto read = other.read(store.write(enc));
            ASSERT_TRUE(read.ok()) << read.error().message;
            auto* c = static_cast<ValueHolder*>(read->front());
            EXPECT_EQ(Stored(c->matrix), f.values);
            EXPECT_EQ(c->point.x(), h->point.x());
            EXPECT_EQ(c->point.y(), h->point.y());
            EXPECT_EQ(c->point.z(), h->point.z());
            EXPECT_EQ(c->flat.x(), 2.5);
            // The sign bit is tested because -0.0 == 0.0 holds, and a plain comparison would miss
            // a lost sign.
            EXPECT_TRUE(std::signbit(c->flat.y()));
            EXPECT_EQ(c->weighted.w(), 0.25);
        }
    }
}

TEST(ZVValueStream, UndoRestoresTheStoredForm) {
    ZVStore store;
    auto* h = store.create<ValueHolder>();
    ASSERT_TRUE(h->matrix.SetStoredValues(kForms[5].values));
    store.note_state();
    for (const Form& f : kForms) {
        // The backup comes before the changes, so that undo has the old matrix and point to return
        // to.
        h->backup();
        ASSERT_TRUE(h->matrix.SetStoredValues(f.values));
        // Marks each state with its value count, so a point and a matrix restored from different
        // states would show.
        h->point = ZVCoord(f.values.size(), 0, 0);
        store.note_state();
    }
    // The test i-- > 0 lowers i before the body runs. The first undo drops the 4x4 and must show
    // entry 5, the sixth must show entry 0, and the state noted before the loop is not reached.
    for (std::size_t i = std::size(kForms) - 1; i-- > 0;) {
        ASSERT_TRUE(store.undo());
        EXPECT_EQ(Stored(h->matrix), kForms[i].values) << kForms[i].what;
        EXPECT_EQ(h->point.x(), static_cast<double>(kForms[i].values.size()));
    }
}

TEST(ZVValueStream, MoreThanSixteenMatrixValuesAreRefused) {
    g_stream w(g_stream::file, g_encoding::binary, nullptr);
    std::vector<double> seventeen(17, 1.0);
    // One value more than the largest form holds, written directly as an array because no matrix
    // here could supply it.
    w.stream_array(seventeen, 17);
    const std::string bytes = w.buffer();
    g_stream r(g_stream::file, g_encoding::binary, nullptr, reinterpret_cast<const std::uint8_t*>(bytes.data()),
               bytes.size());
    ZVMatrix m;
    m.stream(r);
    EXPECT_FALSE(r.ok());
    // The refused read leaves the matrix in its empty form, with no part of the values taken over.
    EXPECT_EQ(m.Count(), 0u);
}
