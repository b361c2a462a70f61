// Cutting a section view: what the pieces show, the hatches of their cut faces, entities that keep
// their IDs across a recut, and cuts that cannot be made leaving the view as it was.
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVSectionCutScope.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/solids/ZVSolid.h"
#include "entities/text/ZVNote.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/bodies/ZVModellerMassProps.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <typeinfo>

namespace {

class ZVSectionViewCutTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        (void)doc.GetDatabase()->SetActiveLevel(level);
    }
    ZVSolid* Box(const ZVCoord& corner, double size = 10) {
        auto box = ZVModellerPrimitives::Box(corner, size, size, size);
        EXPECT_TRUE(box.ok());
        ZVSolid* solid = doc.InsertBody(*box);
        EXPECT_NE(solid, nullptr);
        return solid;
    }
    // A horizontal line through x = 5 from y = -20, with `planes` segments (joints every 40 units).
    ZVCuttingPlaneLine* Line(int planes, double x = 5) {
        auto* line = Add(store().create<ZVCuttingPlaneLine>());
        for (int k = 0; k < 2 * planes + 1; ++k) {
            line->AddPosition(k == 0 || k == 2 * planes ? 0 : 1);
            line->SetCoord(static_cast<unsigned>(k), ZVCoord(x, -20 + 20 * k, 0));
        }
        return line;
    }
    ZVSectionView* View(ZVCuttingPlaneLine* line, std::vector<ZVSolid*> cut,
                        std::vector<ZVSolid*> others = {}) {
        auto* view = Add(store().create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr));
        view->SetCuttingPlaneLine(line);
        view->SetSectionedSolids(cut);
        view->SetOtherSolids(others);
        return view;
    }
    static ZVCoord Normal(ZVCuttingPlaneLine* line) {
        unsigned char u1 = 0, u2 = 0;
        ZVCoord p1, p2, normal;
        double angle = 0;
        EXPECT_EQ(line->GetPlaneData(0, u1, p1, u2, p2, normal, angle), 0);
        return normal;
    }
    static double Volume(const ZVSolid* solid) {
        auto props =
            ZVModellerMassProps::VolumeProperties(solid->GetBody(), ZVCoord(0, 0, 0), ZVCoord(0, 0, 1), 1e-6);
        return props.ok() ? props->volume : -1.0;
    }
    // The entities of the view that border a cut face.
    static std::set<ZVEntity*> HatchBorders(const ZVSectionView& view) {
        std::set<ZVEntity*> out;
        for (std::size_t i = 0; i < view.GetNumPlanes(); ++i)
            for (auto kind : {ZVSectionViewPlane::VisibleHatch, ZVSectionViewPlane::ExteriorHatch})
                for (ZVEntity* e : view.GetPlane(i)->Map(kind).values()) out.insert(e);
        return out;
    }
};

TEST_F(ZVSectionViewCutTest, ACutDrawsThePiecesHatchesTheirCutFacesAndLeavesTheBodiesAlone) {
    ZVSolid* solid = Box(ZVCoord(0, 0, 0));
    ZVSectionView* view = View(Line(1), {solid});
    const double before = Volume(solid);
    {
        ZVSectionFlagScope creating(g_bCreatingSectionView, true);
        ASSERT_EQ(view->CutSolids(nullptr, false), 0);
    }
    EXPECT_FALSE(view->IsRecutPending());
    EXPECT_NEAR(Volume(solid), before, 1e-9) << "the cut works on copies";
    EXPECT_EQ(ClearSectionCutAttributes(*doc.GetModellerPart()), 0) << "no body keeps a mark of the cut";
    const std::set<ZVEntity*> borders = HatchBorders(*view);
    EXPECT_EQ(borders.size(), 4u) << "the square cut face";
    ZVHatch* hatch = view->GetHatch(solid);
    ASSERT_NE(hatch, nullptr);
    EXPECT_TRUE(view->contains_entity(hatch));
    EXPECT_EQ(hatch->GetBorderEntities().size(), 4u);
    EXPECT_GT(hatch->GetNumLines(), 0u);
    EXPECT_GT(view->GetHalfHeight(), 0.0);
    // Every entity made is a member of the view.
    for (ZVEntity* e : view->GetAllEntities()) EXPECT_TRUE(view->contains_entity(e));
}

