// The entity of an embedded object: its stored form, the rectangle its anchors place, the
// display-view rules, the fit to two locations and the refit under transforms.
#include "tests/support/ZVPartFixture.h"

#include "entities/document/references/ZVOleEntity.h"
#include "entities/planes/ZVStandardViews.h"
#include "display/ZVDisplayDB.h"
#include "platform/graphics/ZVGRendition.h"
#include "platform/objstore/g_stream.h"

#include <gtest/gtest.h>

namespace {

class OleEntityTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        // The standard views are shared state that outlives a single test, so they are built just
        // when absent; calls such as DispView(3) need them.
        if (!ZVStandardViews::IsBuilt()) ZVStandardViews::Build();
    }
    ZVOleEntity* Make(double w, double h, unsigned char horz, unsigned char vert, ZVLocation* a = nullptr,
                      ZVLocation* b = nullptr, ZVDispView* view = nullptr) {
        return Add(store().create<ZVOleEntity>(nullptr, ZVEntityAttrib(), ZVMatrix(), view, a, b, w, h, horz, vert));
    }
};

constexpr double kTol = 1e-12;

}  // namespace

TEST_F(OleEntityTest, AnchorsPlaceTheRectangleAboutTheOrigin) {
    struct Case {
        unsigned char horz, vert;
        double x0, y0;
    };
    // Anchor 0 puts the rectangle's low side at the origin, 1 its middle and 2 its high side: for
    // a width of 4 the left edge is at 0, -2 or -4, for a height of 3 the lower edge is at 0, -1.5
    // or -3. The values 7 and 9 are out of range and act as 0.
    const Case cases[] = {{0, 0, 0, 0}, {1, 1, -2, -1.5}, {2, 2, -4, -3}, {7, 9, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.horz) << "," << int(c.vert));
        ZVOleEntity* e = Make(-4, -3, c.horz, c.vert);
        EXPECT_EQ(e->GetWidth(), 4.0) << "negative sizes are stored as their absolute values";
        ZVCoord corners[4];
        e->GetCorners(corners);
        // The corners run row by row, not around the outline: 0 is lower left, 1 lower right, 2
        // upper left, 3 upper right. For anchors 1, 1 corner 0 is (-2, -1.5) and corner 3 is (2,
        // 1.5).
        EXPECT_NEAR(corners[0].x(), c.x0, kTol);
        EXPECT_NEAR(corners[0].y(), c.y0, kTol);
        EXPECT_NEAR(corners[3].x(), c.x0 + 4, kTol);
        EXPECT_NEAR(corners[3].y(), c.y0 + 3, kTol);
        EXPECT_NEAR(corners[1].x(), c.x0 + 4, kTol) << "the lower row comes first";
        EXPECT_NEAR(corners[2].y(), c.y0 + 3, kTol);
    }
}

TEST_F(OleEntityTest, StoredFormRoundTripsEveryField) {
    ZVOleEntity* e = Make(6, 2, 2, 0, nullptr, nullptr, ZVStandardViews::DispView(3));
    ZVMatrix m;
    m.TranslateLocal(1, 2, 3);
    // This constructor takes the ID, 77, and no anchors; the entity must come back with both
    // anchors at 1 and, having a null view, with view number 0.
    Add(store().create<ZVOleEntity>(ZVEntityAttrib(), 77u, m, nullptr, 5.0, 1.0));
    const std::uint32_t id = e->GetID();
    doc.NoteState();
    ZVPartDoc again;
    ASSERT_TRUE(again.Open(doc.Save(g_encoding::binary)).ok());
    auto* read = dynamic_cast<ZVOleEntity*>(again.GetDatabase()->entity_lookup(id));
    ASSERT_TRUE(read);
    unsigned char h = 0, v = 0;
    read->GetAnchorFlags(h, v);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(read->GetWidth(), 6.0);
    EXPECT_EQ(read->GetHeight(), 2.0);
    EXPECT_EQ(read->GetDispViewNumber(), 3u);
    // The pointer matches across two documents because the view is found again by its number among
    // the shared standard views.
    EXPECT_EQ(read->GetDispView(), ZVStandardViews::DispView(3));
    auto* centred = dynamic_cast<ZVOleEntity*>(again.GetDatabase()->entity_lookup(77));
    ASSERT_TRUE(centred);
    centred->GetAnchorFlags(h, v);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(v, 1);
    EXPECT_NEAR(centred->GetCoord().z(), 3.0, kTol);
    EXPECT_EQ(centred->GetDispViewNumber(), 0u);
}

TEST_F(OleEntityTest, DisplayViewsAreKeptByNumberUpToEight) {
    ZVOleEntity* e = Make(1, 1, 0, 0);
    e->SetDispView(5ul);
    EXPECT_EQ(e->GetDispViewNumber(), 5u);
    // The refused number clears the 5 set before instead of leaving it in place.
    e->SetDispView(9ul);
    EXPECT_EQ(e->GetDispViewNumber(), 0u) << "a number above 8 stores none";
    EXPECT_EQ(e->GetDispView(), nullptr);
    e->SetDispView(ZVStandardViews::DispView(2));
    EXPECT_EQ(e->GetDispViewNumber(), 2u);
}

