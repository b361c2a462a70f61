#include "display/ZVChildSegment.h"

#include "ZVDisplayFixture.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVUserIndex.h"

class ZVChildSegmentTest : public ZVDisplayFixture {
protected:
    void SetUp() override
    {
        ZVDisplayFixture::SetUp();
        ZVGraphicsStartup::InitHoops();
    }
    void TearDown() override
    {
        ZVWinApp::s_bColorNonAssocDims = false;
        ZVDisplayFixture::TearDown();
    }

    static ZVChildDisplay Plain()
    {
        ZVChildDisplay c;
        c.net = {3, 0, 1, 1};  // colour, style, width, pen
        return c;
    }
    const ZVGAttributes& Attr(long key) { return *db().Attributes(key); }
};

TEST_F(ZVChildSegmentTest, NamesEncodeKindValuesAndLocks)
{
    ZVWinApp::s_bColorNonAssocDims = true;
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
    EXPECT_EQ(std::string(ChildSegmentName(Plain(), &overridePen, nullptr)).size(), 16u);
}

TEST_F(ZVChildSegmentTest, PlainEntityLandsInASharedSubsegmentSetUpOnce)
{
    ZVOpenSegment level("/level");
    const long key = CreateSegmentForChild(Plain(), nullptr, nullptr);
    EXPECT_EQ(db().ShowSegmentPath(key), "/level/c03up01us00uw01u");
    EXPECT_EQ(db().OpenKey(), level.Key());
    const ZVGAttributes& a = Attr(key);
    EXPECT_EQ(a.userIndices.at(ZVUserIndex::kColor).integer, 4);
    EXPECT_EQ(a.userIndices.at(ZVUserIndex::kPen).integer, 1);
    EXPECT_EQ(a.linePattern, "[- -");
    EXPECT_EQ(a.locks.mask, 0u);
    const long u = db().FindSegment("/level/c03up01us00uw01u/u");
    ASSERT_NE(u, kZVGNoKey);
    EXPECT_EQ(Attr(u).selectability.value, 0u);

    // A second entity of the same attributes finds the subsegment and leaves it as it is.
    {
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
    c.colourValue = [](unsigned char index) { return index == 12 ? 0x00112233ul : 0ul; };
    const ZVGAttributes& a = Attr(CreateSegmentForChild(c, nullptr, nullptr));
    EXPECT_EQ(a.color[zvg::kLines], ZVGColorValue::Index(12));
    EXPECT_EQ(a.userIndices.at(ZVUserIndex::kRgb).integer, 0x00112233);
    EXPECT_EQ(a.lineWeight, 5.0f);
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
    EXPECT_EQ(sa.color[zvg::kFaces], ZVGColorValue::Index(73));
    EXPECT_EQ(sa.linePattern, "[- -");
    EXPECT_EQ(sa.locks.value & (zvg::kLockColor | zvg::kLockLinePattern), zvg::kLockColor | zvg::kLockLinePattern);
    EXPECT_EQ(sa.userIndices.count(ZVUserIndex::kColor), 0u);

    ZVChildDisplay o = Plain();
    o.associative = false;
    const ZVGAttributes& oa = Attr(CreateSegmentForChild(o, nullptr, nullptr));
    ASSERT_TRUE(oa.color[zvg::kLines]);
    EXPECT_EQ(oa.color[zvg::kLines]->rgb.r, 1.0f);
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
    EXPECT_EQ(db().ShowSegmentPath(fill), "/level/c03up01us00uw01u/f1188cc");
    EXPECT_EQ(Attr(fill).color[zvg::kFaces], ZVGColorValue::Rgb(0x11 / 255.0f, 0x88 / 255.0f, 0xcc / 255.0f));
    EXPECT_NE(db().FindSegment("/level/c03up01us00uw01u/f1188cc/u"), kZVGNoKey);

    struct Case {
        int mask;
        bool closed;
        const char* want;
    };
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
    const ZVGAttributes& facet = Attr(db().FindSegment("/level/c03up01us00uw01u/f"));
    EXPECT_EQ(facet.userIndices.at(ZVUserIndex::kFacetChild).integer, 1);
    EXPECT_EQ(facet.callbacks.at("draw 3d polyline"), "DrawFacet");

    ZVChildDisplay hidden = Plain();
    hidden.selectable = false;
    hidden.maskType = 7;
    EXPECT_EQ(db().ShowSegmentPath(CreateSegmentForChild(hidden, nullptr, nullptr)), "/level/c03up01us00uw01u/f/u");
    EXPECT_EQ(db().OpenKey(), level.Key());
}

TEST_F(ZVChildSegmentTest, NothingOpenIsRefused)
{
    EXPECT_EQ(CreateSegmentForChild(Plain(), nullptr, nullptr), kZVGFailed);
    EXPECT_EQ(db().OpenDepth(), 0u);
}
