// The text entity's own part: attribute setters (what they store, when they redraw), component
// attributes, the display view, the stream of both versions, the base location it follows and the
// nearest leader point.
#include "entities/text/ZVText.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/curves/ZVLine.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVNumberedValues.h"
#include "entities/object/ZVEntityMoves.h"
#include "entities/planes/ZVDispView.h"
#include "entities/text/ZVTextMoves.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVDrawCallbacks.h"
#include "display/ZVOpenSegment.h"
#include "platform/objstore/g_error.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVTestSupport.h"
#include "tests/support/ZVPartFixture.h"

#include <cmath>
#include <functional>
#include <memory>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// Texts are made by the classes built on them; this one only opens the constructors.
class PlainText : public ZVText {
public:
    PlainText(ZVBase* parent, const ZVTextAttrib& attrib, const ZVMatrix& m, ZVLocation* base, ZVDispView* view)
        : ZVText(parent, attrib, m, base, view) {}
    // Lets a test give the text a box of known size without drawing it. The corners go upper left,
    // upper right, lower left, lower right.
    void Box(const ZVCoord& ul, const ZVCoord& ur, const ZVCoord& ll, const ZVCoord& lr) { SetTextBox(ul, ur, ll, lr); }
    // Records the side that ComputeStackingAlign picks, so a test can read the decision directly.
    void SetStackingAlign(unsigned char side) override { stacking = side; }
    long WitnessSegment() const { return GetWitnessSegment(); }
    // A text built on this one that cannot follow its location goes with it, as dimensions do.
    void Update(const ZVBase* changed) override {
        // Only a real change notice triggers this; a null one goes on to the normal update. After
        // g_forget the object is given up, so the method must return at once and not reach the
        // base class.
        if (goesWithItsLocation && changed) {
            g_forget(this);
            return;
        }
        ZVText::Update(changed);
    }
    unsigned char stacking = 0;
    bool goesWithItsLocation = false;
};

// Drags that count their calls.
struct TextDrag : ZVTextMoves {
    int calls = 0;
    Events Move(ZVText&, const ZVCoord&) override {
        // The result 0 differs from the 13 a text gives when no drag is registered, so a test can
        // tell which route was taken.
        ++calls;
        return static_cast<Events>(0);
    }
};
// Registered as the drag for ordinary entities; a text that fell back to it would show up in this
// count.
struct PlainDrag : ZVEntityMoves {
    int calls = 0;
    Events Move(ZVEntity&, Kind, const ZVCoord&) override {
        ++calls;
        return static_cast<Events>(0);
    }
};

class ZVTextTest : public ZVPartTestFixture {
protected:
    // Builds a text with default attributes and no parent, hands it to the store and puts it on
    // the level. The caller only borrows the pointer.
    PlainText* Text(const ZVMatrix& m = ZVMatrix(), ZVLocation* base = nullptr) {
        auto* t = static_cast<PlainText*>(
            store().adopt(std::make_unique<PlainText>(nullptr, ZVTextAttrib(), m, base, nullptr)));
        level->add_entity(t);
        return t;
    }
    // A dependent that counts how often the text tells it of a change.
    ZVTestPoint* Watch(ZVText* t) {
        auto* w = store().create<ZVTestPoint>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0));
        // The reference makes the point a dependent of the text, so each change the text passes on
        // raises the point's update count by one.
        t->add_reference(w);
        return w;
    }
    // Only a view into the string, so the string has to outlive the stream that reads from it.
    static const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }
};