// An aligned line's second arm turned off the first one's line: its pieces are turned back into
// the first plane about the centre, so a cylinder about the centre shows the same cut faces as on a
// straight line; a turn under 0.0001 is none.
TEST_F(ZVSectionViewCutTest, TheAlignedLinesSecondArmIsTurnedIntoTheFirstPlane) {
    auto cylinder = ZVModellerPrimitives::Cylinder(ZVCoord(0, 0, 0), ZVCoord(0, 0, 1), 10, 10);
    ASSERT_TRUE(cylinder.ok());
    ZVSolid* solid = doc.InsertBody(*cylinder);
    ASSERT_NE(solid, nullptr);
    // Centre, the first arm down the y axis, the second up it turned by `turn`.
    const auto aligned = [&](double turn) {
        auto* line = Add(store().create<ZVCuttingPlaneLine>());
        line->SetType(ZVCuttingPlaneLine::Aligned);
        const double up = std::numbers::pi / 2 + turn;
        const ZVCoord arm2(std::cos(up), std::sin(up), 0);
        const ZVCoord points[] = {ZVCoord(0, 0, 0), ZVCoord(0, -15, 0), ZVCoord(0, -20, 0), arm2 * 15, arm2 * 20};
        const unsigned char uses[] = {3, 1, 0, 1, 0};
        for (unsigned k = 0; k < 5; ++k) {
            line->AddPosition(uses[k]);
            line->SetCoord(k, points[k]);
        }
        return line;
    };
    // The cut faces' outer edges as the view shows them (those through the centre left out): their
    // lengths, and how far any of their ends lies off the view's plane.
    struct Borders {
        std::vector<double> lengths;
        double offPlane = 0;
        int alongCentre = 0;  // lines lying along the centre line of the view
    };
    const auto borders = [&](double turn) {
        ZVSectionView* view = View(aligned(turn), {solid});
        EXPECT_EQ(view->CutSolids(nullptr, false), 0) << turn;
        Borders out;
        for (ZVEntity* e : HatchBorders(*view)) {
            auto* l = dynamic_cast<ZVLine*>(e);
            if (l == nullptr) continue;
            const ZVCoord a = l->GetWorldStart(), b = l->GetWorldEnd();
            out.offPlane = std::max({out.offPlane, std::fabs(a[2]), std::fabs(b[2])});
            if (std::fabs(a[1]) < 1e-9 && std::fabs(b[1]) < 1e-9) {
                ++out.alongCentre;
                continue;
            }
            out.lengths.push_back(std::round(l->Length() * 1e6) / 1e6);
        }
        std::sort(out.lengths.begin(), out.lengths.end());
        return out;
    };
    const Borders straight = borders(0.0);
    ASSERT_EQ(straight.lengths.size(), 6u);
    EXPECT_EQ(straight.alongCentre, 0);
    for (double turn : {0.5, -0.3}) {
        const Borders turned = borders(turn);
        EXPECT_EQ(turned.lengths, straight.lengths) << turn;
        EXPECT_EQ(turned.alongCentre, straight.alongCentre) << turn << ": no gap is closed across the centre";
        EXPECT_LT(turned.offPlane, 1e-9) << turn << ": turned back about the centre into the first plane";
    }
    EXPECT_GT(borders(0.00005).offPlane, 1e-4) << "too small a turn is left as it is";
}

// A new view leaves its pieces' attributes to their model entities: the cut face's borders take
// the colour of the faces they were cut from until a sub-attribute says otherwise.
TEST_F(ZVSectionViewCutTest, ANewViewDrawsItsPiecesInTheirModelEntitiesAttributes) {
    ZVSolid* solid = Box(ZVCoord(0, 0, 0));
    for (ZVSolidFace* f : solid->GetFaces()) ASSERT_EQ(static_cast<ZVEntity*>(f)->SetColor(12), 0);
    ZVSectionView* view = View(Line(1), {solid});
    for (int index = 0; index < 3; ++index) {
        ZVEntityAttrib shown;
        view->GetSubAttrib(index, shown);
        EXPECT_EQ(shown.basic.colour, ZVBasicAttrib::kUnset) << index << ": inherited";
        EXPECT_EQ(shown.basic.pen, ZVBasicAttrib::kUnset) << index;
    }
    ASSERT_EQ(view->CutSolids(nullptr, false), 0);
    const auto& map = view->GetPlane(0)->Map(ZVSectionViewPlane::VisibleHatch);
    ASSERT_FALSE(map.empty());
    for (const auto& [key, e] : map.elements()) EXPECT_EQ(e->GetNetColor(), 12);
}

