// Drag animation: the entity list and how it shows its members, the measurements of every mode, the snapping
// of rotations, settings that would make the transform degenerate, and the draw callback that finds its
// animation by number.
#include "app/commands/ZVAnim.h"

#include "app/commands/ZVMask.h"
#include "entities/curves/ZVLine.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVLevel.h"
#include "entities/object/ZVEntity.h"
#include "platform/objstore/ZVStore.h"
#include "tests/app/ZVFeedbackFixture.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kTol = 1e-9;

class Anim : public ZVFeedbackFixture {
protected:
    std::string Measured(const ZVAnim& a) {
        auto pt = [](const ZVCoord& p) {
            return "(" + Num(p.x()) + " " + Num(p.y()) + " " + Num(p.z()) + ")";
        };
        return "base " + pt(a.GetBasePt()) + " delta " + pt(a.GetBasePtDelta()) + " rotation " +
               Num(a.GetRotation() / kDeg) + " scale " + Num(a.GetScale()) + " radius " + Num(a.GetRadius()) +
               " length " + Num(a.GetLength()) + " width " + Num(a.GetWidth()) + " height " +
               Num(a.GetHeight());
    }
    long Child(long segment, const std::string& name) {
        for (long k : gdb().Children(segment))
            if (gdb().ShowSegmentName(k) == name) return k;
        return 0;
    }
    bool HasTransform(const ZVAnim& a) {
        const ZVGAttributes* attrs = gdb().Attributes(a.GetKey());
        return attrs && attrs->modelling.has_value();
    }
};

struct CallbackLog {
    std::vector<int> events;
    bool sawRendition = false;
    bool inCallback = false;
};
CallbackLog g_log;

int Record(int event, ZVAnim* anim) {
    g_log.events.push_back(event);
    g_log.sawRendition = g_log.sawRendition || anim->GetRendition() != nullptr;
    g_log.inCallback = anim->InCallback();
    ZVAnim::DrawLine(ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    return 0;
}

struct CountingSink : ZVGDrawSink {
    int items = 0;
    void Draw(const ZVGGeometry&, const ZVGRendition&, const std::vector<ZVGPoint>*, ZVGDrawPart) override {
        ++items;
    }
};

}  // namespace

TEST_F(Anim, StartsTrackingWithNeutralValues) {
    ZVAnim a;
    EXPECT_EQ(a.GetMode(), ZVAnim::kTrack);
    EXPECT_EQ(a.GetScale(), 1.0);
    EXPECT_EQ(a.GetRotation(), 0.0);
    EXPECT_EQ(a.GetScaleDistance(), 1.0);
    EXPECT_EQ(gdb().ShowOwner(a.GetKey()), gdb().FindSegment("?Include Library"));
    EXPECT_EQ(
        Dump(a.GetKey()),
        "segment (nameless)\n"
        "  selectability faces=off, edges=off, lines=off, markers=off, text=off, images=off, lights=off, "
        "vertices=off\n"
        "  attribute lock selectability\n"
        "  heuristic quick moves=on\n"
        "  segment \"projection\"\n"
        "    color faces=index 68\n    color edges=index 68\n    color lines=index 68\n"
        "    color markers=index 68\n    color text=index 68\n"
        "    line pattern \"- -\"\n    edge pattern \"- -\"\n    marker symbol \"/\\\"\n");
    a.SmartPosUpdate(EvMouseMove, ZVCoord(3, 4, 0));
    EXPECT_EQ(a.GetBasePt(), ZVCoord(3, 4, 0));
    EXPECT_FALSE(HasTransform(a));  // tracking applies no transform
}

