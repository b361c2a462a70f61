// The creation example: examples/create-bracket.script draws a bracket with the Create menu's
// commands while the recorder runs; the recording, run by itself into a new part (its fillet's
// picks answered by entity IDs from create-bracket.answers), builds the same part. The two parts are compared entity by entity: kind, level, attributes and geometry within
// 1e-9 (the saved files differ in their bytes, as the recording rounds at ten decimals).
#include "app/documents/ZVDesignFileDoc.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "entities/document/database/ZVDatabaseIterator.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "tests/support/ZVAppFixture.h"
#include "tests/support/ZVRunProgram.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

constexpr double kTol = 1e-9;

class ZolvenMacroCreateExample : public ZVAppFixture {
protected:
    std::vector<ZVEntity*> Entities(ZVPartDoc& part) {
        std::vector<ZVEntity*> out;
        for (ZVDatabaseIterator it(part.GetDatabase()); it.valid(); ++it)
            if (ZVEntity* e = it.second()) out.push_back(e);
        return out;
    }
};

TEST_F(ZolvenMacroCreateExample, TheRecordingRebuildsTheSamePart) {
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const ZVProgramOutcome drawn = RunProgram(
        ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/create-bracket.script --record " + (dir / "bracket.zml") +
                             " --picture " + (dir / "a.png") + " --save " + (dir / "a.zvd"));
    ASSERT_EQ(drawn.status, 0) << drawn.output;
    const ZVProgramOutcome replayed =
        RunProgram(ZV_ZOLVEN_MACRO, "run " + (dir / "bracket.zml") + " --answers " ZV_EXAMPLES
                                    "/create-bracket.answers --save " + (dir / "b.zvd") + " --picture " +
                                    (dir / "b.png"));
    ASSERT_EQ(replayed.status, 0) << replayed.output;

    // Same entities with the same attributes: the same picture, pixel for pixel.
    const QImage pictureA(QString::fromStdString(dir / "a.png")), pictureB(QString::fromStdString(dir / "b.png"));
    ASSERT_FALSE(pictureA.isNull());
    EXPECT_TRUE(pictureA == pictureB);

    auto a = ZVDesignFileDoc::OnOpenDocument(dir / "a.zvd", false);
    auto b = ZVDesignFileDoc::OnOpenDocument(dir / "b.zvd", false);
    ASSERT_TRUE(a.ok() && b.ok());
    ZVPartDoc* pa = (*a)->OpenDefaultPart();
    ZVPartDoc* pb = (*b)->OpenDefaultPart();
    ASSERT_TRUE(pa && pb);
    const std::vector<ZVEntity*> want = Entities(*pa), got = Entities(*pb);
    // Lines, a fillet, arcs, a slot of lines and arcs, circles and a hexagon.
    ASSERT_EQ(want.size(), 23u);
    // The fillet rounds the foot's outer corner, and its lines end at its contacts.
    const auto* fillet = dynamic_cast<const ZVArc*>(want[4]);
    ASSERT_TRUE(fillet);
    EXPECT_LT((fillet->GetWorldCenter() - ZVCoord(7, -7, 0)).Magnitude(), kTol);
    EXPECT_NEAR(fillet->GetRadius(), 1.0, kTol);
    const auto* foot = dynamic_cast<const ZVLine*>(want[0]);
    ASSERT_TRUE(foot);
    EXPECT_LT((foot->GetWorldEnd() - ZVCoord(7, -8, 0)).Magnitude(), kTol);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "entity " << i);
        const ZVEntity& x = *want[i];
        const ZVEntity& y = *got[i];
        ASSERT_EQ(typeid(x), typeid(y));
        ASSERT_TRUE(x.GetLevel() && y.GetLevel());
        EXPECT_EQ(x.GetLevel()->GetLevelNumber(), y.GetLevel()->GetLevelNumber());
        EXPECT_EQ(x.GetColor(), y.GetColor());
        EXPECT_EQ(x.GetStyle(), y.GetStyle());
        EXPECT_EQ(x.GetWidth(), y.GetWidth());
        EXPECT_EQ(x.GetPen(), y.GetPen());
        // Own or inherited alike, so that both parts draw in the same colours.
        EXPECT_TRUE(x.GetAttrib() == y.GetAttrib());
        EXPECT_EQ(x.GetNetColor(), y.GetNetColor());
        EXPECT_EQ(x.GetNetStyle(), y.GetNetStyle());
        EXPECT_EQ(x.GetNetWidth(), y.GetNetWidth());
        EXPECT_EQ(x.GetNetPen(), y.GetNetPen());
        ASSERT_EQ(x.SegmentCount(), y.SegmentCount());
        for (int seg = 1; seg <= std::max(1, x.SegmentCount()); ++seg)
            for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                ZVCoord p, q;
                ASSERT_EQ(x.Evaluate(false, false, seg, t, nullptr, &p),
                          y.Evaluate(false, false, seg, t, nullptr, &q));
                EXPECT_LT((p - q).Magnitude(), kTol);
            }
    }
}

}  // namespace
