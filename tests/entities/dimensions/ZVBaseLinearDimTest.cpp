// Baseline dimension sets: values from the base point (with the offset value of styles 0 and 1),
// the children's order, the chained lines of style 3, a base point that moves, lost points, the
// stored form and the export of a whole set.
#include "entities/dimensions/ZVBaseLinearDim.h"

#include "core/ZVMath.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "platform/objstore/g_error.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A set and its children are the same type: the set holds the base point and the frame, and each
// child holds one measured point in that frame. The helpers attach both to line ends, so a test
// moves a dimension by moving its line.
class ZVBaseLinearDimTest : public ZVPartTestFixture {
protected:
    static ZVDimAttrib Attrib() {
        ZVDimAttrib a;
        a.font = "DejaVu Sans";
        a.precision = 0;
        return a;
    }
    // The location stays linked to the line's start (first true) or end, so later changes to the
    // line reach the dimension.
    ZVEndEntLoc* End(ZVLine* line, bool first) {
        return store().create<ZVEndEntLoc>(E(line), first, 1, nullptr, nullptr);
    }
    // A set on the start of `base`.
    ZVBaseLinearDim* Set(ZVLine* base, unsigned char style) {
        return Add(store().create<ZVBaseLinearDim>(nullptr, Attrib(), ZVMatrix(), nullptr, End(base, true),
                                                   style, 0, 1.0, 0.0, nullptr));
    }
    // Measures to the line's end. AddDimension gives null when it refuses a point, so tests that
    // go on to use the child check it first.
    ZVBaseLinearDim* Child(ZVBaseLinearDim* set, ZVLine* line) {
        return set->AddDimension(nullptr, "", "", End(line, false), nullptr);
    }
};

TEST_F(ZVBaseLinearDimTest, ChildrenMeasureFromTheBaseAndCountFromTheOffsetValue) {
    ZVLine* right = Line({0, 0, 0}, {20, 0, 0});
    ZVLine* left = Line({0, 0, 0}, {-20, 0, 0});
    ZVBaseLinearDim* set = Set(right, 0);
    ZVBaseLinearDim* r = Child(set, right);
    ZVBaseLinearDim* l = Child(set, left);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(l, nullptr);
    // Zero means accepted. The offset is added to the signed distance before the sign is dropped:
    // 20 + 5 = 25 on the right, |-20 + 5| = 15 on the left.
    ASSERT_EQ(set->SetOffsetValue(5), 0);
    EXPECT_DOUBLE_EQ(r->GetMeasuredValue(), 25.0);
    EXPECT_DOUBLE_EQ(l->GetMeasuredValue(), 15.0);
    EXPECT_DOUBLE_EQ(r->ActualValue(), 30.0);
    // GetMeasuredValue has no sign, so it is ActualValue that tells which side of the base a child
    // is on.
    EXPECT_DOUBLE_EQ(l->ActualValue(), -20.0);
    EXPECT_EQ(set->Children(), (std::vector<ZVBaseLinearDim*>{l, r}));
    // The set itself lies at distance 0 from its base, so it shows just the offset.
    EXPECT_DOUBLE_EQ(set->GetMeasuredValue(), 5.0);
    // A child follows its point, and the order follows the values.
    left->SetEnd(ZVCoord(40, 0, 0));
    // The point crosses to the right side: 40 + 5 = 45. That is beyond the other child's 25, so
    // the two change places.
    EXPECT_DOUBLE_EQ(l->GetMeasuredValue(), 45.0);
    EXPECT_EQ(set->Children(), (std::vector<ZVBaseLinearDim*>{r, l}));
    // Styles 2 and 3 have no offset value.
    EXPECT_EQ(Set(right, 2)->SetOffsetValue(1), 29);
}

TEST_F(ZVBaseLinearDimTest, EqualValuesKeepTheOrderOfPlacing) {
    ZVLine* a = Line({0, 0, 0}, {10, 0, 0});
    // Its end has the same x as the first line's, and the different y does not count because
    // values run along the frame's x axis. Both children measure 10, a true tie.
    ZVLine* b = Line({0, 3, 0}, {10, 3, 0});
    ZVBaseLinearDim* set = Set(a, 2);
    ZVBaseLinearDim* first = Child(set, a);
    ZVBaseLinearDim* second = Child(set, b);
    EXPECT_EQ(set->Children(), (std::vector<ZVBaseLinearDim*>{first, second}));
    EXPECT_DOUBLE_EQ(second->GetMeasuredValue(), 10.0);
}

