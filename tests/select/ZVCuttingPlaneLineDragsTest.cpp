// The drags of a cutting-plane line through the position prompts: which prompts are asked and
// under which names their answers are recorded, where the positions end up, what the section view
// is told, and that backing up or escaping leaves the line as it was.
#include "select/ZVCuttingPlaneLineDrags.h"
#include "entities/drawing/ZVSectionView.h"

#include "entities/annotations/ZVSectionViewLink.h"
#include "services/ZVWinApp.h"
#include "tests/select/ZVMovesTestKit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Takes the place of a real section view and writes down each notification in the order it
// arrives, so a test can compare the whole sequence, including that nothing came twice.
class RecordingSectionView : public zv_stored<RecordingSectionView, ZVEntity>, public ZVSectionViewLink {
public:
    static constexpr g_type_tag kStoredAs{"ZVTest", "RecordingSectionView", "RV", 1};
    using zv_stored::zv_stored;
    std::string GetTypeString() const override { return "RecordingSectionView"; }
    void InsertPlane(int index) override { calls.push_back("insert " + std::to_string(index)); }
    void DeletePlane(int index) override { calls.push_back("delete " + std::to_string(index)); }
    void OnCuttingPlaneLineChanged() override { calls.push_back("changed"); }
    void SetText2(const std::string& text) override { calls.push_back("text2 " + text); }
    Events Move(const ZVCoord&) override {
        calls.push_back("move");
        return static_cast<Events>(0);
    }
    std::vector<std::string> calls;
};

class ZVCuttingPlaneLineDragsTest : public ZVMovesFixture {
protected:
    // Builds a line with three positions at y 0, -1 and -2, an arrowhead at either end and the cut
    // between them. The drags must be installed here because the line's Insert and Move are what
    // the tests call.
    void SetUp() override {
        ZVMovesFixture::SetUp();
        ZVCuttingPlaneLineDrags::Install();
        input.locations = true;
        cut = Add(store().create<ZVCuttingPlaneLine>(nullptr, 0, 0, "A", 0, ZVTextAttrib(), ZVEntityAttrib(),
                                                     ZVEntityAttrib(), ZVEntityAttrib(), ZVEntityAttrib(),
                                                     true, 0.3, 0.2, ZVMatrix(), nullptr));
        for (const ZVCoord& p : {ZVCoord(1, 0, 0), ZVCoord(0, -1, 0), ZVCoord(1, -2, 0)}) {
            // The count is read before the new position exists: 0 gives an arrowhead, 1 the
            // cutting line, 2 an arrowhead again. After the call the new position is at count - 1.
            cut->AddPosition(cut->GetNumPositions() == 1 ? ZVCuttingPlaneLine::CuttingLine
                                                         : ZVCuttingPlaneLine::ArrowHead);
            cut->SetCoord(cut->GetNumPositions() - 1, p);
        }
        view = store().create<RecordingSectionView>(nullptr);
        cut->SetSectionView(view);
        // Drops the undo steps of the setup, so that an Undo in a test takes back the drag and not
        // the building of the line.
        doc.PurgeUndo(true);
    }
    // Both registrations outlive a test, so both are cleared, including the section view drag that
    // only one test installs.
    void TearDown() override {
        ZVCuttingPlaneLineMoves::Set(nullptr);
        ZVSectionViewMoves::Set(nullptr);
        ZVMovesFixture::TearDown();
    }
    // The y values alone identify the starting positions, so one comparison covers their number,
    // order and place.
    std::vector<double> Ys() const {
        std::vector<double> out;
        for (const ZVCoord& p : cut->GetCoords()) out.push_back(p.y());
        return out;
    }
    static std::string Prompt(unsigned id) { return ZVWinApp::LoadString(id); }

    ZVCuttingPlaneLine* cut = nullptr;
    RecordingSectionView* view = nullptr;
};

TEST_F(ZVCuttingPlaneLineDragsTest, InsertAsksForTheOffsetThenTheCuttingPositionUnderTheirNames) {
    // An answer of 9 gives a location and 13 backs up. Backing up at the cutting position asks for
    // the offset again, so (0.2, -1.2) is dropped and (0.3, -1.3) counts.
    input.answers = {{9, {}, {0.2, -1.2, 0}}, {13, {}, {}}, {9, {}, {0.3, -1.3, 0}}, {9, {}, {0.6, -1.7, 0}}};
    EXPECT_EQ(cut->Insert(2), 0);
    EXPECT_EQ(input.prompts,
              (std::vector<std::string>{Prompt(10621), Prompt(10619), Prompt(10621), Prompt(10619)}));
    EXPECT_EQ(input.names, (std::vector<std::string>{"Offset", "CuttingPlane", "Offset", "CuttingPlane"}));
    ASSERT_EQ(cut->GetNumPositions(), 5u);
    EXPECT_EQ(cut->GetCoord(2), ZVCoord(0.6, -1.7, 0));
    EXPECT_EQ(cut->GetCoord(3), ZVCoord(0.3, -1.3, 0));
    EXPECT_EQ(cut->GetUse(2), ZVCuttingPlaneLine::CuttingLine);
    EXPECT_EQ(cut->GetUse(3), ZVCuttingPlaneLine::Offset);
    EXPECT_FALSE(cut->LocationValid(2)) << "a plain location leaves only its point";
    // The view hears of one new plane, although two positions were added and the offset was asked
    // for twice.
    EXPECT_EQ(view->calls, (std::vector<std::string>{"insert 1", "changed"}));
    // One undo step takes the whole insertion back.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Ys(), (std::vector<double>{0, -1, -2}));
}

