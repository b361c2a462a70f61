/*
 * Checks the segment tree that a model object builds in the graphics database: its shape after
 * construction, what flushing removes and keeps, and when the tree is deleted. The fixture runs
 * the graphics start-up before a model is made, and the library segments added there come ahead of
 * the model's own. The tests then compare keys, attributes and text dumps taken before and after a
 * call. Lists of children and includes are compared in order, so building the same segments in
 * another sequence fails too.
 */
#include "display/HBaseModel.h"

#include "ZVDisplayFixture.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"

class HBaseModelTest : public ZVDisplayFixture {
protected:
    void SetUp() override
    {
        ZVDisplayFixture::SetUp();
        ZVGraphicsStartup::InitHoops();
    }
    // Follows each include to the key of the segment it points at, in listing order. A segment
    // without includes gives an empty list, which the axes test relies on.
    std::vector<long> Includes(long segment)
    {
        std::vector<long> targets;
        for (const ZVGContent& c : db().ShowContents(segment, "includes")) targets.push_back(db().ReferenceTarget(c.key));
        return targets;
    }
};

TEST_F(HBaseModelTest, BuildsTheModelTreeUnderTheIncludeLibrary)
{
    HBaseModel model;
    const long library = db().FindSegment("?Include Library");
    const std::vector<long> top = db().Children(library);
    // The start-up's own library segments come first; the model object's three follow in order.
    ASSERT_GE(top.size(), 3u);
    // Only the tail is compared, so the number of start-up segments may change freely; the size
    // check before it keeps end() - 3 inside the vector.
    EXPECT_EQ(std::vector<long>(top.end() - 3, top.end()),
              (std::vector<long>{model.GetCPlaneAxesKey(), model.GetRefModelKey(), model.GetModelKey()}));
    EXPECT_EQ(db().Children(model.GetCPlaneAxesKey()),
              (std::vector<long>{model.GetCPlaneCornerKey(), model.GetCPlaneModelKey()}));
    EXPECT_EQ(db().Children(model.GetModelKey()), (std::vector<long>{model.GetModelAxisKey(), model.GetCPlaneKey()}));
    EXPECT_EQ(db().Children(model.GetCPlaneKey()), (std::vector<long>{model.GetGridKey(), model.GetSnapKey()}));

    EXPECT_EQ(Includes(model.GetCPlaneCornerKey()), (std::vector<long>{db().FindSegment("?CPlaneCorner")}));
    EXPECT_EQ(Includes(model.GetCPlaneAxesInModelKey()), (std::vector<long>{model.GetCPlaneModelKey()}));
    EXPECT_EQ(Includes(model.GetWorldAxesInModelKey()), (std::vector<long>{db().FindSegment("?WorldModel")}));

    const ZVGAttributes& grid = *db().Attributes(model.GetGridKey());
    EXPECT_EQ(grid.callbacks.at("draw segment tree"), "GridTest");
    // Equality with the single bit means that markers are visible and every other kind is off.
    EXPECT_EQ(grid.visibility.value, zvg::kMarkerBit);
    EXPECT_EQ(grid.color[zvg::kMarkers], ZVGColorValue::Index(65));
    EXPECT_EQ(grid.renderingOptions.at("depth range"), "0.0, 0.1");
    const ZVGAttributes& snap = *db().Attributes(model.GetSnapKey());
    EXPECT_EQ(snap.visibility.value, 0u);
    EXPECT_NE(snap.locks.value & zvg::kLockVisibility, 0u);
    EXPECT_EQ(db().Attributes(model.GetCPlaneModelKey())->callbacks.at("draw segment tree"), "ModelAxis");
    EXPECT_EQ(db().Attributes(model.GetModelKey())->textFont.at("size"), "1.0 oru");
}

TEST_F(HBaseModelTest, FlushAxesThenIncludeAxesRestoresTheTree)
{
    HBaseModel model;
    const std::string before = db().Dump(model.GetModelKey());
    model.FlushAxes();
    // These two checks give the comparison below its meaning: if FlushAxes did nothing, the dumps
    // would be equal as well.
    EXPECT_TRUE(Includes(model.GetWorldAxesInModelKey()).empty());
    EXPECT_TRUE(Includes(model.GetCPlaneAxesInModelKey()).empty());
    model.IncludeAxes();
    EXPECT_EQ(db().Dump(model.GetModelKey()), before);
}

TEST_F(HBaseModelTest, FlushEmptiesTheDrawingButKeepsAxesGridAndSnap)
{
    HBaseModel model;
    long level = 0;
    {
        ZVOpenSegment seg(model.GetModelKey());
        db().InsertLine({0, 0, 0}, {1, 1, 1});
        level = db().CreateSegment("level");
        // Opened by key while the model segment is still open, so the second line belongs to the
        // level and not to the model itself.
        ZVOpenSegment entity(level);
        db().InsertLine({0, 0, 0}, {2, 2, 2});
    }
    {
        ZVOpenSegment grid(model.GetGridKey());
        db().InsertMarker({1, 1, 0});
    }
    const std::string axesBefore = db().Dump(model.GetModelAxisKey());
    model.Flush();
    // A key whose segment was deleted is of kind None, so the level is gone and not merely
    // emptied.
    EXPECT_EQ(db().KindOf(level), ZVGKeyKind::None);
    EXPECT_TRUE(db().ShowContents(model.GetModelKey(), "geometry").empty());
    EXPECT_EQ(db().Children(model.GetModelKey()), (std::vector<long>{model.GetModelAxisKey(), model.GetCPlaneKey()}));
    // Every key the model hands out still names its segment, with what it held.
    for (long key : {model.GetModelAxisKey(), model.GetWorldAxesInModelKey(), model.GetCPlaneAxesInModelKey(),
                     model.GetCPlaneKey(), model.GetGridKey(), model.GetSnapKey()})
        EXPECT_EQ(db().KindOf(key), ZVGKeyKind::Segment) << key;
    EXPECT_EQ(db().Dump(model.GetModelAxisKey()), axesBefore);
    EXPECT_EQ(db().ShowContents(model.GetGridKey(), "geometry").size(), 1u);
    // The font sits on the model segment itself, so Flush must remove that segment's contents
    // without clearing its attributes.
    EXPECT_EQ(db().Attributes(model.GetModelKey())->textFont.at("size"), "1.0 oru");
}

TEST_F(HBaseModelTest, SegmentsGoWithTheLastCopy)
{
    long modelKey = 0, refKey = 0, axesKey = 0;
    {
        auto original = std::make_unique<HBaseModel>();
        modelKey = original->GetModelKey();
        refKey = original->GetRefModelKey();
        axesKey = original->GetCPlaneAxesKey();
        HBaseModel copy(*original);
        EXPECT_EQ(copy.GetGridKey(), original->GetGridKey());
        // Destroying the original while the copy lives must delete nothing. The copy goes at the
        // end of the block, and only then may the three top segments disappear.
        original.reset();
        EXPECT_EQ(db().KindOf(modelKey), ZVGKeyKind::Segment);  // the copy still shows the part
    }
    for (long key : {modelKey, refKey, axesKey}) EXPECT_EQ(db().KindOf(key), ZVGKeyKind::None);
    EXPECT_TRUE(boxes->Shown().empty());
}
