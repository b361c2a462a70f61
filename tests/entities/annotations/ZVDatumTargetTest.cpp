// Datum target symbols: the leader of each style (none at all for style 0), the pointed variants
// that face the target, the outside size, the target marks, the include symbols they draw from,
// and the stream.
#include "display/ZVDatumTargetSymbols.h"
#include "entities/annotations/ZVDatumTarget.h"
#include "entities/curves/ZVLine.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVEntityMoves.h"
#include "entities/text/ZVTextEdit.h"
#include "platform/objstore/ZVStore.h"
#include "tests/entities/annotations/ZVGdtFixture.h"

#include <gtest/gtest.h>

namespace {

class ZVDatumTargetTest : public ZVGdtTestFixture {
protected:
    ZVDatumTarget* Target(const char* size, unsigned char style, unsigned char mark, bool outside,
                          bool movable, ZVCoord at) {
        ZVLocation* where = store().create<ZVLocation>(at, nullptr, nullptr);
        return static_cast<ZVDatumTarget*>(
            store().adopt(std::make_unique<ZVDatumTarget>(Holder(), Attrib(), ZVMatrix(), nullptr, size, "A1",
                                                          style, mark, outside, movable, where, nullptr)));
    }
};

TEST_F(ZVDatumTargetTest, LeaderStyleZeroLaysOutAndDrawsNoLeaderOrMark) {
    ZVDatumTarget* t = Target("6", 0, 1, false, false, ZVCoord(-10 * h, -6 * h, 0));
    t->BuildLeaders();
    EXPECT_EQ(t->GetLeader().GetNumPoints(), 0u);
    ASSERT_EQ(t->AddToHDB(false), 0);
    EXPECT_TRUE(Points(t, "").empty()) << "no leader and no cross in the symbol's own segment";

    // With a leader the cross stands on the target.
    t->SetLeaderStyle(3);
    ASSERT_EQ(t->GetLeader().GetNumPoints(), 3u);
    EXPECT_EQ(t->GetArrowStyle(), 255);
    ASSERT_EQ(t->AddToHDB(false), 0);
    const std::vector<ZVGPoint> drawn = Points(t, "");
    EXPECT_FALSE(drawn.empty());
    EXPECT_NEAR(MinY(drawn), -6 * h - h, 1e-6) << "the cross's arm below the target";
}

TEST_F(ZVDatumTargetTest, EditRunsItsSheetAsOneUndoStepOrAnswersThirteenWithoutOne) {
    ZVDatumTarget* t = Add(store().create<ZVDatumTarget>(
        nullptr, Attrib(), ZVMatrix(), nullptr, "6", "A1", std::uint8_t{1}, std::uint8_t{1}, false, false,
        store().create<ZVLocation>(ZVCoord(-4, -3, 0), nullptr, nullptr), nullptr));
    doc.NoteState();
    EXPECT_EQ(t->Edit(ZVCoord()), static_cast<Events>(13)) << "no sheet registered";
    EXPECT_STREQ(t->GetDatumText(), "A1");

    static bool ok = false;
    ZVTextEdit::Register(ZVTextEdit::Sheet::DatumTarget, [](ZVEntity& e) {
        static_cast<ZVDatumTarget&>(e).SetDatumText("B2");
        return ok;
    });
    ok = false;
    EXPECT_EQ(t->Edit(ZVCoord()), static_cast<Events>(13));
    EXPECT_STREQ(t->GetDatumText(), "A1") << "cancelled: taken back";
    ok = true;
    EXPECT_EQ(t->Edit(ZVCoord()), static_cast<Events>(0));
    ZVTextEdit::Register(ZVTextEdit::Sheet::DatumTarget, nullptr);
    EXPECT_STREQ(t->GetDatumText(), "B2");
    ASSERT_TRUE(doc.Undo());
    EXPECT_STREQ(t->GetDatumText(), "A1");
}

TEST_F(ZVDatumTargetTest, TheLeaderRunsFromTheTargetToTheCircleOrThePointedSide) {
    // Not movable: to the circle's point facing the target, then hidden to the centre.
    ZVDatumTarget* fixed = Target("", 1, 0, false, false, ZVCoord(0, -10 * h, 0));
    ASSERT_EQ(fixed->GetLeader().GetNumPoints(), 3u);
    EXPECT_EQ(fixed->GetLeader().GetPoint(0), ZVCoord(0, -10 * h, 0));
    EXPECT_NEAR(fixed->GetLeader().GetPoint(1).x(), 0, 1e-12);
    EXPECT_NEAR(fixed->GetLeader().GetPoint(1).y(), -1.75 * h, 1e-12);
    EXPECT_EQ(fixed->GetLeader().GetBlanks(), g_array<int>{1});
    EXPECT_EQ(fixed->GetTargetLoc(), nullptr) << "a fixed point is used once";
    EXPECT_STREQ(fixed->IncludeSegment(), ZVDatumTargetSymbols::Segment(ZVDatumTargetSymbols::Plain));

    // Movable: to the tip of the pointed side that faces the target.
    struct Case {
        double x;
        ZVDatumTargetSymbols::Variant variant;
    } cases[] = {{-12 * h, ZVDatumTargetSymbols::Left}, {12 * h, ZVDatumTargetSymbols::Right}};
    for (const Case& c : cases) {
        ZVDatumTarget* t = Target("", 1, 0, false, true, ZVCoord(c.x, 3 * h, 0));
        ASSERT_EQ(t->GetLeader().GetNumPoints(), 2u);
        EXPECT_EQ(t->GetLeader().GetPoint(1), ZVCoord(c.x < 0 ? -4 * h : 4 * h, 0, 0));
        EXPECT_STREQ(t->IncludeSegment(), ZVDatumTargetSymbols::Segment(c.variant));
    }

    // Outside takes its own variant only with a size text.
    EXPECT_STREQ(Target("", 1, 0, true, false, ZVCoord(0, -10, 0))->IncludeSegment(),
                 ZVDatumTargetSymbols::Segment(ZVDatumTargetSymbols::Plain));
    EXPECT_STREQ(Target("8", 1, 0, true, false, ZVCoord(0, -10, 0))->IncludeSegment(),
                 ZVDatumTargetSymbols::Segment(ZVDatumTargetSymbols::Outside));

    ZVDatumTarget* t = Target("", 1, 0, false, false, ZVCoord(0, -10, 0));
    EXPECT_EQ(t->SetLocation(1, nullptr), 29);
    t->SetLeaderStyle(5);
    t->SetTargetPoint(3);
    EXPECT_EQ(t->GetLeaderStyle(), 1);
    EXPECT_EQ(t->GetTargetPoint(), 0);
}

TEST_F(ZVDatumTargetTest, TheIncludeSymbolsAreBuiltOnceInUnitHeight) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVDatumTargetSymbols::Build(db);
    std::vector<std::size_t> counts;
    for (int v = 0; v < ZVDatumTargetSymbols::Count; ++v) {
        const ZVGKey key =
            db.FindSegment(ZVDatumTargetSymbols::Segment(static_cast<ZVDatumTargetSymbols::Variant>(v)));
        ASSERT_NE(key, 0) << v;
        counts.push_back(db.ShowContents(key, "geometry").size());
        EXPECT_GT(counts.back(), 1u) << v << ": the circle and its lines";
    }
    ZVDatumTargetSymbols::Build(db);
    for (int v = 0; v < ZVDatumTargetSymbols::Count; ++v) {
        const ZVGKey key =
            db.FindSegment(ZVDatumTargetSymbols::Segment(static_cast<ZVDatumTargetSymbols::Variant>(v)));
        EXPECT_EQ(db.ShowContents(key, "geometry").size(), counts[static_cast<std::size_t>(v)])
            << "built once";
    }
    // The right variant's divider runs from the far side of the circle to beyond the point.
    const ZVGKey right = db.FindSegment(ZVDatumTargetSymbols::Segment(ZVDatumTargetSymbols::Right));
    double lo = 1e9, hi = -1e9;
    for (const ZVGContent& c : db.ShowContents(right, "line"))
        for (const ZVGPoint& p : db.Geometry(c.key)->points)
            lo = std::min<double>(lo, p.x), hi = std::max<double>(hi, p.x);
    EXPECT_NEAR(lo, -1.75, 1e-6);
    EXPECT_NEAR(hi, 4, 1e-6);
}

