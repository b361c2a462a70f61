// The flowlines of a solid's faces: made with the faces, cut where a face ends, kept entity by entity
// when their count changes, and none on a planar face with flowlines switched off.
#include <gtest/gtest.h>

#include "entities/solids/ZVSolid.h"
#include "modeller/geometry/ZVModellerFlowlines.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "tests/support/ZVPartFixture.h"

namespace {

// Both tests start from the body Plate() builds and find its bore with Hole(), so the numbers they
// check follow from the sizes and the shift given there.
class ZVSolidFlowlinesTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        (void)doc.GetDatabase()->SetActiveLevel(level);
        // Closes the set-up as an undo step of its own, so a later Undo does not reach back into
        // it.
        doc.NoteState(true);
    }
    // A 40 x 20 x 10 plate with a hole of radius 4 through it, placed 100 along x.
    ZVSolid* Plate() {
        auto plate = ZVModellerPrimitives::Box({0, 0, 0}, 40, 20, 10);
        // The drill runs from z = -5 to z = 15, 5 beyond the plate on either side, so the cut goes
        // right through and neither end of the drill lies in a face of the plate.
        auto drill = ZVModellerPrimitives::Cylinder({20, 10, -5}, {0, 0, 1}, 4, 20);
        EXPECT_TRUE(plate.ok() && drill.ok());
        auto cut = ZVModellerPrimitives::Subtract(*plate, *drill);
        EXPECT_TRUE(cut.ok());
        ZVSolid* solid = doc.InsertBody(cut->body);
        EXPECT_NE(solid, nullptr);
        ZVMatrix shift;
        shift.Translate(100, 0, 0);
        // Moves the hole's axis from x = 20 to x = 120 after the solid and its faces exist, so
        // flowlines left behind at the old place would show up.
        EXPECT_EQ(solid->XForm(shift, ZVS::Rigid, nullptr, nullptr), 0);
        doc.NoteState(true);
        return solid;
    }
    // The bore is the one face here that is not planar, so the first conical match is it; null
    // means no such face, and callers assert on that before use.
    static ZVSolidFace* Hole(const ZVSolid& solid) {
        for (ZVSolidFace* f : solid.GetFaces())
            if (f->GetFaceType() == ZVModellerFlowlines::kConical) return f;
        return nullptr;
    }
};

TEST_F(ZVSolidFlowlinesTest, TheLinesOfAHoleStopWhereThePlateEnds) {
    ZVSolid* solid = Plate();
    ASSERT_NE(solid, nullptr);
    ZVSolidFace* hole = Hole(*solid);
    ASSERT_NE(hole, nullptr);
    ASSERT_EQ(hole->GetULines().size(), hole->GetUCount());
    ASSERT_GT(hole->GetUCount(), 0);
    EXPECT_EQ(hole->GetVLines().size(), 0u) << "circles bound the hole";
    for (std::size_t i = 0; i < hole->GetULines().size(); ++i) {
        ZVEntity* line = hole->GetULines().at(i);
        EXPECT_EQ(line->Parent(), solid);
        EXPECT_EQ(doc.GetDatabase()->entity_lookup(line->GetID()), line);
        ZVCoord a, b;
        ASSERT_EQ(line->EndPts(a, b, nullptr), 0);
        EXPECT_NEAR(std::abs(b.z() - a.z()), 10.0, 1e-7) << "as thick as the plate, not as long as the drill";
        EXPECT_NEAR(std::hypot(a.x() - 120, a.y() - 10), 4.0, 1e-7) << "where the solid shows its hole";
    }
    // Planar faces get none while their counts are 0.
    for (ZVSolidFace* f : solid->GetFaces())
        if (f->GetFaceType() == ZVModellerFlowlines::kPlanarOrOther) {
            EXPECT_EQ(f->GetULines().size(), 0u);
            EXPECT_EQ(f->GetVLines().size(), 0u);
        }
}

TEST_F(ZVSolidFlowlinesTest, NewCountsKeepTheEntitiesOfTheLinesThatStayAndOneUndoTakesThemBack) {
    ZVSolid* solid = Plate();
    ASSERT_NE(solid, nullptr);
    ZVSolidFace* hole = Hole(*solid);
    ASSERT_NE(hole, nullptr);
    ZVModellerFlowlines::Counts counts;
    counts.cylinderU = 4;
    solid->ChangeFlowlines(counts, false);
    // Marks the four-line state, so the single Undo below stops here and not at the counts the
    // solid began with.
    doc.NoteState(true);
    ASSERT_EQ(hole->GetULines().size(), 4u);
    std::vector<ZVEntity*> four;
    for (std::size_t i = 0; i < 4; ++i) four.push_back(hole->GetULines().at(i));

    counts.cylinderU = 6;
    counts.planeU = 2;
    solid->ChangeFlowlines(counts, false);
    doc.NoteState(true);
    ASSERT_EQ(hole->GetULines().size(), 6u);
    // Compares pointers, not geometry: the first four entities must keep their places, with the
    // two new ones at indexes 4 and 5.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(hole->GetULines().at(i), four[i]) << "line " << i;
    std::size_t planar = 0;
    for (ZVSolidFace* f : solid->GetFaces())
        if (f->GetFaceType() == ZVModellerFlowlines::kPlanarOrOther) planar += f->GetULines().size();
    EXPECT_GT(planar, 0u);

    ASSERT_TRUE(doc.Undo());
    ASSERT_EQ(hole->GetULines().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(hole->GetULines().at(i), four[i]);

    // With flowlines off, a planar face gets none whatever its counts.
    counts.draw = false;
    // Undo does not touch the local counts, which still ask for planeU = 2, so a planar face
    // without lines here is due to draw alone.
    solid->ChangeFlowlines(counts, false);
    for (ZVSolidFace* f : solid->GetFaces()) {
        if (f->GetFaceType() == ZVModellerFlowlines::kPlanarOrOther) {
            EXPECT_EQ(f->GetULines().size(), 0u);
        }
    }
}

}  // namespace