TEST_F(ZVTextTest, SettersStoreAndRedrawOnlyWhenTheValueChanges) {
    struct Case {
        const char* name;
        // One call sets the value a new text already has and the other sets a different one. Both
        // are needed to tell a setter that compares from one that does not.
        std::function<void(ZVText&)> same, other;
        bool redrawsWhenSame;
    };
    const Case cases[] = {
        {"height", [](ZVText& t) { t.SetHeight(1.0); }, [](ZVText& t) { t.SetHeight(2.0); }, false},
        {"aspect", [](ZVText& t) { t.SetAspect(1.0); }, [](ZVText& t) { t.SetAspect(0.5); }, false},
        {"path", [](ZVText& t) { t.SetPath(0); }, [](ZVText& t) { t.SetPath(2); }, false},
        {"mirrored", [](ZVText& t) { t.SetMirrored(false); }, [](ZVText& t) { t.SetMirrored(true); }, false},
        // These store and redraw whatever they are given.
        {"super/subscript scale", [](ZVText& t) { t.SetSupSubScale(0.5); }, [](ZVText& t) { t.SetSupSubScale(0.7); },
         true},
        {"font", [](ZVText& t) { t.SetFont(""); }, [](ZVText& t) { t.SetFont("Serif"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVText* t = Text();
        ZVTestPoint* w = Watch(t);
        // Closes the step holding the new text and its watcher. From here on, note_state answers
        // true only if the setter itself recorded something.
        ASSERT_TRUE(store().note_state());
        c.same(*t);
        EXPECT_EQ(w->updates, c.redrawsWhenSame ? 1 : 0);
        // An undo step only where the setter records whatever it is given.
        EXPECT_EQ(store().note_state(), c.redrawsWhenSame);
        // Counts add up within a row. Height ends at 1, since only the change to 2.0 is passed on;
        // font ends at 2, since both calls are.
        c.other(*t);
        EXPECT_EQ(w->updates, c.redrawsWhenSame ? 2 : 1);
        EXPECT_TRUE(store().note_state());
    }
    // Filled and strike-through change nothing that depends on them.
    ZVText* t = Text();
    ZVTestPoint* w = Watch(t);
    t->SetFilled(true);
    t->SetStrikeThrough(true);
    EXPECT_TRUE(t->GetFilled());
    EXPECT_EQ(w->updates, 0);
}

TEST_F(ZVTextTest, AnglesNormaliseAndComponentAttributesKeepTheirRanges) {
    ZVText* t = Text();
    // Negative angles are brought into one full turn: -PI/2 plus 2 PI is 3 PI/2.
    t->SetTextAngle(-ZVMath::PI / 2);
    EXPECT_NEAR(t->GetTextAngle(), 3 * ZVMath::PI / 2, 1e-15);

    ZVBasicAttrib wrong;
    // Colour 70 and pen 0 are both out of range. They are stored as 255, the unset value, while
    // the colour 12 and pen 8 given to the witness lines below are kept.
    wrong.colour = 70;
    wrong.pen = 0;
    wrong.width = 3;
    t->SetArrowAttrib(wrong);
    ZVBasicAttrib right;
    right.colour = 12;
    right.pen = 8;
    t->SetWitnessAttrib(right);
    ZVTextAttrib back;
    back.arrow.style = 4;  // the caller's style byte stays
    t->GetAttrib(back);
    EXPECT_EQ(back.arrow.colour, 255);
    EXPECT_EQ(back.arrow.pen, 255);
    EXPECT_EQ(back.arrow.style, 4);
    EXPECT_EQ(back.witness.colour, 12);
    EXPECT_EQ(back.witness.pen, 8);

    // Texts always draw with line style 1 and width 1.
    ZVTextAttrib styled;
    styled.entity.basic.style = 3;
    styled.entity.basic.width = 5;
    t->SetAttrib(styled);
    ZVBasicAttrib net;
    t->GetNetAttrib(net);
    EXPECT_EQ(net.style, 1);
    EXPECT_EQ(net.width, 1);
}

TEST_F(ZVTextTest, StandardViewsByNumberAndUserViewsByPointer) {
    ZVDrawCallbacks::Register(ZVDisplayDB::Get());  // as graphics start-up does
    OpenRoot();
    ZVBase* holder = store().create<ZVBase>();
    // The text needs a parent with a segment, because it is drawn beneath it and the checks look
    // at the text's own segment.
    holder->CreateSegment(false);
    ZVText* t = static_cast<PlainText*>(
        store().adopt(std::make_unique<PlainText>(holder, ZVTextAttrib(), ZVMatrix(), nullptr, nullptr)));
    ASSERT_EQ(t->AddToHDB(false), 0);
    ASSERT_NE(t->GetSegmentKey(false), 0);
    // Reads back user index 1 of the drawn segment. The result -1 means the segment has no
    // attributes at all and 0 means no view index is set, so a failed lookup cannot pass for a
    // text without a view.
    auto viewIndex = [&]() -> long long {
        const ZVGAttributes* a = ZVDisplayDB::Get().Attributes(t->GetSegmentKey(false));
        if (!a) return -1;
        const auto it = a->userIndices.find(1);
        return it == a->userIndices.end() ? 0 : it->second.integer;
    };
    EXPECT_EQ(viewIndex(), 0);
    // Drawn and picked through the view-dependent callbacks.
    const ZVGAttributes* drawn = ZVDisplayDB::Get().Attributes(t->GetSegmentKey(false));
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->callbacks.size(), 3u);
    EXPECT_EQ(drawn->callbacks.count("select 3d text"), 1u);
    EXPECT_EQ(drawn->heuristics.size(), 5u);
    EXPECT_EQ(drawn->renderingOptions.size(), 1u);
    // The text is already drawn here, so the setter has to update the existing segment as well as
    // the stored number.
    t->SetDispView(3u);
    EXPECT_EQ(t->GetDispViewNumber(), 3u);
    EXPECT_EQ(viewIndex(), 3);  // the drawn text shows only in that view
    t->SetDispView(12u);  // not a standard view
    EXPECT_EQ(t->GetDispViewNumber(), 0u);
    // Number 12 was refused when given directly, yet it is accepted from a view object: user views
    // bring their own number, and the limit applies only to the standard ones.
    auto* user = store().create<ZVDispView>(nullptr, "Detail", 12ul, nullptr);
    t->SetDispView(user);
    EXPECT_EQ(t->GetDispView(), user);
    EXPECT_EQ(t->GetDispViewNumber(), 12u);
    EXPECT_EQ(viewIndex(), 12);
}

TEST_F(ZVTextTest, BothStreamVersionsRead) {
    ZVTextAttrib a;
    a.font = "Mono";
    a.height = 2.5;
    a.supSubScale = 0.75;
    a.arrowHeight = 0.3;
    a.useComponentAttributes = true;
    a.leader.colour = 9;
    a.leader.pen = 2;
    a.justification = 2;
    a.mirrored = true;
    auto* t = static_cast<PlainText*>(store().adopt(std::make_unique<PlainText>(nullptr, a, ZVMatrix(), nullptr, nullptr)));
    // Gives the box a recognisable corner, so the round trip can be checked for geometry as well
    // as attributes.
    t->Box({0, 1, 0}, {3, 1, 0}, {0, 0, 0}, {3, 0, 0});

    g_stream w(g_stream::file, g_encoding::binary, &store());
    t->stream(w);
    // Starts from default attributes, so the values expected below can only have come out of the
    // stream.
    auto back = std::make_unique<PlainText>(nullptr, ZVTextAttrib(), ZVMatrix(), nullptr, nullptr);
    g_stream r(g_stream::file, g_encoding::binary, &store(), Bytes(w.buffer()), w.buffer().size());
    back->stream(r);
    ASSERT_TRUE(r.ok()) << r.error();
    ZVTextAttrib got;
    back->GetAttrib(got);
    EXPECT_EQ(got.font, "Mono");
    EXPECT_EQ(got.height, 2.5);
    EXPECT_EQ(got.supSubScale, 0.75);
    EXPECT_EQ(got.arrowHeight, 0.3);
    EXPECT_TRUE(got.useComponentAttributes);
    EXPECT_EQ(got.leader.colour, 9);
    EXPECT_EQ(got.justification, 2);
    EXPECT_TRUE(got.mirrored);
    ZVCoord ul, ur, ll, lr;
    back->GetTextBox(ul, ur, ll, lr);
    EXPECT_EQ(ur, ZVCoord(3, 1, 0));

    // Version 1, built by hand after the entity part: no component attributes, no scale.
    std::unique_ptr<PlainText> entityOnly = std::make_unique<PlainText>(nullptr, ZVTextAttrib(), ZVMatrix(), nullptr, nullptr);
    g_stream e(g_stream::file, g_encoding::binary, &store());
    // The qualified call writes the entity part alone. The fields that follow are then appended by
    // hand in the older layout.
    entityOnly->ZVEntity::stream(e);
    std::string font = "Old";
    // The variable types are part of the layout: the stream is binary, so a wider integer here
    // would shift every field after it.
    std::uint8_t just = 1, path = 0, horz = 0, vert = 0, side = 2;
    double height = 4.0, aspect = 1.0, angle = 0.0, spacing = 1.0, slant = 0.0;
    bool off = false;
    std::uint32_t number = 0;
    ZVCoord corner(0, 0, 0);
    g_ptr<ZVDispView> noView;
    g_ptr<ZVLocation> noBase;
    // The order must match what the version 1 reader expects, field for field. The four flags and
    // the four corners reuse one variable each, since their values do not matter to the checks.
    e << font << just << path << horz << vert << height << aspect << angle << spacing << slant << off << off << off
      << off << side << noView << number << corner << corner << corner << corner << noBase;
    const std::unordered_map<const g_type*, std::uint16_t> versions{{&ZVText::Type, 1}};
    g_stream old(g_stream::file, g_encoding::binary, &store(), Bytes(e.buffer()), e.buffer().size());
    // Has to be set before the read starts, or the text would be read in the current layout. Only
    // ZVText is listed as version 1.
    old.set_stored_versions(&versions);
    // Deliberately starts from the non-default attributes above, such as scale 0.75 and leader
    // colour 9. Reading must reset what the old layout lacks, not leave earlier values in place.
    auto v1 = std::make_unique<PlainText>(nullptr, a, ZVMatrix(), nullptr, nullptr);
    v1->stream(old);
    ASSERT_TRUE(old.ok()) << old.error();
    EXPECT_EQ(v1->GetHeight(), 4.0);
    // The old layout has no arrow height, so the text height of 4.0 is used for it. The scale
    // falls back to 0.5 and the component colours and pens to unset.
    EXPECT_EQ(v1->GetArrowHeight(), 4.0);
    EXPECT_EQ(v1->GetSupSubScale(), 0.5);
    EXPECT_FALSE(v1->GetUseComponentAttributes());
    EXPECT_EQ(v1->GetLeaderColor(), 255);
    EXPECT_EQ(v1->GetLeaderPen(), 255);
    EXPECT_EQ(std::string(v1->GetFont()), "Old");
}

TEST_F(ZVTextTest, FollowsItsBaseLocationAndDropsFixedOrLostOnes) {
    ZVLine* line = Line({0, 0, 0}, {8, 0, 0});
    ZVText* t = Text();
    // The location sits at the far end of the line, and the text is its parent, so a change runs
    // from the line to the location and on to the text's matrix.
    auto* end = store().create<ZVEndEntLoc>(E(line), false, 1, nullptr, t);
    ASSERT_EQ(t->SetBaseLoc(end), 0);
    EXPECT_TRUE(end->OnAddToDocument(&doc));
    EXPECT_EQ(t->GetMatrix().GetOffset(), ZVCoord(8, 0, 0));
    // Nothing is called on the text here; its new offset shows that the whole chain of notices
    // works.
    line->SetEnd(ZVCoord(5, 2, 0));
    EXPECT_EQ(t->GetMatrix().GetOffset(), ZVCoord(5, 2, 0));

    // Suppressed: the text stays where it is.
    end->Suppress(true);
    // Called by hand to show that a notice from a suppressed location moves nothing, yet the text
    // keeps its link to it.
    t->Update(end);
    EXPECT_EQ(t->GetMatrix().GetOffset(), ZVCoord(5, 2, 0));
    EXPECT_EQ(t->GetBaseLoc(), end);

    // A fixed point is not kept: the text's position is its matrix.
    ZVText* fixed = Text();
    auto* point = store().create<ZVLocation>(ZVCoord(1, 2, 3), nullptr, fixed);
    ASSERT_EQ(fixed->SetBaseLoc(point), 0);
    // The point's position was copied into the matrix first, so dropping the pointer loses
    // nothing.
    EXPECT_EQ(fixed->GetBaseLoc(), nullptr);
    EXPECT_EQ(fixed->GetMatrix().GetOffset(), ZVCoord(1, 2, 3));
}

TEST_F(ZVTextTest, AfterReadingTheTextIsAttachedToItsBaseLocationAgain) {
    ZVLine* line = Line({0, 0, 0}, {8, 0, 0});
    // As the reader leaves it: the pointer set, the location reporting to someone else.
    auto* end = store().create<ZVEndEntLoc>(E(line), false, 1, nullptr, nullptr);
    EXPECT_TRUE(end->OnAddToDocument(&doc));
    auto* t = static_cast<PlainText*>(
        store().adopt(std::make_unique<PlainText>(nullptr, ZVTextAttrib(), ZVMatrix(), end, nullptr)));
    level->add_entity(t);
    (void)end->Reparent(nullptr);
    // Confirms that the link is really broken, as the checks after initialize would otherwise pass
    // without it doing anything.
    ASSERT_NE(end->Parent(), t);

    // The last step after a read: it makes the text the location's parent again and moves it
    // there, so later changes to the line arrive once more.
    t->initialize();
    EXPECT_EQ(end->Parent(), t);
    EXPECT_EQ(t->GetMatrix().GetOffset(), ZVCoord(8, 0, 0));
    line->SetEnd(ZVCoord(5, 2, 0));
    EXPECT_EQ(t->GetMatrix().GetOffset(), ZVCoord(5, 2, 0));
}

TEST_F(ZVTextTest, ATextMadeWithItsBaseLocationFollowsItOnceInThePart) {
    ZVLine* line = Line({0, 0, 0}, {8, 0, 0});
    // The location starts without a parent. Adding the text to the level is what connects the two
    // and places the text at (8, 0, 0).
    auto* end = store().create<ZVEndEntLoc>(E(line), false, 1, nullptr, nullptr);
    auto* t = static_cast<PlainText*>(
        store().adopt(std::make_unique<PlainText>(nullptr, ZVTextAttrib(), ZVMatrix(), end, nullptr)));
    level->add_entity(t);
    EXPECT_EQ(end->Parent(), t);
    EXPECT_EQ(t->GetMatrix().GetOffset(), ZVCoord(8, 0, 0));
    line->SetEnd(ZVCoord(5, 2, 0));
    EXPECT_EQ(t->GetMatrix().GetOffset(), ZVCoord(5, 2, 0));
}

TEST_F(ZVTextTest, ATextThatCannotFollowItsLocationAfterReadingAbandonsTheRead) {
    ZVLine* line = Line({0, 0, 0}, {8, 0, 0});
    auto* end = store().create<ZVEndEntLoc>(E(line), false, 1, nullptr, nullptr);
    auto* t = static_cast<PlainText*>(
        store().adopt(std::make_unique<PlainText>(nullptr, ZVTextAttrib(), ZVMatrix(), end, nullptr)));
    level->add_entity(t);
    // Set after the text has joined the level, so that only the update inside initialize finds it
    // on.
    t->goesWithItsLocation = true;
    // That update forgets the text halfway through, so initialize cannot carry on with it and
    // throws instead of returning as if the read had worked.
    EXPECT_THROW(t->initialize(), g_error);
    EXPECT_TRUE(t->is_ghost());
}

TEST_F(ZVTextTest, ATextIsDraggedOnlyThroughTheTextDrag) {
    PlainText* t = Text();
    PlainDrag plain;
    // Registered first, so that a fallback to it would be possible and would be counted.
    ZVEntityMoves::Set(&plain);
    // No text drag registered: back up, and never the plain entity drag (it would lose the leaders).
    EXPECT_EQ(t->Move(ZVCoord(1, 1, 0)), static_cast<Events>(13));
    TextDrag drag;
    ZVTextMoves::Set(&drag);
    EXPECT_EQ(t->Move(ZVCoord(1, 1, 0)), static_cast<Events>(0));
    // Both drags are local objects, so the registrations must be removed before they go out of
    // scope.
    ZVTextMoves::Set(nullptr);
    ZVEntityMoves::Set(nullptr);
    EXPECT_EQ(drag.calls, 1);
    EXPECT_EQ(plain.calls, 0);
}

TEST_F(ZVTextTest, BurstGivesTheDrawnGeometryAsEntitiesWithTheTextsAttributes) {
    ZVEntityAttrib a;
    a.basic.colour = 6;
    OpenRoot();
    ZVBase* holder = store().create<ZVBase>();
    holder->CreateSegment(false);
    ZVMatrix at;
    at.TranslateTo(10, 0, 0);
    auto* t = static_cast<PlainText*>(
        store().adopt(std::make_unique<PlainText>(holder, ZVTextAttrib(), at, nullptr, nullptr)));
    // Qualified, because ZVText has its own SetAttrib taking text attributes; this one sets only
    // the entity part.
    t->ZVEntity::SetAttrib(a);
    ZVAtomSet<ZVEntity> pieces;
    // Bursting works from the drawn segment, so before drawing there is nothing to convert. That
    // is an empty result, not an error.
    EXPECT_EQ(t->BurstTo(pieces), 0);  // not drawn: nothing
    EXPECT_TRUE(pieces.empty());

    ASSERT_EQ(t->AddToHDB(false), 0);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ASSERT_NE(db.OpenSegmentByKey(t->GetSegmentKey(false)), kZVGFailed);
    // Inserted in the text's own coordinates. The text stands at x = 10, so the piece must run
    // from 10 to 12 in the part.
    db.InsertLine(0, 0, 0, 2, 0, 0);
    db.CloseSegment();
    EXPECT_EQ(t->BurstTo(pieces), 0);
    ASSERT_EQ(pieces.size(), 1u);
    auto* piece = dynamic_cast<ZVLine*>(pieces.at(0));
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->GetColor(), 6);
    EXPECT_EQ(piece->GetStart(), ZVCoord(10, 0, 0));
    EXPECT_EQ(piece->GetEnd(), ZVCoord(12, 0, 0));
    // The pieces are handed back without a level; placing them is left to the caller.
    EXPECT_EQ(piece->GetLevel(), nullptr);
}

TEST_F(ZVTextTest, NearestLeaderPointPrefersTheBoxAndThenTheNearestTip) {
    auto* t = Text();
    t->Box({0, 1, 0}, {4, 1, 0}, {0, 0, 0}, {4, 0, 0});
    g_array<ZVLeader> leaders;
    // This tip lies inside the text's box, so the first query has to choose between the two.
    leaders.push_back(ZVLeader(g_array<ZVCoord>{{1, 0.5, 0}, {0, 0, 0}}, ZVArrowhead(ZVCoord(2, 0.5, 0), 0)));
    leaders.push_back(ZVLeader(g_array<ZVCoord>{{9, 5, 0}, {4, 1, 0}}, ZVArrowhead(ZVCoord(9, 5, 0), 0)));
    // Inside the box: the origin, although the first tip lies nearer.
    ZVCoord p(2.1, 0.5, 0);
    // The result 0 stands for the text's origin and 1 upwards for the leaders in order. The point
    // is passed by reference and replaced by the chosen position.
    EXPECT_EQ(t->NearestLeaderPoint(leaders, p), 0u);
    EXPECT_EQ(p, ZVCoord(0, 0, 0));
    // Up and to the right: the box's upper-right corner is 2 away, the second tip nearer.
    p = ZVCoord(8, 4, 0);
    // The second tip is about 1.41 away, so leader 2 wins and the point snaps to it.
    EXPECT_EQ(t->NearestLeaderPoint(leaders, p), 2u);
    EXPECT_EQ(p, ZVCoord(9, 5, 0));
    p = ZVCoord(5, 1.5, 0);
    // The box corner (4, 1) is about 1.12 away and the tips about 3.16 and 5.32, so the box wins.
    // The point still goes to the origin, not to that corner.
    EXPECT_EQ(t->NearestLeaderPoint(leaders, p), 0u);
    EXPECT_EQ(p, ZVCoord(0, 0, 0));
}

TEST_F(ZVTextTest, AScaleScalesHeightAndArrowsAndTheOtherKindsFollowTheMappedFrame) {
    ZVTextAttrib a;
    a.height = 1.5;
    a.arrowHeight = 0.5;
    auto* t = static_cast<PlainText*>(store().adopt(std::make_unique<PlainText>(nullptr, a, ZVMatrix(), nullptr, nullptr)));
    ZVMatrix twice;
    twice.SetScale(2);
    // Both sizes double, the height from 1.5 to 3 and the arrows from 0.5 to 1. The later
    // transforms act on this same text, so their expected values build on these.
    ASSERT_EQ(t->XForm(twice, ZVS::Scale, nullptr, nullptr), 0);
    EXPECT_NEAR(t->GetHeight(), 3.0, 1e-12);
    EXPECT_NEAR(t->GetArrowHeight(), 1.0, 1e-12);
    // A mirror keeps height and aspect; a projection and a stretch take them from the mapped frame.
    const double mirrorY[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ASSERT_EQ(t->XForm(ZVMatrix(mirrorY), ZVS::Mirror, nullptr, nullptr), 0);
    EXPECT_NEAR(t->GetHeight(), 3.0, 1e-12);
    // Compared without its sign, since only the size of the aspect is fixed here.
    EXPECT_NEAR(std::fabs(t->GetAspect()), 1.0, 1e-12);
    const double flatten[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
    // Drops z only. The text lies in the xy plane, so its height is not shortened.
    ASSERT_EQ(t->XForm(ZVMatrix(flatten), ZVS::Project, nullptr, nullptr), 0);
    EXPECT_NEAR(t->GetHeight(), 3.0, 1e-12);
    const double stretchX[4][4] = {{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Doubling x alone leaves the height, measured along y, at 3 and turns the aspect of 1 into 2.
    // The arrow height stays at 1 because only a true scale changes it.
    ASSERT_EQ(t->XForm(ZVMatrix(stretchX), ZVS::NonUniform, nullptr, nullptr), 0);
    EXPECT_NEAR(t->GetHeight(), 3.0, 1e-12);
    EXPECT_NEAR(std::fabs(t->GetAspect()), 2.0, 1e-12);
    EXPECT_NEAR(t->GetArrowHeight(), 1.0, 1e-12);
}

TEST_F(ZVTextTest, StackingFollowsTheBoxDiagonals) {
    PlainText* host = Text();
    // The box is 4 by 2 with its centre at (2, 1). Its diagonals cut the plane into four wedges: 1
    // above, 2 right, 3 below and 4 left.
    host->Box({0, 2, 0}, {4, 2, 0}, {0, 0, 0}, {4, 0, 0});
    PlainText* t = Text();
    struct Case {
        ZVCoord point;
        unsigned char side;
    };
    const Case cases[] = {
        {{3, 1.5, 0}, 2},  // on the rising diagonal beyond the centre
        {{1, 0.5, 0}, 3},  // on it up to the centre
        {{2, 3, 0}, 1},
        {{-1, 1, 0}, 4},
        {{5, 1, 0}, 2},
        {{2, -1, 0}, 3},
    };
    for (const Case& c : cases) {
        // The host supplies the box and the other text receives the side. For (5, 1), the rising
        // diagonal is at 2.5 and the falling one at -0.5; the point lies between them on the
        // right, which gives 2.
        t->ComputeStackingAlign(host, c.point);
        EXPECT_EQ(t->stacking, c.side) << c.point.x() << ", " << c.point.y();
    }
}

TEST_F(ZVTextTest, ExportWritesTheTextAndEntityArrays) {
    // The number of decimals is a shared setting, and the expected text below is written for
    // three.
    ZVWinApp::s_nExportPrecision = 3;
    ZVTextAttrib a;
    a.height = 2;
    a.angle = 0.5;
    a.justification = 1;
    a.mirrored = true;
    a.filled = true;
    a.entity.basic.colour = 4;
    a.entity.basic.pen = 2;
    auto* t = static_cast<PlainText*>(store().adopt(std::make_unique<PlainText>(nullptr, a, ZVMatrix(), nullptr, nullptr)));
    ZVScratchFolder dir;
    const std::string path = dir / "text.zml";
    {
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        EXPECT_EQ(t->Export(&file, 0, 0), -1);
        EXPECT_EQ(t->Export(&file, 1, 0), -1);  // a flag writes nothing of the text's own
    }
    const std::string text = ZVScratchFolder::ReadFile(path);
    // The angle of 0.5 leads the text array and the height of 2 follows it. In the entity array,
    // colour 4 comes first and pen 2 third.
    EXPECT_NE(text.find("CLEAR adTextAtt\nDOUBLE adTextAtt[0]\n"
                        "ARRAY adTextAtt[13] = {0.500, 2.000, 1.000, 1.000, 0.000, 1, 0, 0, 0, 1, 1, 0, 0}\n\n"
                        "CLEAR anEntAtt\nINT anEntAtt[0]\nARRAY anEntAtt[8] = {4, 0, 2, 1, 1, 0, 0, 0}\n\n"),
              std::string::npos)
        << text;
    // The first and last match coincide, so the second export, made with the flag, added no
    // further copy.
    EXPECT_EQ(text.find("CLEAR adTextAtt"), text.rfind("CLEAR adTextAtt"));  // written once
}

TEST_F(ZVTextTest, ComponentsShareOneSubsegmentPerColourAndPen) {
    PlainText* t = Text();
    // Keeps a segment open for the whole test. With component attributes off, the witness lines go
    // straight into that segment.
    ZVOpenSegment seg("/text components");
    EXPECT_EQ(t->WitnessSegment(), seg.Key());  // component attributes not in use
    t->SetUseComponentAttributes(true);
    ZVBasicAttrib c;
    c.colour = 12;
    c.pen = 3;
    t->SetWitnessAttrib(c);
    t->SetLeaderAttrib(c);
    const long witness = t->WitnessSegment();
    EXPECT_NE(witness, seg.Key());
    // The subsegment is named after its values: colour 12 is 0c in hexadecimal and pen 3 is 03,
    // which gives c0cp03. Components with equal values therefore lead to the same name.
    EXPECT_EQ(ZVDisplayDB::Get().FindSegment("/text components/c0cp03"), witness);
}

TEST_F(ZVTextTest, TheBrowserShowsTheTextValuesAfterTheEntityRows) {
    ZVTextAttrib a;
    a.font = "Serif";
    a.arrow.colour = 5;
    ZVText* t = static_cast<PlainText*>(store().adopt(std::make_unique<PlainText>(nullptr, a, ZVMatrix(), nullptr, nullptr)));
    ZVDoctorNode node;
    EXPECT_EQ(t->AddToTree(&node, -1), 0);
    const int top = node.Find("ZVText", -1);
    // The lookup gives a negative index when the label is missing, so the test stops here rather
    // than use it as a row.
    ASSERT_GE(top, 0);
    std::vector<std::string> labels;
    for (int child : node.Children(top)) labels.push_back(node.Rows()[child].label);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), "ZVEntity");
    const std::vector<std::string> tail = {"Base Location", "Component Attributes", "Arrow Color", "Arrow Pen",
                                           "Leader Color", "Leader Pen", "Witness Color", "Witness Pen"};
    ASSERT_GE(labels.size(), tail.size());
    // Only the last eight labels are compared, so rows added in between do not disturb the check.
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), labels.end() - static_cast<long>(tail.size())));
    const int font = node.Find("Font Name", top);
    ASSERT_GE(font, 0);
    EXPECT_EQ(node.Rows()[font].value, "Serif");
}