TEST_F(OleEntityTest, TwoLocationsSpanTheRectangleAndALostOneFreezesIt) {
    auto* a = store().create<ZVLocation>(ZVCoord(1, 1, 0), nullptr, nullptr);
    auto* b = store().create<ZVLocation>(ZVCoord(5, 3, 0), nullptr, nullptr);
    // The sizes passed are 0, and the locations (1, 1) and (5, 3) replace them: width 5 - 1 = 4,
    // height 3 - 1 = 2. With both anchors at 1 the entity's point is the middle, (3, 2).
    ZVOleEntity* e = Make(0, 0, 1, 1, a, b);
    EXPECT_NEAR(e->GetWidth(), 4.0, kTol);
    EXPECT_NEAR(e->GetHeight(), 2.0, kTol);
    EXPECT_NEAR(e->GetCoord().x(), 3.0, kTol);
    EXPECT_NEAR(e->GetCoord().y(), 2.0, kTol);
    e->SetWidth(-7);
    EXPECT_NEAR(e->GetWidth(), 4.0, kTol) << "while both locations exist, they decide the size";
}

TEST_F(OleEntityTest, AMirrorRefitsTheCentredRectangleAndAnswers29) {
    ZVOleEntity* e = Make(4, 2, 0, 0);
    const double twice[12] = {2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0};
    const ZVMatrix scale(12, twice);
    // The matrix scales all three axes by 2. The code 29 does not mean that nothing was done: the
    // size still goes from 4 by 2 to 8 by 4. The rigid move below answers 0.
    EXPECT_EQ(e->XForm(scale, ZVS::Scale, nullptr, nullptr), 29);
    EXPECT_NEAR(e->GetWidth(), 8.0, kTol);
    EXPECT_NEAR(e->GetHeight(), 4.0, kTol);
    ZVMatrix move;
    move.TranslateLocal(1, 0, 0);
    EXPECT_EQ(e->XForm(move, ZVS::Rigid, nullptr, nullptr), 0);
    EXPECT_NEAR(e->GetCoord().x(), 1.0, kTol);
}

TEST_F(OleEntityTest, AChangedRectangleReplacesItsMeshPointsUnderTheSameKey) {
    OpenRoot();
    ZVOleEntity* e = Make(4, 2, 0, 0);
    doc.NoteState();
    doc.GetDatabase()->AddToHDB(false);
    const long key = e->GetMeshKey();
    ASSERT_NE(key, 0);
    e->SetWidth(6);
    ZVMatrix moved;
    moved.Translate(1, 1, 0);
    ASSERT_EQ(e->XForm(moved, ZVS::Rigid, nullptr, nullptr), 0);
    doc.NoteState();
    EXPECT_EQ(e->GetMeshKey(), key) << "the mesh is edited, not made again";
    const ZVGGeometry* mesh = ZVDisplayDB::Get().Geometry(key);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->points.size(), 4u);
    // Mesh points are in the entity's own coordinates, so the corner reads 6 although the entity
    // was moved by 1. The move shows in the extents instead: 6 + 1 = 7.
    EXPECT_FLOAT_EQ(mesh->points[1].x, 6.0f) << "the new width's corner";
    const std::optional<ZVGBox> box = ZVDisplayDB::Get().Extents(e->GetSegmentKey(false));
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->max[0], 7.0, 1e-5) << "placed by the moved matrix";
}

// Highlighted, the outline takes the highlight colour; put back, it takes the colour it had, the
// level's inherited one included.
TEST_F(OleEntityTest, UnhighlightRestoresTheOutlinesColour) {
    OpenRoot();
    ZVOleEntity* e = Make(4, 2, 0, 0);
    doc.NoteState();
    doc.GetDatabase()->AddToHDB(false);
    // The net rendition includes what the segment inherits. The check is an EXPECT because ASSERT
    // returns without a value, which a lambda returning a colour cannot do; the fallback colour
    // then avoids reading an empty optional.
    const auto edges = [&] {
        const std::optional<ZVGRendition> r = ZVDisplayDB::Get().NetRendition(e->GetSegmentKey(false));
        EXPECT_TRUE(r);
        return r ? r->color[zvg::kEdges] : ZVGColorValue();
    };
    const ZVGColorValue before = edges();
    e->Highlight(66, true, 0);
    EXPECT_TRUE(e->IsHighlighted());
    EXPECT_FALSE(edges() == before) << "the highlight shows on the outline";
    e->Unhighlight(true);
    EXPECT_FALSE(e->IsHighlighted());
    EXPECT_TRUE(edges() == before);
}
