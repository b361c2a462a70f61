/*
 * Tests the guard that keeps a graphics segment open for the length of a scope. The constructor
 * opens by path or key, the destructor closes, and Key() gives the segment held or kZVGFailed. A
 * guard whose open was refused must close nothing, or it would close the segment of its caller.
 */
#include "display/ZVOpenSegment.h"

#include "ZVDisplayFixture.h"

using ZVOpenSegmentTest = ZVDisplayFixture;

TEST_F(ZVOpenSegmentTest, GuardsNestAndCloseInReverseOrder)
{
    {
        ZVOpenSegment a("/a");
        EXPECT_EQ(db().OpenKey(), a.Key());
        {
            ZVOpenSegment b("b");
            EXPECT_EQ(db().ShowSegmentPath(b.Key()), "/a/b");
            EXPECT_EQ(db().OpenDepth(), 2u);
        }
        EXPECT_EQ(db().OpenKey(), a.Key());
    }
    EXPECT_EQ(db().OpenDepth(), 0u);
}

TEST_F(ZVOpenSegmentTest, ReopenClosesTheOldSegmentAndDeletesItWhenAsked)
{
    const long kept = db().CreateSegment("/kept");
    ZVOpenSegment seg("/scratch");
    const long scratch = seg.Key();
    seg.m_bDeleteOnClose = true;
    seg.Reopen(kept);
    EXPECT_EQ(db().KindOf(scratch), ZVGKeyKind::None);
    EXPECT_EQ(seg.Key(), kept);
    // The flag belonged to the old segment; left set, it would delete /kept as well.
    EXPECT_FALSE(seg.m_bDeleteOnClose);
    EXPECT_EQ(db().OpenDepth(), 1u);
}

TEST_F(ZVOpenSegmentTest, CloseNestedClosesTheSegmentOpenedWithoutAGuard)
{
    {
        ZVOpenSegment seg("/a");
        // Without this a single close would end inner and leave /a open.
        seg.m_bCloseNested = true;
        db().OpenSegment("inner");
    }
    EXPECT_EQ(db().OpenDepth(), 0u);
}

TEST_F(ZVOpenSegmentTest, RefusedOpenLeavesTheCallersSegmentOpen)
{
    ZVOpenSegment outer("/outer");
    {
        ZVOpenSegment bad(123456L);
        EXPECT_EQ(bad.Key(), kZVGFailed);
    }
    EXPECT_EQ(db().OpenKey(), outer.Key());
}

TEST_F(ZVOpenSegmentTest, MissingNameIsRefused)
{
    ZVOpenSegment outer("/outer");
    {
        ZVOpenSegment bad(static_cast<const char*>(nullptr));
        EXPECT_EQ(bad.Key(), kZVGFailed);
    }
    EXPECT_EQ(db().OpenKey(), outer.Key());
    // A null name must not create a child under the open segment either.
    EXPECT_TRUE(db().Children(outer.Key()).empty());
}