// Each mode measures a cursor at (4, 5, 2) from the base point (1, 1, 0): offset (3, 4, 2), 5 in
// the XY plane. Scale distance 2, rotation increment 15 degrees.
TEST_F(Anim, EveryModeMeasuresTheCursor) {
    struct Case {
        int mode;
        const char* measured;
        const char* projection;  // what the "projection" subsegment shows
        bool transform;
    };
    const Case cases[] = {
        {0, "base (4 5 2) delta (3 4 2) rotation 0 scale 1 radius 0 length 0 width 0 height 0", "", true},
        {1, "base (1 1 0) delta (0 0 0) rotation 60 scale 1 radius 0 length 0 width 0 height 0",
         "line (0 0 2) (5 0 2)\n", true},
        {2, "base (1 1 0) delta (0 0 0) rotation 0 scale 2.5 radius 0 length 0 width 0 height 0", "", true},
        {3, "base (1 1 0) delta (0 0 0) rotation 60 scale 2.5 radius 0 length 0 width 0 height 0",
         "line (0 0 2) (5 0 2)\n", true},
        {4, "base (1 1 0) delta (0 0 0) rotation 0 scale 1 radius 5 length 0 width 0 height 0",
         "marker (3 4 0)\nline (3 4 0) (3 4 2)\n", false},
        {5, "base (1 1 0) delta (0 0 0) rotation 0 scale 1 radius 0 length 0 width 0 height 2",
         "marker (0 0 2)\nline (0 0 2) (3 4 2)\n", false},
        {6, "base (1 1 0) delta (0 0 0) rotation 0 scale 1 radius 0 length 3 width 4 height 0",
         "marker (3 4 2)\nline (3 4 0) (3 4 2)\n", false},
        {7, "base (4 5 2) delta (3 4 2) rotation 0 scale 1 radius 0 length 0 width 0 height 0", "", false},
        {8, "base (4 0 2) delta (3 -1 2) rotation 0 scale 1 radius 0 length 0 width 0 height 0", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ZVAnim a;
        a.SetMode(c.mode);
        a.SetBasePt(ZVCoord(1, 1, 0));
        a.SetScaleDistance(2.0);
        a.SetRotationIncrement(15 * kDeg);
        a.SmartPosUpdate(EvMouseMove, ZVCoord(4, 5, 2));
        EXPECT_EQ(Measured(a), c.measured);
        EXPECT_EQ(Drawn(Child(a.GetKey(), "projection")), c.projection);
        EXPECT_EQ(HasTransform(a), c.transform);
        // The next move rebuilds the projection instead of adding to it.
        a.SmartPosUpdate(EvToggle, ZVCoord(4, 5, 2));
        EXPECT_EQ(Drawn(Child(a.GetKey(), "projection")), c.projection);
    }
}

TEST_F(Anim, RotationSnapsToTheNearestIncrement) {
    struct Case {
        double increment, cursor, want;  // degrees
    };
    const Case cases[] = {{15, 22, 15},   {15, 23, 30}, {15, 7.4, 0}, {15, 353, 0},
                          {15, 187, 180}, {0, 22, 22},  {90, 44, 0},  {90, 46, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.increment) + " " + std::to_string(c.cursor));
        ZVAnim a;
        a.SetRotationIncrement(c.increment * kDeg);
        const ZVCoord cursor(std::cos(c.cursor * kDeg), std::sin(c.cursor * kDeg), 0.0);
        EXPECT_NEAR(a.ComputeRotation(cursor) / kDeg, c.want, 1e-9);
        EXPECT_NEAR(a.GetRotation() / kDeg, c.want, 1e-9);
    }
}

TEST_F(Anim, MeasurementsInAPlacedFrame) {
    // A frame turned a quarter about z and moved to (10, 0, 0): local x is world y.
    ZVMatrix frame;
    frame.Rotate(std::numbers::pi / 2, ZVCoord(0, 0, 1));
    frame.Translate(10, 0, 0);
    ZVAnim a(frame, ZVCoord(10, 0, 0), 0.0, 1.0);
    double length = 0, width = 0;
    a.ComputeRect(ZVCoord(8, 3, 1), length, width);  // offset (-2, 3, 1): local (3, 2, 1)
    EXPECT_NEAR(length, 3, kTol);
    EXPECT_NEAR(width, 2, kTol);
    EXPECT_NEAR(a.ComputeHeight(ZVCoord(8, 3, 1)), 1, kTol);
    EXPECT_NEAR(a.ComputeRadius(ZVCoord(8, 3, 1)), std::sqrt(13.0), kTol);
    EXPECT_NEAR(a.ComputeScale(ZVCoord(8, 3, 1)), std::sqrt(13.0), kTol);
    EXPECT_NEAR(a.ComputeRotation(ZVCoord(10, 5, 0)) / kDeg, 0, kTol);  // along local x
}