TEST_F(ZVDatumTargetTest, TheStreamKeepsTextsStylesAndLeader) {
    ZVDatumTarget* t = Add(Target("12 \"x\"", 2, 2, true, true, ZVCoord(-8, 3, 0)));
    ZVStore again;
    auto read = again.read(store().write({t}, g_encoding::binary));
    ASSERT_TRUE(read.ok()) << read.error().message;
    const ZVDatumTarget* back = nullptr;
    for (GAtom* a : *read)
        if (auto* x = dynamic_cast<ZVDatumTarget*>(a)) back = x;
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->GetSizeText(), "12 \"x\"");
    EXPECT_STREQ(back->GetDatumText(), "A1");
    EXPECT_EQ(back->GetLeaderStyle(), 2);
    EXPECT_EQ(back->GetTargetPoint(), 2);
    EXPECT_TRUE(back->IsOutside());
    EXPECT_TRUE(back->IsMovable());
    EXPECT_EQ(back->GetLeader(), t->GetLeader());
}

// A drag that lands 5 to the right, as the selection layer's would.
struct Drag : ZVEntityMoves {
    Events Move(ZVEntity& entity, Kind, const ZVCoord&) override {
        return static_cast<Events>(Translate(entity, ZVCoord(5, 0, 0)));
    }
};

TEST_F(ZVDatumTargetTest, AMoveTakesTheSymbolAndLeavesTheLeaderOnItsTarget) {
    ZVLine* edge = Line(ZVCoord(-20, -10, 0), ZVCoord(-30, -10, 0));
    ZVDatumTarget* t = Add(static_cast<ZVDatumTarget*>(store().adopt(std::make_unique<ZVDatumTarget>(
        nullptr, Attrib(), ZVMatrix(), nullptr, "", "A1", std::uint8_t{1}, std::uint8_t{0}, false, false,
        store().create<ZVEndEntLoc>(E(edge), true, 1, nullptr, nullptr), nullptr))));
    EXPECT_EQ(t->Move(ZVCoord()), static_cast<Events>(13)) << "no drag registered";
    Drag drag;
    ZVEntityMoves::Set(&drag);
    const Events moved = t->Move(ZVCoord());
    ZVEntityMoves::Set(nullptr);
    ASSERT_EQ(moved, static_cast<Events>(0));
    ZVCoord origin(0, 0, 0), tip = t->GetLeader().GetTip();
    t->ToWorld(origin);
    t->ToWorld(tip);
    EXPECT_NEAR((origin - ZVCoord(5, 0, 0)).Magnitude(), 0, 1e-9);
    EXPECT_NEAR((tip - ZVCoord(-20, -10, 0)).Magnitude(), 0, 1e-9) << "still on the target";
}

}  // namespace