TEST_F(ZVBaseLinearDimTest, StyleThreeChainsEachLineToTheNeighbourNearerTheBase) {
    ZVLine* a = Line({0, 0, 0}, {10, 0, 0});
    ZVLine* b = Line({0, 0, 0}, {25, 0, 0});
    ZVBaseLinearDim* set = Set(a, 3);
    ZVBaseLinearDim* near = Child(set, a);
    ZVBaseLinearDim* far = Child(set, b);
    // Prior means the next child towards the base, so the nearest one has none.
    EXPECT_EQ(set->GetPriorDim(near), nullptr);
    EXPECT_EQ(set->GetPriorDim(far), near);
    // The nearest runs its line to the base point, the next to the first one's arrow tip.
    EXPECT_DOUBLE_EQ(near->GetLeader(1).GetPoint(0).x(), 0.0);
    ZVCoord tip;
    near->GetArrowTip(tip);
    // The far line begins at its neighbour's arrow tip and not at the base, so a change to the
    // near child also affects the far child's line.
    EXPECT_DOUBLE_EQ(far->GetLeader(1).GetPoint(0).x(), tip.x());
}

TEST_F(ZVBaseLinearDimTest, MovingTheBasePointMovesNoChildInTheWorld) {
    ZVLine* base = Line({0, 0, 0}, {10, 0, 0});
    ZVLine* other = Line({5, 5, 0}, {30, 5, 0});
    ZVBaseLinearDim* set = Set(base, 2);
    ZVBaseLinearDim* child = Child(set, other);
    EXPECT_DOUBLE_EQ(child->GetMeasuredValue(), 30.0);
    // The set's frame moves with its base point while the child's point stays at x = 30 in the
    // world, so the value falls to 30 - 4 = 26.
    base->SetStart(ZVCoord(4, 0, 0));
    EXPECT_EQ(set->GetMatrix().GetOffset(), ZVCoord(4, 0, 0));
    EXPECT_DOUBLE_EQ(child->GetMeasuredValue(), 26.0);
    // GetCoord is in the set's frame, now 26, and ToWorld adds the frame's offset of 4 back to
    // give 30.
    ZVCoord world = child->GetCoord();
    set->ToWorld(world);
    EXPECT_NEAR(world.x(), 30.0, 1e-12);
}

TEST_F(ZVBaseLinearDimTest, OutsideModeTwoASetAndItsMembersNeedAssociativePoints) {
    ZVLine* base = Line({0, 0, 0}, {10, 0, 0});
    ZVLine* other = Line({5, 5, 0}, {30, 5, 0});
    auto* fixed = store().create<ZVLocation>(ZVCoord(1, 1, 0), nullptr, nullptr);
    // The cast gives both list entries one type, which the braced list needs. No point and a point
    // tied to no entity must be refused alike.
    for (ZVLocation* point : {static_cast<ZVLocation*>(nullptr), fixed}) {
        SCOPED_TRACE(point ? "a plain point" : "no point");
        EXPECT_THROW(store().create<ZVBaseLinearDim>(nullptr, Attrib(), ZVMatrix(), nullptr, point, 2, 0, 1.0,
                                                     0.0, nullptr),
                     g_error);
    }
    // The constructor that takes bare coordinates has no location to follow, so it is refused as
    // well.
    EXPECT_THROW(store().create<ZVBaseLinearDim>(Attrib(), ZVMatrix(), 2, 0, 1.0, ZVCoord(), ZVCoord()),
                 g_error);
    ZVBaseLinearDim* set = Set(base, 2);
    // Closes the set-up step. The note_state below can then return false only if the refused calls
    // recorded no change.
    ASSERT_TRUE(store().note_state());
    // Members refused leave the set as it was: nothing to undo.
    EXPECT_EQ(set->AddDimension(nullptr, "", "", fixed, nullptr), nullptr);
    EXPECT_EQ(set->AddDimension(nullptr, "", "", nullptr, nullptr), nullptr);
    EXPECT_EQ(set->AddFreeDimension({20, 0, 0}, {20, 3, 0}, nullptr), nullptr);
    EXPECT_TRUE(set->Children().empty());
    EXPECT_FALSE(store().note_state());
    // The refusals must also leave the set usable: an associative point is still accepted and
    // measures 30.
    ZVBaseLinearDim* child = Child(set, other);
    ASSERT_NE(child, nullptr);
    EXPECT_DOUBLE_EQ(child->GetMeasuredValue(), 30.0);
}

