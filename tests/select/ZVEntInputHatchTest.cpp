// The hatch border: from one picked curve the walk goes from touching curve to touching curve
// until it comes back to the first, and a walk that cannot close says so and asks again.
#include "tests/select/ZVInputPartFixture.h"

#include "services/ZVWinApp.h"

namespace {

class EntInputHatch : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        // A square in the free lower right of the part, drawn head to tail, anticlockwise.
        square[0] = AddLine({6, -9, 0}, {9, -9, 0});
        square[1] = AddLine({9, -9, 0}, {9, -6, 0});
        square[2] = AddLine({9, -6, 0}, {6, -6, 0});
        square[3] = AddLine({6, -6, 0}, {6, -9, 0});
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) texts.push_back(r.text);
        boxes->Clear();
        return texts;
    }
    // The border's members in the order the walk reached them.
    static std::vector<ZVEntity*> Members(const zv_ptr_set<ZVEntity>& set) {
        std::vector<ZVEntity*> out;
        for (auto it = set.begin(); it != set.end(); ++it) out.push_back(zv_ptr_set<ZVEntity>::element(it));
        return out;
    }
    bool AnyHighlighted() {
        for (ZVEntity* e : square)
            if (e->IsHighlighted()) return true;
        return false;
    }

    ZVEntity* square[4] = {};
};

}  // namespace

// Picked near the start of its first line, the square is walked against the drawing direction;
// picked near the end, along it. Nothing stays highlighted.
TEST_F(EntInputHatch, FourLinesHeadToTailAreWalkedFromThePickedEnd) {
    struct Case {
        ZVCoord pick;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{6.5, -9, 0}, {0, 3, 2, 1}},  // near the start of the bottom line
        {{8.5, -9, 0}, {0, 1, 2, 3}},  // near its end
        {{9, -8, 0}, {1, 0, 3, 2}},    // near the start of the right line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick.x());
        ClickAt(c.pick);
        zv_ptr_set<ZVEntity> border;
        EXPECT_EQ(doc->HatchSelection(border), EvNone);
        std::vector<ZVEntity*> want;
        for (int i : c.order) want.push_back(square[i]);
        EXPECT_EQ(Members(border), want);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_FALSE(AnyHighlighted());
    }
}

// A line that leads into the square from its start: the walk reaches the square and would run
// round it for ever, never coming back to the line. It stops with message 10580 and asks again.
TEST_F(EntInputHatch, AWalkIntoALoopThatMissesTheFirstCurveStops) {
    AddLine({6, -7.5, 0}, {4, -7.5, 0});
    ClickAt({5.8, -7.5, 0});  // near the tail's start: the walk goes for the left side of the square
    core.PostEvent(EvEscape);
    zv_ptr_set<ZVEntity> border;
    EXPECT_EQ(doc->HatchSelection(border), EvEscape);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{ZVWinApp::LoadString(10580)}));
    EXPECT_TRUE(border.empty());
    EXPECT_FALSE(AnyHighlighted());
}

// A curve whose neighbours do not touch it: message 10580 and a new first pick; the prompt is
// string 10579 and ending events end the operation.
TEST_F(EntInputHatch, ACurveWithoutTouchingNeighboursAsksAgain) {
    std::string prompt;
    ClickAt({-5, 4, 0});  // the arc: nothing touches it
    core.Post(ZVQueuedInput::Call([&] { prompt = frame.Bar().State().prompt; }));
    ClickAt({6.5, -9, 0});
    zv_ptr_set<ZVEntity> border;
    EXPECT_EQ(doc->HatchSelection(border), EvNone);
    EXPECT_EQ(border.size(), 4u);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{ZVWinApp::LoadString(10580)}));
    EXPECT_EQ(prompt, ZVWinApp::LoadString(10579));

    core.PostEvent(EvBackup);
    EXPECT_EQ(doc->HatchSelection(border), EvBackup);
    EXPECT_TRUE(border.empty());
}

// Only curves bound a hatch: a click on the point entity takes nothing.
TEST_F(EntInputHatch, OnlyCurvesArePicked) {
    ClickAt({-5, -3, 0});
    core.PostEvent(EvEscape);
    zv_ptr_set<ZVEntity> border;
    EXPECT_EQ(doc->HatchSelection(border), EvEscape);
    EXPECT_EQ(Boxes().size(), 1u);  // nothing found there
}