// Flattened, the circles of a solid seen at a slant are curves of their own, filed under the
// circles' model entities; when the same model edge later gives another kind of curve than the
// entity filed under it (here a line left there), a new entity of the right kind is filed under
// the same key and the old one goes.
TEST_F(ZVSectionViewCutTest, FlattenedAnEdgeThatChangesKindIsFiledAnewUnderItsKey) {
    ZVSolid* box = Box(ZVCoord(0, 0, 0));
    ZVCoord axis(1, 0, 1);
    axis.Normalize();
    auto cylinder = ZVModellerPrimitives::Cylinder(ZVCoord(30, 0, 0), axis, 3, 10);
    ASSERT_TRUE(cylinder.ok());
    ZVSolid* slanted = doc.InsertBody(*cylinder);
    ASSERT_NE(slanted, nullptr);
    ZVSectionView* view = View(Line(1), {box}, {slanted});
    ASSERT_EQ(view->CutSolids(nullptr, true), 0);
    const ZVEntity* key = nullptr;
    ZVEntity* old = nullptr;
    for (const auto& [k, e] : view->VisibleEdges().elements())
        if (!ZVLine::downcast(e)) key = k, old = e;
    ASSERT_NE(key, nullptr) << "a slanted circle's curve";
    EXPECT_TRUE(view->contains_entity(old));

    auto* stale = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    view->add_entity(stale);
    view->VisibleEdges().erase_value(old);
    view->VisibleEdges().insert(const_cast<ZVEntity*>(key), stale);
    const std::uint32_t staleId = stale->GetID();
    const std::type_info& kind = typeid(*old);
    ASSERT_EQ(view->CutSolids(nullptr, true), 0);
    ZVEntity* now = nullptr;
    for (const auto& [k, e] : view->VisibleEdges().elements())
        if (k == key) now = e;
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(typeid(*now), kind) << "the curve's own kind again, under the same key";
    EXPECT_NE(now->GetID(), staleId);
    for (ZVEntity* e : view->GetAllEntities()) EXPECT_NE(e->GetID(), staleId) << "the line is gone";
}

TEST_F(ZVSectionViewCutTest, WhatLiesOnTheNormalSideStaysWholeAndWhatLiesBehindLeavesNothing) {
    ZVCuttingPlaneLine* probe = Line(1);
    const ZVCoord normal = Normal(probe);
    struct Case {
        double side;  // where the box lies along the normal, from the line
        bool anything;
    };
    for (const Case c : {Case{15, true}, Case{-25, false}}) {
        ZVSolid* solid = Box(normal * c.side);
        ZVSectionView* view = View(Line(1), {solid});
        ASSERT_EQ(view->CutSolids(nullptr, false), 0) << c.side;
        EXPECT_EQ(!view->GetAllEntities().empty(), c.anything) << c.side;
        EXPECT_TRUE(HatchBorders(*view).empty()) << "nothing lies on the cutting plane";
        EXPECT_EQ(view->GetHatch(solid), nullptr);
    }
}

TEST_F(ZVSectionViewCutTest, WithoutHiddenLineOutputOnlyTheCutFacesShow) {
    ZVSolid* solid = Box(ZVCoord(0, 0, 0));
    ZVSectionView* view = View(Line(1), {solid});
    view->SetDrawHLR(false);
    ASSERT_EQ(view->CutSolids(nullptr, false), 0);
    const std::set<ZVEntity*> borders = HatchBorders(*view);
    ASSERT_FALSE(borders.empty());
    for (ZVEntity* e : view->GetAllEntities())
        EXPECT_TRUE(borders.count(e) || ZVHatch::downcast(e)) << e->GetTypeString();
}

TEST_F(ZVSectionViewCutTest, ARecutKeepsTheIDsOfWhatItMakesAgain) {
    ZVSolid* cut = Box(ZVCoord(0, 0, 0));
    ZVSolid* other = Box(ZVCoord(-30, 20, 0));  // beside the piece, on the viewer's side
    ZVSectionView* view = View(Line(1), {cut}, {other});
    ASSERT_EQ(view->CutSolids(nullptr, false), 0);
    std::set<std::uint32_t> first;
    for (ZVEntity* e : view->GetAllEntities()) first.insert(e->GetID());
    ASSERT_GT(first.size(), 4u);
    view->SetRecutPending(true);
    ASSERT_TRUE(view->OnLoadLayout());
    std::set<std::uint32_t> second;
    for (ZVEntity* e : view->GetAllEntities()) second.insert(e->GetID());
    EXPECT_EQ(first, second);
    EXPECT_FALSE(view->OnLoadLayout()) << "nothing pending";
}