TEST_F(ZVBaseLinearDimTest, AStretchMovesAMembersPointAndTheSetKeepsItsOrder) {
    // In this mode dimensions may stand on free points, which the coordinate constructor and
    // AddFreeDimension below depend on.
    ZVWinApp::s_nDimAssociativity = 2;
    const ZVMatrix axes;
    // A unit square around x on the axis. The points lie at 0, 10 and 20, so a half width of 0.5
    // can enclose one of them at most.
    auto square = [](double x) {
        return std::vector<ZVCoord>{
            {x - 0.5, -0.5, 0}, {x + 0.5, -0.5, 0}, {x + 0.5, 0.5, 0}, {x - 0.5, 0.5, 0}};
    };
    // Moving the outer child by -15 gives 20 - 15 = 5, so it passes the inner one and the order
    // becomes 5, 10. Moving the base by 4 shortens both values: 10 - 4 = 6 and 20 - 4 = 16. A move
    // in y alone leaves 10 and 20 but still counts as a change.
    struct Case {
        const char* what;
        double boxAt;
        ZVCoord offset;
        ZVCoord baseAt;    // the frame's origin afterwards
        double near, far;  // the two children's values, in the set's order
        bool changes;
    } cases[] = {
        {"the outer child passes the inner one", 20, {-15, 0, 0}, {0, 0, 0}, 5, 10, true},
        {"the base point: the children stay in the world", 0, {4, 0, 0}, {4, 0, 0}, 6, 16, true},
        {"a point off the box", 7, {4, 0, 0}, {0, 0, 0}, 10, 20, false},
        {"a child moved across the axis only", 10, {0, 3, 0}, {0, 0, 0}, 10, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* set = Add(store().create<ZVBaseLinearDim>(Attrib(), ZVMatrix(), 2, 0, 1.0, ZVCoord(0, 0, 0),
                                                        ZVCoord(0, -2, 0)));
        ZVBaseLinearDim* inner = set->AddFreeDimension({10, 0, 0}, {10, 3, 0}, nullptr);
        ZVBaseLinearDim* outer = set->AddFreeDimension({20, 0, 0}, {20, 6, 0}, nullptr);
        ASSERT_TRUE(inner && outer);
        ASSERT_TRUE(store().note_state());
        // The box at 7 belongs to no member, so the outer one is asked; its point at 20 lies
        // outside.
        ZVBaseLinearDim* moved = c.boxAt == 0 ? set : c.boxAt == 10 ? inner : outer;
        EXPECT_EQ(moved->InBox(axes, square(c.boxAt)), c.changes);
        // Returns 0 even when the box holds no point; a stretch that moves nothing is no error.
        EXPECT_EQ(moved->BoxMove(axes, square(c.boxAt), c.offset), 0);
        EXPECT_EQ(set->GetMatrix().GetOffset(), c.baseAt);
        const std::vector<ZVBaseLinearDim*> children = set->Children();
        ASSERT_EQ(children.size(), 2u);
        EXPECT_NEAR(children[0]->GetMeasuredValue(), c.near, 1e-12);
        EXPECT_NEAR(children[1]->GetMeasuredValue(), c.far, 1e-12);
        // Each point is where the stretch put it in the world: only the moved member's point moved.
        for (ZVBaseLinearDim* member : {set, inner, outer}) {
            ZVCoord world = member->GetCoord();
            member->ToWorld(world);
            const ZVCoord start = member == set     ? ZVCoord(0, 0, 0)
                                  : member == inner ? ZVCoord(10, 0, 0)
                                                    : ZVCoord(20, 0, 0);
            // When the base point is stretched, only the set's own point shifts; the children must
            // get new frame coordinates that cancel the move.
            const ZVCoord want = member == moved && c.changes ? start + c.offset : start;
            EXPECT_NEAR(ZVMath::Distance(world, want, nullptr), 0.0, 1e-12);
        }
        EXPECT_EQ(store().note_state(), c.changes);
        // Nothing was recorded in this case, so an undo here would take back the creation of the
        // set instead.
        if (!c.changes) continue;
        ASSERT_TRUE(store().undo());
        EXPECT_EQ(set->GetMatrix().GetOffset(), ZVCoord(0, 0, 0));
        EXPECT_EQ(set->Children(), (std::vector<ZVBaseLinearDim*>{inner, outer}));
        EXPECT_NEAR(outer->GetMeasuredValue(), 20, 1e-12);
    }
}

// A transform that is not rigid takes every member's point and text where it takes the world,
// and the set measures again; a mirror leaves the frame right-handed, so the texts still read from
// the front. Each text box stays about its text, and one undo brings the set back.
TEST_F(ZVBaseLinearDimTest, ANonRigidTransformCarriesEveryMembersPointAndText) {
    ZVWinApp::s_nDimAssociativity = 2;
    ZVMatrix scale;
    scale.SetScale(2.0);
    // Negates x, which on its own would turn the set's right-handed frame into a left-handed one.
    const double flip[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const ZVMatrix mirror(flip);
    struct Case {
        const char* what;
        ZVMatrix m;
        ZVS::XFormType type;
        double near, far;
    } cases[] = {{"scale", scale, ZVS::Scale, 20, 40}, {"mirror", mirror, ZVS::Mirror, 10, 20}};
    // Puts the frame away from the world origin, so that the transform has to carry the frame's
    // own offset too and not just the children's points.
    ZVMatrix at;
    at.Translate(1, 2, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* set = Add(
            store().create<ZVBaseLinearDim>(Attrib(), at, 2, 0, 1.0, ZVCoord(0, 0, 0), ZVCoord(0, -2, 0)));
        ZVBaseLinearDim* inner = set->AddFreeDimension({10, 0, 0}, {10, 3, 0}, nullptr);
        ZVBaseLinearDim* outer = set->AddFreeDimension({20, 0, 0}, {20, 6, 0}, nullptr);
        ASSERT_TRUE(inner && outer);
        ASSERT_TRUE(store().note_state());
        const auto world = [](const ZVBaseLinearDim* d, ZVCoord p) {
            d->ToWorld(p);
            return p;
        };
        // World positions are kept from before the transform, in the order set, inner, outer. The
        // loop after XForm walks the same order, with i picking the matching entry.
        std::vector<ZVCoord> points, texts;
        for (const ZVBaseLinearDim* d : {set, inner, outer}) {
            points.push_back(world(d, d->GetCoord()));
            texts.push_back(world(d, d->GetTextPosition()));
        }
        ASSERT_EQ(set->XForm(c.m, c.type, nullptr, nullptr), 0);
        int i = 0;
        for (const ZVBaseLinearDim* d : {set, inner, outer}) {
            SCOPED_TRACE(i);
            ZVCoord p = points[i], t = texts[i];
            // The expected place is the old world point put through the matrix. Under the scale
            // the outer point goes from (21, 2) to (42, 4) and the base from (1, 2) to (2, 4),
            // which gives the far value of 40.
            c.m.Multiply(p);
            c.m.Multiply(t);
            EXPECT_NEAR(ZVMath::Distance(world(d, d->GetCoord()), p, nullptr), 0.0, 1e-9);
            if (d != set) {
                EXPECT_NEAR(ZVMath::Distance(world(d, d->GetTextPosition()), t, nullptr), 0.0, 1e-9);
            }
            ++i;
        }
        EXPECT_NEAR(inner->GetMeasuredValue(), c.near, 1e-9);
        EXPECT_NEAR(outer->GetMeasuredValue(), c.far, 1e-9);
        EXPECT_EQ(set->Children(), (std::vector<ZVBaseLinearDim*>{inner, outer}));
        ZVCoord up(0, 0, 1);
        // Passes only if the frame's z axis still points along world z, so the mirrored set has to
        // make up for the flip.
        set->VectorToWorld(up);
        EXPECT_NEAR(ZVMath::Distance(up, ZVCoord(0, 0, 1), nullptr), 0.0, 1e-12)
            << "the frame faces the viewer";
        for (const ZVBaseLinearDim* d : {set, inner, outer}) {
            ZVCoord ul, ur, ll, lr;
            d->GetTextBox(ul, ur, ll, lr);
            const ZVCoord& t = d->GetTextPosition();
            // Lowest and highest are taken over all four corners, so the check does not rely on
            // which corner is left or top after a mirror. With a braced list, minmax returns
            // values, so the bindings do not refer to temporaries.
            const auto [x0, x1] = std::minmax({ul.x(), ur.x(), ll.x(), lr.x()});
            const auto [y0, y1] = std::minmax({ul.y(), ur.y(), ll.y(), lr.y()});
            EXPECT_TRUE(t.x() >= x0 - 1e-6 && t.x() <= x1 + 1e-6 && t.y() >= y0 - 1e-6 && t.y() <= y1 + 1e-6)
                << "the box left behind its text at " << t.x() << " " << t.y();
        }
        EXPECT_TRUE(store().note_state());
        // One undo has to bring back the set and both children, so XForm must record them as a
        // single step.
        ASSERT_TRUE(store().undo());
        EXPECT_NEAR(ZVMath::Distance(world(outer, outer->GetCoord()), points[2], nullptr), 0.0, 1e-9);
        EXPECT_NEAR(outer->GetMeasuredValue(), 20, 1e-12);
    }
}

// A converted child keeps the ID, affixes and text place it came with, measures its point and
// takes its place in the order; without an attribute set, on a child, or without a point outside
// style 3 nothing is added.
TEST_F(ZVBaseLinearDimTest, AConvertedChildKeepsItsIDAndTextPlaceAndJoinsTheOrder) {
    ZVLine* base = Line({0, 0, 0}, {30, 0, 0});
    ZVLine* near = Line({0, 5, 0}, {10, 5, 0});
    ZVBaseLinearDim* set = Set(base, 2);
    ZVBaseLinearDim* far = Child(set, base);
    ASSERT_NE(far, nullptr);
    ZVDimAttrib a = Attrib();
    // Set apart from the measured point at x = 10, so a text place worked out from the point would
    // show up below.
    const ZVCoord place(7, 9, 0);
    EXPECT_EQ(set->AddConvertedDimension(4242, place, zv_string(), "<", ">", nullptr, nullptr,
                                         End(near, false), nullptr),
              nullptr)
        << "no attribute set";
    // Only the set can take members: far is itself a child, so it refuses even with valid
    // attributes and a valid point.
    EXPECT_EQ(far->AddConvertedDimension(4242, place, zv_string(), "<", ">", nullptr, nullptr,
                                         End(near, false), &a),
              nullptr)
        << "on a child";
    EXPECT_EQ(set->AddConvertedDimension(4242, place, zv_string(), "<", ">", nullptr, nullptr, nullptr, &a),
              nullptr)
        << "no point in style 2";
    ZVBaseLinearDim* child = set->AddConvertedDimension(4242, place, zv_string(), "<", ">", nullptr, nullptr,
                                                        End(near, false), &a);
    ASSERT_NE(child, nullptr);
    // The same ID was passed to the three refused calls, so they must not have used it up.
    EXPECT_EQ(child->GetID(), 4242u);
    EXPECT_DOUBLE_EQ(child->GetMeasuredValue(), 10.0);
    EXPECT_EQ(child->GetTextPosition(), place);
    EXPECT_EQ(std::string(child->GetFormattedText()).substr(0, 1), "<");
    // Added last but placed first, since 10 comes before 30; the order goes by value and not by
    // time of adding.
    EXPECT_EQ(set->Children(), (std::vector<ZVBaseLinearDim*>{child, far}));
    // The converted child is still linked to its line: at 40 it passes the other child's 30 and
    // the order turns round.
    near->SetEnd(ZVCoord(40, 5, 0));
    EXPECT_DOUBLE_EQ(child->GetMeasuredValue(), 40.0);
    EXPECT_EQ(set->Children(), (std::vector<ZVBaseLinearDim*>{far, child}));
}

TEST_F(ZVBaseLinearDimTest, ALostPointTakesItsMemberAlongAndUndoBringsItBack) {
    ZVLine* base = Line({0, 0, 0}, {10, 0, 0});
    ZVLine* other = Line({0, 2, 0}, {15, 2, 0});
    ZVBaseLinearDim* set = Set(base, 2);
    ZVBaseLinearDim* child = Child(set, other);
    // Keeps the creation of the set out of the deletion's step, so that the undo below restores
    // the child and goes no further.
    doc.NoteState();
    g_forget(other);
    doc.NoteState();
    EXPECT_TRUE(child->is_ghost());
    EXPECT_FALSE(set->is_ghost());
    // The lost child must leave the set's list as well as become a ghost; the undo then has to
    // restore both.
    EXPECT_TRUE(set->Children().empty());
    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(child->is_ghost());
    EXPECT_EQ(set->Children(), std::vector<ZVBaseLinearDim*>{child});
    // The base point lost: the whole set goes.
    g_forget(base);
    doc.NoteState();
    EXPECT_TRUE(set->is_ghost());
    EXPECT_TRUE(child->is_ghost());
}

TEST_F(ZVBaseLinearDimTest, StoredAndReadBack) {
    ZVLine* base = Line({0, 0, 0}, {10, 0, 0});
    ZVLine* other = Line({0, 2, 0}, {-15, 2, 0});
    ZVBaseLinearDim* set = Set(base, 2);
    ZVBaseLinearDim* a = Child(set, base);
    ZVBaseLinearDim* b = Child(set, other);
    doc.NoteState();
    ZVPartDoc copy;
    ASSERT_TRUE(copy.Open(doc.Save(g_encoding::binary)).ok());
    // The copy is a separate document, so the set is found by its ID, which has to survive saving.
    auto* back = ZVBaseLinearDim::downcast(copy.GetDatabase()->entity_lookup(set->GetID()));
    ASSERT_NE(back, nullptr);
    const std::vector<ZVBaseLinearDim*> children = back->Children();
    ASSERT_EQ(children.size(), 2u);
    // b lies at -15 and a at 10, so b comes first although it was added second. The order goes by
    // signed position and must come back the same after reading.
    EXPECT_EQ(children[0]->GetMeasuredValue(), b->GetMeasuredValue());
    EXPECT_EQ(children[1]->GetMeasuredValue(), a->GetMeasuredValue());
    // The link from child to set must point to the set in the copy, not to the one it was saved
    // from.
    EXPECT_EQ(children[0]->GetParentDim(), back);
    EXPECT_EQ(children[1]->GetLeader(0), a->GetLeader(0));
}

TEST_F(ZVBaseLinearDimTest, ASetExportsBaseDimOnceThenAddBaseDimInAscendingValue) {
    ZVLine* base = Line({0, 0, 0}, {10, 0, 0});
    ZVLine* other = Line({0, 2, 0}, {-15, 2, 0});
    ZVBaseLinearDim* set = Set(base, 2);
    (void)Child(set, base);
    (void)Child(set, other);
    const std::string path = dir / "basedim.zml";
    {
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        // Here -1 is what a completed export returns; the checks below find the whole set in the
        // file.
        EXPECT_EQ(set->Export(&file, 0, 0), -1);
    }
    const std::string text = ZVScratchFolder::ReadFile(path);
    const std::size_t basedim = text.find("BASEDIM hBaseDim, 0.0, 2, , , adRefPnt, , , , , 9, ");
    ASSERT_NE(basedim, std::string::npos) << text;
    // The leading line break keeps ADDBASEDIM from matching, so this finds a second BASEDIM
    // command and nothing else.
    EXPECT_EQ(text.find("\nBASEDIM", basedim + 1), std::string::npos);
    const std::size_t first = text.find("ARRAY adRefPnt[3] = {-15.0000000000, "),
                      second = text.find("ARRAY adRefPnt[3] = {10.0000000000, ");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    // The children were added as 10 and then -15, so finding -15 first shows that the export sorts
    // them by value and does not follow the order of adding.
    EXPECT_LT(basedim, first);
    EXPECT_LT(first, second);
    EXPECT_NE(text.find("ADDBASEDIM hBaseDim, ,adRefPnt, ,", second), std::string::npos);
}

}  // namespace