TEST_F(ZVCuttingPlaneLineDragsTest, BackingUpAtTheOffsetOrEscapingLeavesTheLineAsItWas) {
    // 13 backs up and 14 escapes; at the first prompt of Insert either one ends it and is returned
    // as it is.
    for (const int end : {13, 14}) {
        SCOPED_TRACE(end);
        input.answers = {{end, {}, {}}};
        EXPECT_EQ(cut->Insert(1), end);
        EXPECT_EQ(Ys(), (std::vector<double>{0, -1, -2}));
        // At the location prompt 13 would only lead back to picking a position, so both passes end
        // the move with 14.
        input.answers = {{9, {}, {1, -2, 0}}, {end == 13 ? 14 : end, {}, {}}};
        EXPECT_EQ(cut->Move(ZVCoord()), 14);
        EXPECT_EQ(Ys(), (std::vector<double>{0, -1, -2}));
    }
}

TEST_F(ZVCuttingPlaneLineDragsTest, MoveTakesTheNearestPositionToItsNewLocation) {
    // Back up at the location asks for the position again.
    input.answers = {{9, {}, {0.9, -1.8, 0}}, {13, {}, {}}, {9, {}, {0.1, -0.9, 0}}, {9, {}, {0.5, -1.5, 0}}};
    // The first pick is nearest to position 2 but is backed out of. The second, (0.1, -0.9), is
    // nearest to position 1 at (0, -1), and that one goes to (0.5, -1.5).
    EXPECT_EQ(cut->Move(ZVCoord()), 0);
    EXPECT_EQ(input.prompts,
              (std::vector<std::string>{Prompt(10720), Prompt(10721), Prompt(10720), Prompt(10721)}));
    // Four prompts were asked, but only two names are recorded.
    EXPECT_EQ(input.names, (std::vector<std::string>{"CuttingPlane", "CuttingPlane"}));
    EXPECT_EQ(cut->GetCoord(1), ZVCoord(0.5, -1.5, 0));
    // The position picked first and then given up has not moved.
    EXPECT_EQ(cut->GetCoord(2), ZVCoord(1, -2, 0));
    EXPECT_EQ(view->calls, (std::vector<std::string>{"changed"}));
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(cut->GetCoord(1), ZVCoord(0, -1, 0));
}

// A section view's Move: a projected view slides only along its projection line (the cutting
// plane's normal), another goes to the position; a pick in a note's box moves that note instead;
// 13 puts the view back; a move is one undo step.
TEST_F(ZVCuttingPlaneLineDragsTest, ASectionViewMovesAlongItsProjectionLineUnlessAPickHitsANote) {
    ZVSectionViewDrag::Install();
    auto* line = Add(store().create<ZVCuttingPlaneLine>());
    for (unsigned k = 0; k < 3; ++k) {
        line->AddPosition(k == 1 ? ZVCuttingPlaneLine::CuttingLine : ZVCuttingPlaneLine::ArrowHead);
        line->SetCoord(k, ZVCoord(5, -20 + 20.0 * k, 0));
    }
    const ZVCoord normal = line->GetPlaneNormal();
    // The absolute value accepts either direction of the normal; the cases below only need it to
    // lie along x.
    ASSERT_NEAR(std::fabs(normal.x()), 1, 1e-12) << "the plane faces along x";
    auto* section = Add(store().create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, line));
    doc.PurgeUndo(true);
    const auto origin = [&] {
        // The view's own origin taken to world coordinates tells where the view is.
        ZVCoord o(0, 0, 0);
        section->ToWorld(o);
        return o;
    };
    struct Case {
        bool projected;
        int answer;
        ZVCoord expected;
    };
    // All cases answer with (30, 7, 0). The projected view keeps only the part along x and ends at
    // (30, 0, 0), the free one takes the whole point, and backing up leaves the view at the
    // origin.
    for (const Case& c : {Case{true, 9, ZVCoord(30, 0, 0)}, Case{false, 9, ZVCoord(30, 7, 0)},
                          Case{false, 13, ZVCoord(0, 0, 0)}}) {
        SCOPED_TRACE(c.projected);
        section->SetProjected(c.projected);
        doc.PurgeUndo(true);
        input.prompts.clear();
        input.answers = {{c.answer, {}, {30, 7, 0}}};
        EXPECT_EQ(section->Move(ZVCoord(-50, -50, 0)), c.answer == 13 ? 13 : 0);
        EXPECT_EQ(input.prompts, (std::vector<std::string>{Prompt(10958)}));
        EXPECT_NEAR((origin() - c.expected).Magnitude(), 0, 1e-9);
        // Backing up changed nothing, so there is no step to undo.
        if (c.answer == 13) continue;
        ASSERT_TRUE(doc.Undo());
        EXPECT_NEAR(origin().Magnitude(), 0, 1e-9) << "one undo step";
    }

    section->SetText1("SECTION");
    section->SetText2("A-A", nullptr);
    ZVCoord low, high;
    // The middle of this box serves as the pick below, which makes it certain to hit the note.
    ASSERT_EQ(section->GetSecondNote()->BBox(low, high, nullptr, nullptr), 0);
    input.prompts.clear();
    input.answers = {{9, {}, {30, 7, 0}}};
    (void)section->Move((low + high) * 0.5);
    EXPECT_TRUE(std::find(input.prompts.begin(), input.prompts.end(), Prompt(10958)) == input.prompts.end())
        << "the note moves, not the view";
    // The loop left the view at the origin, so it must still be there after the note's move.
    EXPECT_NEAR(origin().Magnitude(), 0, 1e-9);
}

}  // namespace