// The lengths of the cut faces' border entities, rounded to 0.001.
std::multiset<double> BorderLengths(const std::set<ZVEntity*>& borders) {
    std::multiset<double> out;
    for (ZVEntity* e : borders) {
        ZVCoord a, b;
        EXPECT_EQ(e->EndPts(a, b, nullptr), 0);
        out.insert(std::round((b - a).Magnitude() * 1000) / 1000);
    }
    return out;
}

TEST_F(ZVSectionViewCutTest, TheJointOfTwoSegmentsIsNeverDrawnAndTheirBordersAreJoined) {
    ZVSolid* solid = Box(ZVCoord(0, 0, 0));
    // Cutting at x = 3 up to y = 5, then at x = 7.
    auto* line = Add(store().create<ZVCuttingPlaneLine>());
    const ZVCoord at[] = {{3, -20, 0}, {3, 0, 0}, {3, 5, 0}, {7, 8, 0}, {7, 30, 0}};
    for (unsigned k = 0; k < 5; ++k) {
        line->AddPosition(k == 0 || k == 4 ? 0 : 1);
        line->SetCoord(k, at[k]);
    }
    ZVSectionView* view = View(line, {solid});
    ZVSectionFlagScope creating(g_bCreatingSectionView, true);
    ASSERT_EQ(view->CutSolids(nullptr, false), 0);
    // Each cut face is 5 wide and 10 high; the two sides at the joint are left out, and the two
    // pairs of ends there, 4 apart in depth, are joined.
    const std::multiset<double> expected = {4, 4, 5, 5, 5, 5, 10, 10};
    EXPECT_EQ(BorderLengths(HatchBorders(*view)), expected);
    ZVHatch* hatch = view->GetHatch(solid);
    ASSERT_NE(hatch, nullptr);
    EXPECT_GT(hatch->GetNumLines(), 0u);
}

// Whether the entities run in closed loops: every end point meets the end of another entity (or the
// other end of the same one).
bool Closed(const std::set<ZVEntity*>& borders) {
    std::vector<ZVCoord> ends;
    for (ZVEntity* e : borders) {
        ZVCoord a, b;
        if (e->EndPts(a, b, nullptr) != 0) return false;
        ends.push_back(a);
        ends.push_back(b);
    }
    for (std::size_t i = 0; i < ends.size(); ++i) {
        const auto meets = [&](std::size_t k) { return k != i && (ends[k] - ends[i]).Magnitude() < 1e-6; };
        bool met = false;
        for (std::size_t k = 0; k < ends.size() && !met; ++k) met = meets(k);
        if (!met) return false;
    }
    return !ends.empty();
}

// A segment whose two ends fall on one point is passed over; the other segment is cut as it would be
// alone, and the plane of the passed one keeps nothing.
TEST_F(ZVSectionViewCutTest, ADegenerateSegmentIsSkippedAndTheOtherIsCut) {
    ZVSolid* solid = Box(ZVCoord(0, 0, 0));
    auto* line = Add(store().create<ZVCuttingPlaneLine>());
    // Cutting at x = 3 from y = -20 to 5; the second segment's ends both fall at (7, 5).
    const ZVCoord at[] = {{3, -20, 0}, {3, 0, 0}, {3, 5, 0}, {7, 8, 0}, {7, 5, 0}};
    for (unsigned k = 0; k < 5; ++k) {
        line->AddPosition(k == 0 || k == 4 ? 0 : 1);
        line->SetCoord(k, at[k]);
    }
    ZVSectionView* view = View(line, {solid});
    ZVSectionFlagScope creating(g_bCreatingSectionView, true);
    ASSERT_EQ(view->CutSolids(nullptr, false), 0);
    EXPECT_FALSE(view->IsRecutPending());
    ASSERT_EQ(view->GetNumPlanes(), 2u);
    const auto held = [](const ZVSectionViewPlane* plane) {
        std::vector<ZVEntity*> out;
        plane->GetPHLEntities(out);
        return out.size();
    };
    EXPECT_GT(held(view->GetPlane(0)), 0u);
    EXPECT_EQ(held(view->GetPlane(1)), 0u);
    // The first segment's cut face, 5 wide (y = 0 to 5) and 10 high, is hatched, with its side at the
    // elbow where the passed segment would have gone on.
    const std::multiset<double> sides = {5, 5, 10, 10};
    EXPECT_EQ(BorderLengths(HatchBorders(*view)), sides);
    EXPECT_TRUE(Closed(HatchBorders(*view)));
    EXPECT_NE(view->GetHatch(solid), nullptr);
}

