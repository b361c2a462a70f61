/*
 * Checks how a child entity's display values become a segment name, and how children with equal
 * values come to share one subsegment. ChildSegmentName builds the name; CreateSegmentForChild
 * finds or makes the segment of that name under the open segment and answers the key of the place
 * for the geometry, which may be a fill, facet or unselectable child further down. ZVChildSegments
 * answers the same for a run of children, with the parent passed in. The tests change a few values
 * of one plain child and compare paths and attributes. They rely on ZVOpenSegment closing its
 * segment when it leaves scope.
 */
#include "display/ZVChildSegment.h"

#include "ZVDisplayFixture.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVUserIndex.h"

#include <functional>
#include <vector>

class ZVChildSegmentTest : public ZVDisplayFixture {
protected:
    void SetUp() override
    {
        ZVDisplayFixture::SetUp();
        ZVGraphicsStartup::InitHoops();
    }
    void TearDown() override
    {
        // The flag is static and outlives a test, so leaving it on would change how orphan
        // dimensions are named and coloured in whatever test runs next.
        ZVWinApp::s_bColorNonAssocDims = false;
        ZVDisplayFixture::TearDown();
    }

    // The base that the tests vary. Its name is c03up01us00uw01u, so a change to these four values
    // invalidates the literal paths throughout the tests.
    static ZVChildDisplay Plain()
    {
        ZVChildDisplay c;
        c.net = {3, 0, 1, 1};  // colour, style, width, pen
        return c;
    }
    // Dereferences the lookup unchecked: the key must name an existing segment.
    const ZVGAttributes& Attr(long key) { return *db().Attributes(key); }
};

