// Generic dimensions: parts appended and read by index, no empty box, the parts keeping their place
// when the text follows its base location, and a stream whose part count cannot be right.
#include "entities/dimensions/ZVGenericDim.h"

#include "entities/locations/ZVLocation.h"
#include "platform/objstore/g_stream.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

class ZVGenericDimTest : public ZVPartTestFixture {
protected:
    // Builds a dimension in the world frame whose line, arc and arrowhead arrays are empty, so
    // each test counts its parts from zero.
    ZVGenericDim* Dim(const char* text = "") {
        ZVNoteAttrib a;
        a.font = "DejaVu Sans";
        return Add(store().create<ZVGenericDim>(nullptr, a, ZVMatrix(), zv_string(text), g_array<ZVRefLine>(),
                                                g_array<ZVRefArc>(), g_array<ZVArrowhead>(), nullptr,
                                                nullptr));
    }
};

TEST_F(ZVGenericDimTest, PartsAppendAtTheCountAndReadTheLastPastTheEnd) {
    ZVGenericDim* d = Dim("12");
    ZVRefLine line;
    EXPECT_EQ(d->GetRefLine(0, line), -1);
    // A part may replace an existing one or go in at the count. Index 1 with no lines yet would
    // leave a gap, so it is refused and nothing is added.
    EXPECT_EQ(d->SetRefLine(1, ZVCoord(0, 0, 0), ZVCoord(1, 0, 0)), -1);
    EXPECT_EQ(d->SetRefLine(0, ZVCoord(0, 0, 0), ZVCoord(1, 0, 0)), 0);
    EXPECT_EQ(d->SetRefLine(1, ZVCoord(0, 0, 0), ZVCoord(2, 0, 0)), 0);
    EXPECT_EQ(d->SetRefLine(0, ZVCoord(0, 0, 0), ZVCoord(3, 0, 0)), 0);  // replaces
    EXPECT_EQ(d->GetNumRefLines(), 2);
    // The call returns the index it really read, here 1 and not 99. The end at x = 2 tells the
    // second line from the first, which was replaced by one ending at x = 3.
    EXPECT_EQ(d->GetRefLine(99, line), 1);
    EXPECT_EQ(line.GetEnd(), ZVCoord(2, 0, 0));
    ZVRefArc arc;
    EXPECT_EQ(d->GetRefArc(0, arc), -1);
    ASSERT_EQ(d->SetRefArc(0, ZVRefArc({0, 0, 0}, 1, 0, 1)), 0);
    ASSERT_EQ(d->SetRefArc(1, ZVRefArc({0, 0, 0}, 2, 0, 1)), 0);
    EXPECT_EQ(d->GetRefArc(99, arc), 1);
    EXPECT_EQ(arc.GetRadius(), 2);
    // An empty generic dimension draws no dashed box.
    ZVGenericDim* empty = Dim("");
    ASSERT_EQ(empty->AddToHDB(false), 0);
    EXPECT_FALSE(empty->IsEmpty());
}

TEST_F(ZVGenericDimTest, PartsKeepTheirPlaceWhenTheTextFollowsItsLocation) {
    ZVGenericDim* d = Dim("12");
    ASSERT_EQ(d->SetRefLine(0, ZVCoord(1, 1, 0), ZVCoord(4, 1, 0)), 0);
    ASSERT_EQ(d->SetArrowhead(0, ZVArrowhead(ZVCoord(1, 1, 0), 0.0)), 0);
    auto* point = store().create<ZVLocation>(ZVCoord(5, -2, 0), nullptr, d);
    ASSERT_EQ(d->SetBaseLoc(point), 0);
    // The parts are held in the dimension's own frame, whose offset has just gone from the origin
    // to (5, -2, 0). To stay at (1, 1, 0) in the world, the line's start must now be stored as
    // (-4, 3, 0) while the frame is not turned.
    EXPECT_EQ(d->GetMatrix().GetOffset(), ZVCoord(5, -2, 0));
    ZVRefLine line;
    ASSERT_EQ(d->GetRefLine(0, line), 0);
    ZVCoord s = line.GetStart(), e = line.GetEnd();
    // ToWorld changes its argument in place, so the points are converted as copies.
    d->ToWorld(s);
    d->ToWorld(e);
    EXPECT_EQ(s, ZVCoord(1, 1, 0));
    EXPECT_EQ(e, ZVCoord(4, 1, 0));
    ZVArrowhead arrow;
    ASSERT_EQ(d->GetArrowhead(0, arrow), 0);
    ZVCoord tip = arrow.GetPoint();
    d->ToWorld(tip);
    EXPECT_EQ(tip, ZVCoord(1, 1, 0));
}

TEST_F(ZVGenericDimTest, StoredAndReadBackAndAnImpossibleCountIsRefused) {
    ZVGenericDim* d = Dim("12");
    ASSERT_EQ(d->SetRefLine(0, ZVCoord(1, 1, 0), ZVCoord(4, 1, 0)), 0);
    ASSERT_EQ(d->SetRefArc(0, ZVRefArc({0, 0, 0}, 2, 0.5, 1)), 0);
    ASSERT_EQ(d->SetArrowhead(0, ZVArrowhead(ZVCoord(1, 1, 0), 0.25)), 0);
    doc.NoteState();
    ZVPartDoc copy;
    // Reads the saved bytes into a second document, where the entity is found again by its ID. The
    // sizes and angles used are exact binary fractions, so the comparisons below can ask for
    // equality.
    ASSERT_TRUE(copy.Open(doc.Save(g_encoding::binary)).ok());
    auto* back = ZVGenericDim::downcast(copy.GetDatabase()->entity_lookup(d->GetID()));
    ASSERT_NE(back, nullptr);
    ZVRefArc arc;
    ASSERT_EQ(back->GetRefArc(0, arc), 0);
    EXPECT_EQ(arc, ZVRefArc({0, 0, 0}, 2, 0.5, 1));
    ZVArrowhead arrow;
    ASSERT_EQ(back->GetArrowhead(0, arrow), 0);
    EXPECT_EQ(arrow, ZVArrowhead(ZVCoord(1, 1, 0), 0.25));

    // The note's part, then a line count far beyond the bytes that follow.
    g_stream w(g_stream::file, g_encoding::binary, &store());
    // Writes only the base class part, so the next thing a generic dimension reads is its number
    // of lines.
    d->ZVNote::stream(w);
    std::uint32_t many = 1u << 30;
    // Claims about a thousand million lines with no bytes behind them. The reader must fail the
    // stream and keep no lines.
    w << many;
    const std::string bytes = w.buffer();
    // The reader is given a pointer into the named string, which has to outlive the reading.
    g_stream r(g_stream::file, g_encoding::binary, &store(),
               reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ZVGenericDim bad;
    bad.stream(r);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(bad.GetNumRefLines(), 0);
}

}  // namespace