TEST_F(Anim, DegenerateSettingsStayFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    ZVAnim a;
    for (double d : {0.0, 1e-17, nan, inf}) {
        a.SetScaleDistance(d);
        EXPECT_EQ(a.GetScaleDistance(), 1.0);
    }
    a.SetRotationIncrement(-0.1);
    EXPECT_EQ(a.GetRotationIncrement(), 0.1);
    a.SetRotationIncrement(nan);
    EXPECT_EQ(a.GetRotationIncrement(), 0.0);
    a.SetMode(ZVAnim::kRadius);
    a.SetMode(9);
    a.SetMode(-1);
    EXPECT_EQ(a.GetMode(), ZVAnim::kRadius);

    // A cursor on the base point gives a scale of 0, which is not taken.
    a.Scale(3.0);
    EXPECT_EQ(a.ComputeScale(a.GetBasePt()), 0.0);
    EXPECT_EQ(a.GetScale(), 3.0);
    EXPECT_EQ(a.ComputeRotation(a.GetBasePt()), 0.0);
    EXPECT_EQ(a.Scale(0.0), 3.0);  // a factor that would collapse the transform is not taken

    // Cursors that are not finite leave every value as it was.
    const std::string before = Measured(a);
    for (int mode = 0; mode <= 8; ++mode) {
        a.SetMode(mode);
        a.SmartPosUpdate(EvMouseMove, ZVCoord(nan, 1, 1));
        a.SmartPosUpdate(EvMouseMove, ZVCoord(inf, 1, 1));
    }
    (void)a.ComputeRadius(ZVCoord(nan, 0, 0));
    (void)a.ComputeHeight(ZVCoord(0, 0, inf));
    EXPECT_EQ(Measured(a), before);
}

TEST_F(Anim, TransformFlagOffChangesValuesButNotTheSegment) {
    ZVAnim a(nullptr, false, false);
    EXPECT_NEAR(a.Rotate(0.5), 0.5, kTol);
    EXPECT_NEAR(a.Scale(2.0), 2.0, kTol);
    a.Translate(ZVCoord(1, 2, 3));
    EXPECT_EQ(a.GetBasePt(), ZVCoord(1, 2, 3));
    EXPECT_FALSE(HasTransform(a));

    ZVAnim on;
    on.Translate(ZVCoord(1, 2, 3));
    on.Scale(2.0);
    ASSERT_TRUE(HasTransform(on));
    // Scaled about the base point, then moved to it (the tree's matrices map column vectors).
    EXPECT_NE(Dump(on.GetKey()).find("modelling 2 0 0 1 0 2 0 2 0 0 2 3 0 0 0 1"), std::string::npos)
        << Dump(on.GetKey());
}

TEST_F(Anim, ScaleModesMeasureFromTheFarSideOfTheContents) {
    ZVAnim a;
    {
        ZVOpenSegment open(a.GetKey());
        ZVAnim::DrawLine(ZVCoord(0, 0, 0), ZVCoord(6, 8, 0));  // sphere about (3, 4, 0), radius 5
    }
    a.SetMode(ZVAnim::kScale);
    EXPECT_NEAR(a.GetScaleDistance(), 10.0, 1e-6);
    a.SmartPosUpdate(EvMouseMove, ZVCoord(0, 5, 0));
    EXPECT_NEAR(a.GetScale(), 0.5, 1e-6);
}