// Where one segment of two cuts nothing of a solid that the other cuts up to their elbow, the cut
// face is closed at the elbow all the same.
TEST_F(ZVSectionViewCutTest, ACutFaceIsBorderedAllRoundWhereTheOtherSegmentCutsNothing) {
    struct Case {
        const char* what;
        ZVCoord at[5];
    };
    // The box runs from x = 0 to 6: a segment at x = 7 misses it, one at x = 3 cuts it.
    const Case cases[] = {
        {"the second segment misses", {{3, -20, 0}, {3, 0, 0}, {3, 5, 0}, {7, 8, 0}, {7, 30, 0}}},
        {"the first segment misses", {{7, -20, 0}, {7, 0, 0}, {7, 5, 0}, {3, 8, 0}, {3, 30, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto box = ZVModellerPrimitives::Box(ZVCoord(0, 0, 0), 6, 10, 10);
        ASSERT_TRUE(box.ok());
        ZVSolid* solid = doc.InsertBody(*box);
        ASSERT_NE(solid, nullptr);
        auto* line = Add(store().create<ZVCuttingPlaneLine>());
        for (unsigned k = 0; k < 5; ++k) {
            line->AddPosition(k == 0 || k == 4 ? 0 : 1);
            line->SetCoord(k, c.at[k]);
        }
        ZVSectionView* view = View(line, {solid});
        ZVSectionFlagScope creating(g_bCreatingSectionView, true);
        ASSERT_EQ(view->CutSolids(nullptr, false), 0);
        const std::set<ZVEntity*> border = HatchBorders(*view);
        EXPECT_TRUE(Closed(border));
        EXPECT_EQ(BorderLengths(border).count(10), 2u);
        ASSERT_NE(view->GetHatch(solid), nullptr);
        EXPECT_GT(view->GetHatch(solid)->GetNumLines(), 0u);
    }
}

TEST_F(ZVSectionViewCutTest, APartialViewEndsInTheSameBreakLinesAtEveryRecut) {
    auto box = ZVModellerPrimitives::Box(ZVCoord(0, -30, 0), 10, 60, 10);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = doc.InsertBody(*box);
    ZVCuttingPlaneLine* line = Line(1);
    line->SetStandard(2);  // steps of 3
    ZVSectionView* view = View(line, {solid});
    view->SetPartialView(true);
    const auto ends = [&] {
        std::vector<std::pair<double, double>> out;
        for (ZVEntity* e : HatchBorders(*view)) {
            ZVCoord a, b;
            (void)e->EndPts(a, b, nullptr);
            out.emplace_back(a[0] + a[1] + a[2], b[0] + b[1] + b[2]);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    ASSERT_TRUE(view->OnLoadLayout());
    const auto first = ends();
    // Two plain sides and, across the height of 10, jagged ends of a few steps each.
    EXPECT_GT(first.size(), 6u);
    view->SetRecutPending(true);
    ASSERT_TRUE(view->OnLoadLayout());
    EXPECT_EQ(ends(), first);
    // The whole segment through a shorter box: no break line reaches it.
    view->SetPartialView(false);
    ASSERT_EQ(view->CutSolids(nullptr, false), 0);
    EXPECT_EQ(HatchBorders(*view).size(), 4u);
}

TEST_F(ZVSectionViewCutTest, MovingTheLineRecutsAndAProjectedViewSlidesAlongItsProjectionLine) {
    ZVSolid* solid = Box(ZVCoord(0, 0, 0));
    ZVCuttingPlaneLine* line = Line(1);
    ZVSectionView* view = View(line, {solid});
    line->SetSectionView(view);
    ASSERT_EQ(view->CutSolids(nullptr, false), 0);
    std::set<std::uint32_t> before;
    for (ZVEntity* e : view->GetAllEntities()) before.insert(e->GetID());
    ZVMatrix placed;
    placed.TranslateTo(50, 30, 0);
    ASSERT_EQ(view->SetNetMatrix(placed, false), 0);

    // The line moves 1 into the box: the cut face's sides are made again from the same faces.
    for (unsigned k = 0; k < 3; ++k) line->SetCoord(k, ZVCoord(6, -20 + 20.0 * k, 0));
    line->NotifySectionView();
    EXPECT_FALSE(view->IsRecutPending());
    std::set<std::uint32_t> after;
    for (ZVEntity* e : view->GetAllEntities()) after.insert(e->GetID());
    EXPECT_EQ(after, before);
    // What is kept lies on the normal's side (+x): the pieces' centre is (8, 5, 5), and the
    // projection line runs along x through it.
    ZVCoord centre;
    ASSERT_EQ(view->CutSolids(&centre, false), 0);
    EXPECT_NEAR((centre - ZVCoord(8, 5, 5)).Magnitude(), 0, 1e-9);
    ZVMatrix net;
    view->GetNetMatrix(net);
    const ZVCoord at = net.GetOffset();
    EXPECT_NEAR(at[0], 50, 1e-9);
    EXPECT_NEAR(at[1], 5, 1e-9);
    EXPECT_NEAR(at[2], 5, 1e-9);
}

TEST_F(ZVSectionViewCutTest, SubAttributesGiveTheirSetFieldsAndTheModelEntitysOwnForTheRest) {
    ZVSolid* solid = Box(ZVCoord(0, 0, 0));
    for (ZVSolidFace* f : solid->GetFaces()) ASSERT_EQ(static_cast<ZVEntity*>(f)->SetColor(5), 0);
    ZVSectionView* view = View(Line(1), {solid});
    ASSERT_EQ(view->CutSolids(nullptr, false), 0);
    ZVEntityAttrib attrib;
    attrib.basic.pen = 3;  // the colour stays unset
    view->SetSubAttrib(0, attrib);
    const auto& map = view->GetPlane(0)->Map(ZVSectionViewPlane::VisibleHatch);
    ASSERT_FALSE(map.empty());
    for (const auto& [key, e] : map.elements()) {
        EXPECT_EQ(e->GetNetColor(), key->GetNetColor());
        EXPECT_EQ(e->GetNetColor(), 5);
        EXPECT_EQ(e->GetNetPen(), 3);
    }
    ZVEntityAttrib read;
    view->GetSubAttrib(0, read);
    EXPECT_EQ(read.basic.pen, 3);
    EXPECT_EQ(read.basic.colour, ZVBasicAttrib::kUnset);
    ZVEntityAttrib untouched;
    untouched.basic.colour = 7;
    view->GetSubAttrib(3, untouched);
    EXPECT_EQ(untouched.basic.colour, 7);
    EXPECT_EQ(untouched.basic.pen, ZVBasicAttrib::kUnset);
}

TEST_F(ZVSectionViewCutTest, HatchesGoWithTheirCutFacesAndAfterClearHatches) {
    ZVSolid* solid = Box(ZVCoord(0, 0, 0));
    ZVCuttingPlaneLine* line = Line(1);
    ZVSectionView* view = View(line, {solid});
    {
        ZVSectionFlagScope creating(g_bCreatingSectionView, true);
        ASSERT_EQ(view->CutSolids(nullptr, false), 0);
    }
    ZVHatch* hatch = view->GetHatch(solid);
    ASSERT_NE(hatch, nullptr);
    const std::uint32_t id = hatch->GetID();
    // The line moved past the box: nothing lies on the cutting plane any more.
    for (unsigned k = 0; k < 3; ++k) line->SetCoord(k, ZVCoord(-5, -20 + 20.0 * k, 0));
    ASSERT_EQ(view->CutSolids(nullptr, false), 0);
    EXPECT_EQ(doc.GetDatabase()->entity_lookup(id), nullptr) << "the hatch of a solid without cut faces goes";

    for (unsigned k = 0; k < 3; ++k) line->SetCoord(k, ZVCoord(5, -20 + 20.0 * k, 0));
    {
        ZVSectionFlagScope creating(g_bCreatingSectionView, true);
        ASSERT_EQ(view->CutSolids(nullptr, false), 0);
    }
    hatch = view->GetHatch(solid);
    ASSERT_NE(hatch, nullptr);
    const std::uint32_t second = hatch->GetID();
    view->ClearHatches();
    ASSERT_EQ(view->CutSolids(nullptr, false), 0);
    EXPECT_EQ(view->GetNumHatches(), 0u);
    EXPECT_EQ(doc.GetDatabase()->entity_lookup(second), nullptr);
    for (ZVEntity* e : view->GetAllEntities()) EXPECT_EQ(ZVHatch::downcast(e), nullptr);
}

// A primary instance at scale 2 placed at (100, 50) shows the box at 100..120 by 50..70 of the
// sheet; a line at x = 110 on the sheet cuts it through the middle. A view at the instance's scale
// shows the cut face 20 high, one at half that scale halves the pieces and its border.
TEST_F(ZVSectionViewCutTest, AViewAtHalfItsPrimaryInstancesScaleHalvesThePiecesAndItsBorder) {
    ZVSolid* solid = Box(ZVCoord(0, 0, 0));
    auto* primary = Add(store().create<ZVDrawInst>(0.0, ZVMatrix(), 2.0, 1, "Front"));
    ZVMatrix placed;
    placed.TranslateTo(100, 50, 0);
    ASSERT_EQ(primary->SetNetMatrix(placed, false), 0);
    const auto border = [&](double scale) {
        auto* view = Add(store().create<ZVSectionView>(nullptr, ZVEntityAttrib(), primary, nullptr));
        ZVCuttingPlaneLine* line = Line(1, 110);
        for (unsigned k = 0; k < 3; ++k) line->SetCoord(k, ZVCoord(110, 30 + 30.0 * k, 0));
        view->SetCuttingPlaneLine(line);
        view->SetSectionedSolids({solid});
        EXPECT_TRUE(view->SetScale(scale));
        EXPECT_EQ(view->CutSolids(nullptr, false), 0);
        double longest = 0;
        for (ZVEntity* e : HatchBorders(*view)) {
            ZVCoord a, b;
            (void)e->EndPts(a, b, nullptr);
            longest = std::max(longest, (b - a).Magnitude());
        }
        return std::make_pair(view->GetHalfHeight(), longest);
    };
    const auto same = border(2.0);
    const auto halved = border(1.0);
    EXPECT_NEAR(same.second, 20, 1e-9);
    EXPECT_NEAR(halved.second, 10, 1e-9);
    EXPECT_GT(same.first, 0.0);
    EXPECT_NEAR(halved.first, same.first / 2, 1e-9);
}

TEST_F(ZVSectionViewCutTest, ASolidWithoutABodyIsReportedAndTheRestIsCutWithTheCutStillPending) {
    ZVSolid* solid = Box(ZVCoord(0, 0, 0));
    auto* empty = Add(store().create<ZVSolid>());  // no body to cut
    ZVSectionView* view = View(Line(1), {solid, empty});
    EXPECT_EQ(view->CutSolids(nullptr, false), 0);
    EXPECT_EQ(HatchBorders(*view).size(), 4u) << "the box is cut";
    EXPECT_TRUE(view->IsRecutPending()) << "the solid without a body is to be cut later";
    EXPECT_EQ(ClearSectionCutAttributes(*doc.GetModellerPart()), 0);
}

TEST_F(ZVSectionViewCutTest, ANoteMovedByTheUserKeepsItsOffsetThroughARecut) {
    ZVSolid* solid = Box(ZVCoord(0, 0, 0));
    ZVCuttingPlaneLine* line = Line(1);
    ZVSectionView* view = View(line, {solid});
    view->SetText1("SECTION");
    view->SetText2("A-A");
    ASSERT_EQ(view->CutSolids(nullptr, false), 0);
    ZVNote* first = view->GetFirstNote();
    ZVNote* second = view->GetSecondNote();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const ZVCoord placed = first->GetWorldCoord();
    const ZVCoord secondPlaced = second->GetWorldCoord();
    first->MoveBase(ZVMatrix(), placed + ZVCoord(1, 0, 0));
    // A longer box: the border grows and the ideal places move down.
    auto taller = ZVModellerPrimitives::Box(ZVCoord(0, -10, 0), 10, 30, 10);
    ASSERT_TRUE(taller.ok());
    view->SetSectionedSolids({doc.InsertBody(*taller)});
    ASSERT_EQ(view->CutSolids(nullptr, false), 0);
    ZVCoord offset1(0, 0, 0), offset2(0, 0, 0);
    view->CalcNoteUserOffsets(offset1, offset2);
    EXPECT_NEAR((offset1 - ZVCoord(1, 0, 0)).Magnitude(), 0, 1e-9) << "the user's offset stays";
    EXPECT_NEAR(offset2.Magnitude(), 0, 1e-9);
    EXPECT_NE(second->GetWorldCoord()[1], secondPlaced[1]) << "the second note follows the new border";
}

// Installs a waiter for the test's duration.
class WaiterScope {
public:
    explicit WaiterScope(ZVSectionView::CutWaiterFn waiter) {
        ZVSectionView::CutWaiter() = std::move(waiter);
    }
    ~WaiterScope() { ZVSectionView::CutWaiter() = nullptr; }
};

TEST_F(ZVSectionViewCutTest, ACutOnAWorkerThreadCanBeStoppedAndThenChangesNothing) {
    ZVSolid* solid = Box(ZVCoord(0, 0, 0));
    ZVSectionView* view = View(Line(2), {solid});
    ASSERT_EQ(view->CutSolids(nullptr, false), 0);
    const std::vector<ZVEntity*> made = view->GetAllEntities();
    const std::size_t members = view->entity_list_size();
    view->SetRecutPending(true);
    {
        // Escape at once.
        std::string label;
        WaiterScope stop([&](const ZVSectionView::CutProgress& progress, const std::function<bool()>&) {
            label = progress.label;
            EXPECT_EQ(progress.planes, 2);
            return false;
        });
        EXPECT_EQ(view->CutSolids(nullptr, false), 29);
        EXPECT_EQ(label, view->GetCuttingPlaneLine()->GetLabel());
    }
    EXPECT_TRUE(view->IsRecutPending());
    EXPECT_EQ(view->GetAllEntities(), made);
    EXPECT_EQ(view->entity_list_size(), members);
    {
        // Waiting until the worker is done gives what a cut on this thread gives.
        int polls = 0;
        WaiterScope wait([&](const ZVSectionView::CutProgress&, const std::function<bool()>& finished) {
            while (!finished()) ++polls;
            return true;
        });
        EXPECT_EQ(view->CutSolids(nullptr, false), 0);
    }
    EXPECT_FALSE(view->IsRecutPending());
    EXPECT_EQ(view->GetAllEntities(), made);
}

TEST_F(ZVSectionViewCutTest, ACutThatCannotBeMadeLeavesTheViewAsItWas) {
    ZVSolid* solid = Box(ZVCoord(0, 0, 0));
    // Every position in one place: no usable segment.
    auto* line = Add(store().create<ZVCuttingPlaneLine>());
    for (int k = 0; k < 3; ++k) line->AddPosition(k == 1 ? 1 : 0);
    ZVSectionView* view = View(line, {solid});
    EXPECT_EQ(view->CutSolids(nullptr, false), 29);
    EXPECT_TRUE(view->IsRecutPending());
    EXPECT_TRUE(view->GetAllEntities().empty());

    // A view cut before whose line then collapses onto one point keeps what it showed, its hatch
    // included, and stays to be cut again.
    ZVCuttingPlaneLine* good = Line(1);
    ZVSectionView* cut = View(good, {solid});
    {
        ZVSectionFlagScope creating(g_bCreatingSectionView, true);
        ASSERT_EQ(cut->CutSolids(nullptr, false), 0);
    }
    std::set<std::uint32_t> shown;
    for (ZVEntity* e : cut->GetAllEntities()) shown.insert(e->GetID());
    ASSERT_FALSE(shown.empty());
    ZVHatch* hatch = cut->GetHatch(solid);
    ASSERT_NE(hatch, nullptr);
    for (unsigned k = 0; k < 3; ++k) good->SetCoord(k, ZVCoord(5, 0, 0));
    cut->SetRecutPending(true);
    EXPECT_EQ(cut->CutSolids(nullptr, false), 29);
    std::set<std::uint32_t> after;
    for (ZVEntity* e : cut->GetAllEntities()) after.insert(e->GetID());
    EXPECT_EQ(after, shown);
    EXPECT_EQ(cut->GetHatch(solid), hatch);
    EXPECT_TRUE(cut->IsRecutPending());

    // A view without any solid goes; one that names a solid without a body stays.
    ZVSectionView* empty = View(Line(1), {});
    const std::uint32_t id = empty->GetID();
    EXPECT_EQ(empty->CutSolids(nullptr, false), 29);
    EXPECT_EQ(doc.GetDatabase()->entity_lookup(id), nullptr);
}

}  // namespace