TEST_F(ZVTextTest, VerifyPublishesTheValuesWithUnsetComponentsAsTheTextsOwn) {
    ZVTextAttrib a;
    a.entity.basic.colour = 7;
    a.entity.basic.pen = 2;
    a.height = 2.5;
    a.angle = -ZVMath::PI / 2;  // shown normalised, in degrees
    a.leader.colour = 12;
    ZVText* t = static_cast<PlainText*>(store().adopt(std::make_unique<PlainText>(nullptr, a, ZVMatrix(), nullptr, nullptr)));
    level->add_entity(t);
    std::string text;
    int line = 1;
    // The line number is passed by reference and moves past each published value. The text's
    // numbers come last, so counting back twelve from it finds the first of them.
    EXPECT_EQ(t->OnVerifyEntity(text, line), 0);
    // The text's twelve numbers come last: height, aspect, angle, slant, scale, spacing, then the
    // arrow, leader and witness colours and pens.
    const unsigned first = static_cast<unsigned>(line - 12);
    EXPECT_EQ(ZVNumberedValues::Get(first), 2.5);
    // The stored -PI/2 becomes 3 PI/2 and is published as 270 degrees.
    EXPECT_NEAR(ZVNumberedValues::Get(first + 2), 270.0, 1e-9);
    EXPECT_EQ(ZVNumberedValues::Get(first + 6), 7);   // arrow colour unset: the text's own
    EXPECT_EQ(ZVNumberedValues::Get(first + 7), 2);   // arrow pen likewise
    EXPECT_EQ(ZVNumberedValues::Get(first + 8), 12);  // leader colour set
}

}  // namespace