TEST_F(Anim, OnlyMovesAndTheToggleKeyMeasure) {
    g_log = {};
    ZVAnim a(Record);
    a.SetMode(ZVAnim::kRadius);
    a.SmartPosUpdate(EvButtonDown, ZVCoord(3, 4, 0));
    EXPECT_EQ(a.GetRadius(), 0.0);
    a.SmartPosUpdate(EvToggle, ZVCoord(3, 4, 0));
    EXPECT_EQ(a.GetRadius(), 5.0);
    EXPECT_EQ(g_log.events, (std::vector<int>{EvButtonDown, EvToggle}));
    EXPECT_TRUE(g_log.inCallback);
    EXPECT_FALSE(a.InCallback());
    // Each event rebuilds the "Animation" subsegment: one line, not one per event.
    EXPECT_EQ(Drawn(Child(a.GetKey(), "Animation")), "line (0 0 0) (1 0 0)\n");
}

// The tree's draw callback finds the animation through the number in user index 1; a segment
// whose animation is gone finds nothing and draws on.
TEST_F(Anim, DrawCallbackFindsItsAnimationByRegistryNumber) {
    g_log = {};
    long key = 0;
    long long number = 0;
    {
        ZVAnim a(Record, true);
        key = a.GetKey();
        number = a.GetRegistryKey();
        ASSERT_TRUE(gdb().Attributes(key));
        EXPECT_EQ(gdb().Attributes(key)->userIndices.at(1).AsInt(), number);
        EXPECT_EQ(ZVAnim::FromRegistryKey(number), &a);
        CountingSink sink;
        gdb().Walk(key, nullptr, sink);
        EXPECT_EQ(g_log.events, std::vector<int>{0});
        EXPECT_TRUE(g_log.sawRendition);
        EXPECT_EQ(a.GetRendition(), nullptr);  // only while the callback runs
        EXPECT_FALSE(a.InCallback());
    }
    EXPECT_EQ(ZVAnim::FromRegistryKey(number), nullptr);
    EXPECT_EQ(gdb().KindOf(key), ZVGKeyKind::None);

    // A segment that still names the gone animation.
    const long stale = gdb().CreateSegment("?Include Library/stale");
    {
        ZVOpenSegment open(stale);
        gdb().SetCallback("draw segment tree = ZVAnim");
        gdb().SetUserIndex(1, ZVGUserValue::Int(number));
        gdb().InsertLine(0, 0, 0, 1, 1, 1);
    }
    CountingSink sink;
    gdb().Walk(stale, nullptr, sink);
    EXPECT_EQ(sink.items, 1);
    EXPECT_EQ(g_log.events, std::vector<int>{0});
}

TEST_F(Anim, PlacementFollowsThePromptAndGoesWithTheAnimation) {
    const std::string before = WholeTree();
    {
        ZVAnim a;
        a.Display(nullptr);  // nothing without a document
        EXPECT_EQ(WholeTree().find("include \"" + gdb().ShowSegmentPath(a.GetKey())), std::string::npos);
        a.SmartPosBegin(&doc);
        EXPECT_EQ(a.GetPartDoc(), &doc);
        ASSERT_NE(a.GetSmartPosKey(), 0);
        EXPECT_EQ(gdb().ShowOwner(a.GetSmartPosKey()), ModelKey());
        a.SmartPosEnd();
        EXPECT_EQ(a.GetSmartPosKey(), 0);
        a.SmartPosBegin(&doc);  // left in place: the destructor takes it away
        a.Highlight(5);
        EXPECT_NE(Dump(a.GetKey()).find("attribute lock color"), std::string::npos);
        a.Unhighlight();
        EXPECT_EQ(Dump(a.GetKey()).find("attribute lock"), std::string::npos);
    }
    EXPECT_EQ(WholeTree(), before);
}