TEST_F(ZVChildSegmentTest, NamesEncodeKindValuesAndLocks)
{
    ZVWinApp::s_bColorNonAssocDims = true;
    // 255 means not set. This override therefore replaces the pen alone, and colour, style and
    // width still come from the child.
    const ZVBasicAttrib overridePen{255, 255, 255, 4};
    const ZVBasicAttrib highlightColour{9, 255, 255, 255};
    const ZVBasicAttrib highlightAll{9, 2, 7, 3};
    struct Case {
        const char* what;
        std::function<void(ZVChildDisplay&)> change;
        const ZVBasicAttrib* override;
        const ZVBasicAttrib* highlight;
        const char* want;
    };
    // A name is four groups of a letter, two hex digits and a lock letter, u or l, in the order
    // colour, pen, style, width. Colour 3 with pen 1, style 0 and width 1 gives c03u p01u s00u
    // w01u without the spaces. An unset 255 shows as ff. The first letter turns from c to h, s or
    // o for highlighted, suppressed and orphan children; highlight colour 12 gives h0c. A
    // suppressed child drops its own colour, style and their locks: style 3 locked still yields
    // s00u.
    const Case cases[] = {
        {"plain", [](ZVChildDisplay&) {}, nullptr, nullptr, "c03up01us00uw01u"},
        {"entity locks", [](ZVChildDisplay& c) { c.colourLock = c.widthLock = true; }, nullptr, nullptr, "c03lp01us00uw01l"},
        {"unset values", [](ZVChildDisplay& c) { c.net = {}; }, nullptr, nullptr, "cffupffusffuwffu"},
        {"override pen", [](ZVChildDisplay&) {}, &overridePen, nullptr, "c03up04ls00uw01u"},
        {"highlighted", [](ZVChildDisplay& c) { c.highlighted = true; c.highlightColour = 12; c.highlightWidth = 5; },
         nullptr, nullptr, "h0cup01us00uw05u"},
        {"highlighted, no width", [](ZVChildDisplay& c) { c.highlighted = true; c.highlightColour = 12; }, nullptr,
         nullptr, "h0cup01us00uw01u"},
        {"suppressed", [](ZVChildDisplay& c) { c.net.style = 3; c.styleLock = c.colourLock = true; c.suppressed = true; },
         nullptr, nullptr, "s00up01us00uw01u"},
        {"orphan dimension", [](ZVChildDisplay& c) { c.associative = false; }, nullptr, nullptr, "o00up01us00uw01u"},
        {"part reference highlight colour", [](ZVChildDisplay&) {}, nullptr, &highlightColour, "h09up01us00uw01u"},
        {"part reference highlight", [](ZVChildDisplay&) {}, nullptr, &highlightAll, "h09up03ls02lw07u"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVChildDisplay child = Plain();
        c.change(child);
        EXPECT_EQ(ChildSegmentName(child, c.override, c.highlight), c.want);
    }
    // Four groups of four characters. A fixed length keeps each value at a known position in the
    // name.
    EXPECT_EQ(std::string(ChildSegmentName(Plain(), &overridePen, nullptr)).size(), 16u);
}

TEST_F(ZVChildSegmentTest, PlainEntityLandsInASharedSubsegmentSetUpOnce)
{
    ZVOpenSegment level("/level");
    const long key = CreateSegmentForChild(Plain(), nullptr, nullptr);
    EXPECT_EQ(db().ShowSegmentPath(key), "/level/c03up01us00uw01u");
    // The call has to leave the caller's segment open, or the next child would be placed one level
    // too deep.
    EXPECT_EQ(db().OpenKey(), level.Key());
    const ZVGAttributes& a = Attr(key);
    // The colour index is stored plus one, so colour 3 reads back as 4, while pen 1 is stored as
    // it is.
    EXPECT_EQ(a.userIndices.at(ZVUserIndex::kColor).integer, 4);
    EXPECT_EQ(a.userIndices.at(ZVUserIndex::kPen).integer, 1);
    EXPECT_EQ(a.linePattern, "[- -");
    EXPECT_EQ(a.locks.mask, 0u);
    // The unselectable child u is made together with the subsegment, although this entity is
    // selectable and does not land in it.
    const long u = db().FindSegment("/level/c03up01us00uw01u/u");
    ASSERT_NE(u, kZVGNoKey);
    EXPECT_EQ(Attr(u).selectability.value, 0u);

    // A second entity of the same attributes finds the subsegment and leaves it as it is.
    {
        // Removing the pen index leaves a trace: if the second call filled the segment again, the
        // index would be back and the count below would be 1.
        ZVOpenSegment seg(key);
        db().UnsetUserIndex(ZVUserIndex::kPen);
    }
    EXPECT_EQ(CreateSegmentForChild(Plain(), nullptr, nullptr), key);
    EXPECT_EQ(Attr(key).userIndices.count(ZVUserIndex::kPen), 0u);
}

TEST_F(ZVChildSegmentTest, HighlightedEntityDrawsLockedWithTheHighlightCallbacks)
{
    ZVOpenSegment level("/level");
    ZVChildDisplay c = Plain();
    c.highlighted = true;
    c.highlightColour = 12;
    c.highlightWidth = 5;
    // Answers a colour for index 12 alone, so the RGB value expected below proves that the
    // highlight colour was looked up and not the entity's own colour 3.
    c.colourValue = [](unsigned char index) { return index == 12 ? 0x00112233ul : 0ul; };
    const ZVGAttributes& a = Attr(CreateSegmentForChild(c, nullptr, nullptr));
    EXPECT_EQ(a.color[zvg::kLines], ZVGColorValue::Index(12));
    EXPECT_EQ(a.userIndices.at(ZVUserIndex::kRgb).integer, 0x00112233);
    EXPECT_EQ(a.lineWeight, 5.0f);
    // Masked to the two bits of interest, so further locks on the segment do not fail the test.
    EXPECT_EQ(a.locks.value & (zvg::kLockColor | zvg::kLockLineWeight), zvg::kLockColor | zvg::kLockLineWeight);
    EXPECT_EQ(a.callbacks.at("draw 3d polyedge"), "highlight_polyedge");
}

TEST_F(ZVChildSegmentTest, SuppressedAndOrphanEntitiesGetTheirFixedColours)
{
    ZVWinApp::s_bColorNonAssocDims = true;
    ZVOpenSegment level("/level");
    ZVChildDisplay s = Plain();
    s.suppressed = true;
    const ZVGAttributes& sa = Attr(CreateSegmentForChild(s, nullptr, nullptr));
    // The fixed colour replaces the child's colour 3, and no colour user index is recorded for it.
    EXPECT_EQ(sa.color[zvg::kFaces], ZVGColorValue::Index(73));
    EXPECT_EQ(sa.linePattern, "[- -");
    EXPECT_EQ(sa.locks.value & (zvg::kLockColor | zvg::kLockLinePattern), zvg::kLockColor | zvg::kLockLinePattern);
    EXPECT_EQ(sa.userIndices.count(ZVUserIndex::kColor), 0u);

    ZVChildDisplay o = Plain();
    o.associative = false;
    const ZVGAttributes& oa = Attr(CreateSegmentForChild(o, nullptr, nullptr));
    // Stops here when no colour was set, since the next lines read through the optional.
    ASSERT_TRUE(oa.color[zvg::kLines]);
    EXPECT_EQ(oa.color[zvg::kLines]->rgb.r, 1.0f);
    // 128 / 255 is 0.50196078 and is written as 0.501961, about 2e-7 off, which an exact
    // comparison would refuse.
    EXPECT_NEAR(oa.color[zvg::kLines]->rgb.b, 128.0 / 255.0, 1e-6);  // the colour name is written to 6 places
    EXPECT_NE(oa.locks.value & zvg::kLockColor, 0u);
}

TEST_F(ZVChildSegmentTest, TargetIsTheFillOrFacetChildOrTheUnselectableChild)
{
    ZVOpenSegment level("/level");
    ZVChildDisplay filled = Plain();
    filled.drawAsFilled = true;
    filled.fillRgb = 0x00CC8811;  // red 11, green 88, blue cc
    const long fill = CreateSegmentForChild(filled, nullptr, nullptr);
    // The name lists red, green, blue, the reverse of the bytes as written in 0x00CC8811, where
    // red is the lowest byte.
    EXPECT_EQ(db().ShowSegmentPath(fill), "/level/c03up01us00uw01u/f1188cc");
    EXPECT_EQ(Attr(fill).color[zvg::kFaces], ZVGColorValue::Rgb(0x11 / 255.0f, 0x88 / 255.0f, 0xcc / 255.0f));
    EXPECT_NE(db().FindSegment("/level/c03up01us00uw01u/f1188cc/u"), kZVGNoKey);

    struct Case {
        int mask;
        bool closed;
        const char* want;
    };
    // Mask 5 leads to the facet child f when the curve is closed, 6 and 7 do so even when it is
    // open, and 1 stays in the named segment even when closed.
    const Case cases[] = {{5, true, "/level/c03up01us00uw01u/f"},
                          {5, false, "/level/c03up01us00uw01u"},
                          {6, false, "/level/c03up01us00uw01u/f"},
                          {7, false, "/level/c03up01us00uw01u/f"},
                          {1, true, "/level/c03up01us00uw01u"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        ZVChildDisplay curve = Plain();
        curve.maskType = c.mask;
        curve.closed = c.closed;
        EXPECT_EQ(db().ShowSegmentPath(CreateSegmentForChild(curve, nullptr, nullptr)), c.want);
    }
    // Relies on the loop above having made the facet child; the lookup creates nothing.
    const ZVGAttributes& facet = Attr(db().FindSegment("/level/c03up01us00uw01u/f"));
    EXPECT_EQ(facet.userIndices.at(ZVUserIndex::kFacetChild).integer, 1);
    EXPECT_EQ(facet.callbacks.at("draw 3d polyline"), "DrawFacet");

    ZVChildDisplay hidden = Plain();
    hidden.selectable = false;
    hidden.maskType = 7;
    // Both conditions apply at once: the facet child comes first and the unselectable child lies
    // inside it.
    EXPECT_EQ(db().ShowSegmentPath(CreateSegmentForChild(hidden, nullptr, nullptr)), "/level/c03up01us00uw01u/f/u");
    EXPECT_EQ(db().OpenKey(), level.Key());
}

// One pass over many children gives each the segment it gets on its own, also when a child
// differs from the one before it in a single value, or lies under another parent.
TEST_F(ZVChildSegmentTest, APassPlacesEachChildAsItsOwnCallDoes)
{
    // The temporary closes its segment at the end of the statement. What stays is the key, so
    // nothing is open when the pass starts.
    const long level = ZVOpenSegment("/level").Key();
    const long other = ZVOpenSegment("/other").Key();
    using Change = std::function<void(ZVChildDisplay&)>;
    const Change none = [](ZVChildDisplay&) {};
    const Change lit = [](ZVChildDisplay& c) { c.highlighted = true; c.highlightColour = 12; };
    const Change conic = [](ZVChildDisplay& c) { c.maskType = 5; };
    const Change filled = [](ZVChildDisplay& c) { c.drawAsFilled = true; c.fillRgb = 0x00112233; };
    // `before`: the child placed just before, which differs from this one in `change` alone.
    struct Case {
        const char* what;
        Change before, change;
        long parent;
    };
    // In the cases that start from lit, conic or filled, the changed value would not matter for a
    // plain child: a fill colour counts once the child is filled, and closing a curve counts for
    // mask 5.
    const Case cases[] = {
        {"other parent", none, none, other},
        {"colour", none, [](ZVChildDisplay& c) { c.net.colour = 4; }, level},
        {"style", none, [](ZVChildDisplay& c) { c.net.style = 2; }, level},
        {"width", none, [](ZVChildDisplay& c) { c.net.width = 3; }, level},
        {"pen", none, [](ZVChildDisplay& c) { c.net.pen = 2; }, level},
        {"colour lock", none, [](ZVChildDisplay& c) { c.colourLock = true; }, level},
        {"pen lock", none, [](ZVChildDisplay& c) { c.penLock = true; }, level},
        {"style lock", none, [](ZVChildDisplay& c) { c.styleLock = true; }, level},
        {"width lock", none, [](ZVChildDisplay& c) { c.widthLock = true; }, level},
        {"highlighted", none, lit, level},
        {"highlight colour", lit, [](ZVChildDisplay& c) { c.highlightColour = 13; }, level},
        {"highlight width", lit, [](ZVChildDisplay& c) { c.highlightWidth = 5; }, level},
        {"suppressed", none, [](ZVChildDisplay& c) { c.suppressed = true; }, level},
        {"orphan", none, [](ZVChildDisplay& c) { c.associative = false; }, level},
        {"not selectable", none, [](ZVChildDisplay& c) { c.selectable = false; }, level},
        {"spline", none, [](ZVChildDisplay& c) { c.maskType = 6; }, level},
        {"closed conic", conic, [](ZVChildDisplay& c) { c.closed = true; }, level},
        {"filled", none, filled, level},
        {"fill colour", filled, [](ZVChildDisplay& c) { c.fillRgb = 0x00445566; }, level},
    };
    ZVWinApp::s_bColorNonAssocDims = true;
    // CreateSegmentForChild works under the open segment, so the parent is opened for the length
    // of this call. Its answer is the reference for the pass.
    const auto alone = [&](const ZVChildDisplay& child, long parent) {
        ZVOpenSegment open(parent);
        return CreateSegmentForChild(child, nullptr, nullptr);
    };
    // One object serves the whole loop, so whatever it keeps from one child is still there for the
    // next.
    ZVChildSegments pass;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVChildDisplay before = Plain();
        c.before(before);
        ZVChildDisplay child = before;
        c.change(child);
        const long want = alone(child, c.parent);
        // Guards the case itself: if both children landed in the same segment, a pass that missed
        // the change would go unnoticed.
        ASSERT_NE(want, alone(before, level)) << "the case does not place apart";
        // Places the earlier child first, so that an answer carried over wrongly to the changed
        // child shows in the next check. The repeated call after that covers a child equal to the
        // one before it.
        EXPECT_EQ(pass.Target(level, before), alone(before, level));
        EXPECT_EQ(pass.Target(c.parent, child), want);
        EXPECT_EQ(pass.Target(c.parent, child), want);
    }
    EXPECT_EQ(db().OpenDepth(), 0u);
}

TEST_F(ZVChildSegmentTest, NothingOpenIsRefused)
{
    // Without an open segment there is no parent to place the child under, so the call fails and
    // must not leave a segment open behind it.
    EXPECT_EQ(CreateSegmentForChild(Plain(), nullptr, nullptr), kZVGFailed);
    EXPECT_EQ(db().OpenDepth(), 0u);
}
