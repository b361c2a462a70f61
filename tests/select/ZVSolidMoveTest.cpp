// The drag move of a solid: while dragged only its matrix follows the cursor and its body stays; a
// taken position moves the body's placement once, in one undo step; backing up from the drag and
// escaping leaves the solid, its body and the solids history as they were.
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVComposite.h"
#include "modeller/ZVModellerPart.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/geometry/ZVModellerTransform.h"
#include "tests/select/ZVMovesTestKit.h"

namespace {

constexpr int kSolidBackUp = 13, kSolidEscape = 14;

class ZVSolidMoveTest : public ZVMovesFixture {
protected:
    void SetUp() override {
        ZVMovesFixture::SetUp();
        (void)doc.GetDatabase()->SetActiveLevel(level);
        auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 10, 10);
        ASSERT_TRUE(box.ok());
        solid = doc.InsertBody(*box);
        ASSERT_NE(solid, nullptr);
        body = solid->GetBody();
        doc.PurgeUndo(true);
        state = State();
    }
    std::string State() { return doc.GetSolids().GetPart()->CurrentStateName(); }

    ZVSolid* solid = nullptr;
    ZVModellerShape body;
    std::string state;
};

TEST_F(ZVSolidMoveTest, TheDragMovesTheMatrixAndTheTakenPositionTheBody) {
    std::vector<ZVCoord> offsets;
    std::size_t bodyChanges = 0;
    input.afterEachMove = [&] {
        offsets.push_back(solid->GetMatrix().GetOffset());
        bodyChanges += solid->GetBody().IsSame(body) ? 0 : 1;
    };
    input.answers = {{9, {}, ZVCoord(1, 1, 0)}, {9, {ZVCoord(2, 1, 0), ZVCoord(3, 4, 0)}, ZVCoord(3, 4, 1)}};
    EXPECT_EQ(solid->Move(ZVCoord()), 0);
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_EQ(offsets[1], ZVCoord(2, 3, 0));
    EXPECT_EQ(bodyChanges, 0u) << "the body waits for the move's end";
    EXPECT_EQ(ZVSolid::m_bXFormDontNoteState, false);

    EXPECT_EQ(solid->GetMatrix().GetOffset(), ZVCoord(2, 3, 1));
    EXPECT_EQ(ZVModellerTransform::OwnerTransform(solid->GetBody()).GetOffset(), ZVCoord(2, 3, 1));
    EXPECT_NE(State(), state);
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(solid->GetBody().IsSame(body));
    EXPECT_TRUE(solid->GetMatrix().IsIdentity());
    EXPECT_FALSE(doc.Undo());
}

TEST_F(ZVSolidMoveTest, BackingUpFromTheDragLeavesTheSolidWhereItWas) {
    input.answers = {
        {9, {}, ZVCoord(1, 1, 0)}, {kSolidBackUp, {ZVCoord(5, 5, 5)}, {}}, {kSolidEscape, {}, {}}};
    EXPECT_EQ(solid->Move(ZVCoord()), kSolidEscape);
    EXPECT_EQ(input.prompts.size(), 3u) << "back up asks for the base point again";
    EXPECT_TRUE(solid->GetMatrix().IsIdentity());
    EXPECT_TRUE(solid->GetBody().IsSame(body));
    EXPECT_EQ(State(), state);
    EXPECT_EQ(ZVSolid::m_bXFormDontNoteState, false);
    EXPECT_FALSE(doc.Undo());
}

// In layout mode a solid on a level of the model still moves; one inside another container refuses
// with its message and asks nothing.
TEST_F(ZVSolidMoveTest, InLayoutModeOnlyASolidOnALevelMoves) {
    doc.SetLayoutMode(true);
    ASSERT_TRUE(doc.InLayoutMode());
    input.answers = {{9, {}, ZVCoord(0, 0, 0)}, {9, {}, ZVCoord(0, 0, 4)}};
    EXPECT_EQ(solid->Move(ZVCoord()), 0);
    EXPECT_EQ(solid->GetMatrix().GetOffset(), ZVCoord(0, 0, 4));

    auto* holder = store().create<ZVComposite>(nullptr, ZVEntityAttrib(), "holder");
    level->add_entity(holder);
    auto* inside = store().create<ZVSolid>(holder, ZVEntityAttrib(), 0);
    inside->SetBody(body);
    boxes->Clear();
    input.prompts.clear();
    EXPECT_EQ(inside->Move(ZVCoord()), 29);
    EXPECT_TRUE(input.prompts.empty());
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, "Solids cannot be moved in layout mode");
    doc.SetLayoutMode(false);
}

}  // namespace