TEST_F(Anim, PlaneTrackingMeetsTheLiftedPlaneAlongTheLineOfSight) {
    ZVAnim a;
    a.SetMode(ZVAnim::kRadius);
    ZVCoord p(9, 9, 9);
    EXPECT_FALSE(a.SmartPosCompute(p));  // no cursor yet
    EXPECT_EQ(p, ZVCoord(9, 9, 9));
    frame.Core().SetLastWorldCoord(view.get(), ZVCoord(3, 4, 7));
    ASSERT_TRUE(a.SmartPosCompute(p));
    EXPECT_NEAR((p - ZVCoord(3, 4, 0)).Magnitude(), 0.0, 1e-6);
    EXPECT_NEAR(a.GetRadius(), 5.0, 1e-6);
    a.SetHeight(2.0);
    ASSERT_TRUE(a.SmartPosCompute(p));
    EXPECT_NEAR((p - ZVCoord(3, 4, 2)).Magnitude(), 0.0, 1e-6);

    // A plane seen edge on is never met: the point stays as it was.
    ZVMatrix edgeOn;
    edgeOn.Rotate(std::numbers::pi / 2, ZVCoord(1, 0, 0));
    ZVAnim b(edgeOn, ZVCoord(), 0.0, 1.0);
    ZVCoord q(9, 9, 9);
    EXPECT_FALSE(b.SmartPosCompute(q));
    EXPECT_EQ(q, ZVCoord(9, 9, 9));
}

TEST_F(Anim, HeightTrackingTakesThePointOfTheAxisNearestTheCursor) {
    ZVMatrix axis;  // z along world x
    axis.Rotate(std::numbers::pi / 2, ZVCoord(0, 1, 0));
    ZVAnim a(axis, ZVCoord(), 0.0, 1.0);
    a.SetMode(ZVAnim::kHeight);
    frame.Core().SetLastWorldCoord(view.get(), ZVCoord(5, 2, 0));
    ZVCoord p;
    ASSERT_TRUE(a.SmartPosCompute(p));
    EXPECT_NEAR((p - ZVCoord(5, 0, 0)).Magnitude(), 0.0, 1e-6);
    EXPECT_NEAR(a.GetHeight(), 5.0, 1e-6);
    EXPECT_EQ(Drawn(Child(a.GetKey(), "projection")), "marker (0 0 5)\nline (0 0 5) (0 2 5)\n");
}

// ---- the entity list -------------------------------------------------------------------------

namespace {

// A line outside the part's database, as commands make for their feedback.
ZVLine* TempLine(ZVPartDoc& doc, double x, unsigned char colour = 1) {
    ZVLine* line =
        doc.GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(x, 0, 0), ZVCoord(x, 1, 0));
    line->SetColor(colour);
    return line;
}

struct HookLog {
    std::vector<std::string> calls;
};
void Hook(const char* what, void* data, void* context) {
    auto* log = static_cast<HookLog*>(context);
    const auto* call = static_cast<const g_ptr_call_data*>(data);
    log->calls.push_back(std::string(what) + " " + std::to_string(call->element.target_serial()));
}
void Added(void*, void* data, GAtom*, void* context) {
    Hook("added", data, context);
}
void PreRemove(void*, void* data, GAtom*, void* context) {
    Hook("pre-remove", data, context);
}
void Removed(void*, void* data, GAtom*, void* context) {
    Hook("removed", data, context);
}

}  // namespace

TEST_F(Anim, TemporaryMembersAreDrawnOnceAndErasedWhenTheyLeave) {
    ZVAnim a;
    a.DoCallback(EvMouseMove);  // the callbacks' subsegment is there from the first event on
    const std::string empty = Dump(a.GetKey());
    ZVLine* line = TempLine(doc, 2.0);
    a.add_entity(line);
    ASSERT_TRUE(a.contains_entity(line));
    // The line in its own segment inside an attribute subsegment of the animation's segment.
    const long segment = line->GetEitherKey(false);
    ASSERT_NE(segment, 0);
    const long attributes = gdb().ShowOwner(segment);
    EXPECT_EQ(gdb().ShowOwner(attributes), a.GetKey());
    EXPECT_EQ(Drawn(a.GetKey()), "line (2 0 0) (2 1 0)\n");
    const std::string shown = Dump(a.GetKey());

    // Events redraw the members in place, and adding a member again changes nothing.
    a.DoCallback(EvMouseMove);
    a.add_entity(line);
    EXPECT_EQ(a.entity_list_size(), 1u);
    EXPECT_EQ(Dump(a.GetKey()), shown);
    EXPECT_EQ(line->GetEitherKey(false), segment);
    // A member the command changed shows its new shape at the next event, still once.
    line->SetEnd(ZVCoord(2, 3, 0));
    a.DoCallback(EvMouseMove);
    EXPECT_EQ(Drawn(a.GetKey()), "line (2 0 0) (2 3 0)\n");
    line->SetEnd(ZVCoord(2, 1, 0));
    a.DoCallback(EvMouseMove);
    EXPECT_EQ(Dump(a.GetKey()), shown);

    // A second animation leaves a line that is already on display where it is.
    {
        ZVAnim b;
        const std::string before = Dump(b.GetKey());
        b.add_entity(line);
        EXPECT_EQ(Dump(b.GetKey()), before);
        EXPECT_EQ(line->GetEitherKey(false), segment);
    }
    // ... and leaving that animation did not erase it: the first one still shows it.
    EXPECT_EQ(Dump(a.GetKey()), shown);

    // Non-members and iterators of nothing remove nothing.
    ZVLine* other = TempLine(doc, 5.0);
    a.remove_entity(other);
    ZVAnim::iterator none;
    a.remove_entity(none);
    EXPECT_EQ(Dump(a.GetKey()), shown);

    a.remove_entity(line);
    EXPECT_FALSE(a.contains_entity(line));
    EXPECT_EQ(line->GetEitherKey(false), 0);
    EXPECT_EQ(Dump(a.GetKey()), empty);
}

TEST_F(Anim, MembersOfThePartStayInThePartsDisplayWhenTheyLeave) {
    ZVLevel* level = AddLevel(doc, 1, "Geometry");
    ZVLine* line = TempLine(doc, 1.0);
    level->add_entity(line);
    // Drawn where the part keeps its entities, as the part draws it.
    long placed = 0;
    {
        ZVOpenSegment root(ModelKey());
        line->AddToHDB(false);
        placed = line->GetEitherKey(false);
    }
    ASSERT_NE(placed, 0);
    ZVAnim a;
    const std::string empty = Dump(a.GetKey());
    a.add_entity(line);
    EXPECT_EQ(Dump(a.GetKey()), empty);
    a.remove_entity(line);
    EXPECT_EQ(line->GetEitherKey(false), placed);
    EXPECT_NE(gdb().KindOf(placed), ZVGKeyKind::None);
}

TEST_F(Anim, DestructionEmptiesTheListThroughItsHooks) {
    const std::string before = WholeTree();
    HookLog log;
    ZVLine* first = TempLine(doc, 1.0);
    ZVLine* second = TempLine(doc, 2.0);
    const std::string s1 = std::to_string(first->serial()), s2 = std::to_string(second->serial());
    {
        ZVAnim a;
        a.add_entity_added_callback(&Added, &log);
        a.add_entity_pre_remove_callback(&PreRemove, &log);
        a.add_entity_removed_callback(&Removed, &log);
        a.add_entity(first);
        a.remove_entity_added_callback(&Added, &log);  // the second joins unheard
        a.add_entity(second);
        EXPECT_NE(first->GetEitherKey(false), 0);
        EXPECT_NE(second->GetEitherKey(false), 0);
    }
    EXPECT_EQ(log.calls, (std::vector<std::string>{"added " + s1, "pre-remove " + s2, "removed " + s2,
                                                   "pre-remove " + s1, "removed " + s1}));
    EXPECT_EQ(first->GetEitherKey(false), 0);
    EXPECT_EQ(second->GetEitherKey(false), 0);
    EXPECT_EQ(WholeTree(), before);
}

TEST_F(Anim, ListOperationsAndQueries) {
    ZVAnim a;
    ZVLine* red = TempLine(doc, 1.0, 3);
    ZVLine* blue = TempLine(doc, 2.0, 5);
    ZVLine* green = TempLine(doc, 3.0, 7);
    auto names = [&](const ZVAnim::EntitySet& set) {
        std::string out;
        for (ZVAnim::iterator it = set.begin(); it != set.end(); ++it)
            out += *it == red ? "r" : *it == blue ? "b" : *it == green ? "g" : "?";
        return out;
    };
    ZVAnim::EntitySet all;
    all.insert(red);
    all.insert(blue);
    all.insert(green);
    a.entity_list(all);
    EXPECT_EQ(names(a.entity_list()), "rbg");
    a.add_entity(green, 2, nullptr);  // to the front
    EXPECT_EQ(names(a.entity_list()), "grb");

    // The mask takes its colours, a null mask everything, a test what it accepts.
    ZVMask mask;
    mask.AddColor(5);
    mask.AddColor(7);
    ZVAnim::EntitySet out;
    out.insert(red);  // replaced, not added to
    a.query_entity(&mask, out);
    EXPECT_EQ(names(out), "gb");
    a.query_entity(static_cast<const ZVMask*>(nullptr), out);
    EXPECT_EQ(names(out), "grb");
    a.query_entity([&](const ZVBase* o) { return o != green; }, out);
    EXPECT_EQ(names(out), "rb");

    // A range from an iterator found by element up to the end; then the list replaced.
    ZVAnim::iterator from = a.entity_list_iterator(ptr_container_base::find_action, red);
    ZVAnim::iterator to = a.entity_list_iterator(ptr_container_base::end_action);
    a.remove_entity_range(from, to);
    EXPECT_EQ(names(a.entity_list()), "g");
    EXPECT_EQ(red->GetEitherKey(false), 0);
    ZVAnim::EntitySet two;
    two.insert(blue);
    two.insert(green);
    const long greenKey = green->GetEitherKey(false);
    a.entity_list(two);
    EXPECT_EQ(names(a.entity_list()), "gb");
    EXPECT_EQ(green->GetEitherKey(false), greenKey);  // a member that stays is not drawn again
    a.entity_list_append(all);
    EXPECT_EQ(names(a.entity_list()), "gbr");
    std::string drawn = Drawn(a.GetKey());
    for (const char* line : {"line (1 0 0) (1 1 0)\n", "line (2 0 0) (2 1 0)\n", "line (3 0 0) (3 1 0)\n"}) {
        const auto at = drawn.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        drawn.erase(at, std::string(line).size());
    }
    EXPECT_EQ(drawn, "");
    a.entity_list_clear();
    EXPECT_EQ(a.entity_list_size(), 0u);
    EXPECT_EQ(Drawn(a.GetKey()), "");
}

TEST_F(Anim, PlacementInALayoutTakesThePartsColours) {
    // Under the model the placement inherits the part's colour map; under a layout's segment,
    // outside the model, it is styled with the model's segment, which holds that map.
    ZVAnim a;
    a.SmartPosBegin(&doc);
    EXPECT_EQ(gdb().ShowOwner(a.GetSmartPosKey()), ModelKey());
    EXPECT_EQ(Dump(a.GetSmartPosKey()).find("style"), std::string::npos);

    long sheetKey = 0;
    {
        ZVOpenSegment library("?Include Library");
        ZVOpenSegment sheet("sheet");
        sheetKey = sheet.Key();
    }
    ZVLayout layout;
    layout.SetSegmentKey(sheetKey);
    doc.SetLayoutMode(true);
    doc.SetActiveLayout(&layout);
    a.SmartPosBegin(&doc);
    EXPECT_EQ(gdb().ShowOwner(a.GetSmartPosKey()), sheetKey);
    EXPECT_NE(Dump(a.GetSmartPosKey()).find("style \"" + gdb().ShowSegmentPath(ModelKey()) + "\""),
              std::string::npos)
        << Dump(a.GetSmartPosKey());
    a.SmartPosEnd();
    doc.SetActiveLayout(nullptr);
    doc.SetLayoutMode(false);
}
