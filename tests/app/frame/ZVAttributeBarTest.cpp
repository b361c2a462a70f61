// What the attribute toolbar's pickers and colour button hand the part's controller: the command of
// the picker, routed through the frame, with the choice readable by the handler; the colour as the
// colour message to the active part.
#include "app/frame/ZVAttributeBar.h"

#include "app/frame/ZVHeadlessFrame.h"
#include "entities/document/ZVController.h"
#include "entities/document/ZVPartDoc.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the part's controller: records the commands it handles with the choice it reads,
// and the colour numbers it is sent.
struct Received {
    std::vector<std::pair<unsigned, ZVAttributeBar::Choice>> commands;
    std::vector<long long> colours;
};

class StandInController : public ZVController {
public:
    explicit StandInController(Received& received) : received_(received) {
        for (unsigned id : {43576u, 43600u, 43638u, 43559u, 43639u, 43555u, 43575u}) {
            OnCommand(id, [this](unsigned which) {
                const auto choice = ZVAttributeBar::GetChoice(which);
                received_.commands.emplace_back(which, choice ? *choice : ZVAttributeBar::Choice{});
            });
        }
    }
    bool OnWndMsg(unsigned message, std::uintptr_t, std::intptr_t lParam, std::intptr_t*) override {
        if (message != ZVAttributeBar::kColorMessage) return false;
        received_.colours.push_back(lParam);
        return true;
    }

private:
    Received& received_;
};

class ZVAttributeBarTest : public ZVHeadlessFixture {
protected:
    ZVAttributeBarTest() {
        ZVAttributeBar::Reset();
        ZVPartDoc::AddControllerClass("attribute stand-in",
                                      [this] { return std::make_unique<StandInController>(received); });
        doc = std::make_unique<ZVPartDoc>();
        // The window routes a command to the active part, as the part's view does.
        frame.SetRouter([this](unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
            ZVPartDoc* active = GetActivePartDoc();
            return active && active->OnCmdMsg(id, code, ui);
        });
        frame.SetActivePartDoc(doc.get());
    }
    ~ZVAttributeBarTest() override {
        frame.SetActivePartDoc(nullptr);
        doc.reset();
        ZVPartDoc::RemoveControllerClass("attribute stand-in");
        ZVAttributeBar::Reset();
    }

    Received received;
    ZVHeadlessFrame frame;
    std::unique_ptr<ZVPartDoc> doc;
};

TEST_F(ZVAttributeBarTest, APickersChoiceReachesTheControllerAsItsCommand) {
    struct Case {
        unsigned id;
        int position;
        int value;
    };
    const Case cases[] = {
        {43576, 0, 1}, {43576, 7, 8},   // pen p + 1
        {43600, 3, 4},                  // line style p + 1
        {43638, 0, 1}, {43638, 7, 15},  // width 2p + 1
        {43559, 5, 5},                  // leader type p
        {43639, 3, 3},                  // witness type p
    };
    for (const Case& c : cases) {
        received.commands.clear();
        EXPECT_TRUE(ZVAttributeBar::Choose(c.id, c.position)) << c.id;
        ASSERT_EQ(received.commands.size(), 1u) << c.id;
        EXPECT_EQ(received.commands[0].first, c.id);
        EXPECT_EQ(received.commands[0].second.position, c.position);
        EXPECT_EQ(received.commands[0].second.value, c.value) << c.id << " " << c.position;
    }
    // The font pickers hand the font's name.
    received.commands.clear();
    EXPECT_TRUE(ZVAttributeBar::Choose(43555, 2, "DejaVu Sans"));
    EXPECT_TRUE(ZVAttributeBar::Choose(43575, 0, "Standard"));
    ASSERT_EQ(received.commands.size(), 2u);
    EXPECT_EQ(received.commands[0].second.font, "DejaVu Sans");
    EXPECT_EQ(received.commands[0].second.value, -1);
    EXPECT_EQ(received.commands[1].first, 43575u);
    EXPECT_EQ(received.commands[1].second.font, "Standard");
}

TEST_F(ZVAttributeBarTest, ChoicesOutsideThePickersItemsAreNeitherKeptNorSent) {
    for (const auto& [id, position] : std::vector<std::pair<unsigned, int>>{{43576, 8},
                                                                            {43576, -1},
                                                                            {43600, 4},
                                                                            {43638, 8},
                                                                            {43559, 8},
                                                                            {43639, 4},
                                                                            {43555, -1},
                                                                            {43552, 0},
                                                                            {1, 0}}) {
        EXPECT_FALSE(ZVAttributeBar::Choose(id, position)) << id << " " << position;
        EXPECT_FALSE(ZVAttributeBar::GetChoice(id)) << id;
    }
    EXPECT_TRUE(received.commands.empty());
    // An earlier choice stays when a later one is refused.
    ASSERT_TRUE(ZVAttributeBar::Choose(43600, 1));
    EXPECT_FALSE(ZVAttributeBar::Choose(43600, 9));
    EXPECT_EQ(ZVAttributeBar::GetChoice(43600)->value, 2);
}

TEST_F(ZVAttributeBarTest, WithoutAPartTheChoiceIsKeptButNothingHandlesIt) {
    frame.SetActivePartDoc(nullptr);
    EXPECT_FALSE(ZVAttributeBar::Choose(43576, 2));
    EXPECT_EQ(ZVAttributeBar::GetChoice(43576)->value, 3);
    EXPECT_FALSE(ZVAttributeBar::SendColor(4));
    EXPECT_TRUE(received.commands.empty());
    EXPECT_TRUE(received.colours.empty());
}

TEST_F(ZVAttributeBarTest, TheColourGoesToTheActivePartAsTheColourMessage) {
    EXPECT_TRUE(ZVAttributeBar::SendColor(0));
    EXPECT_TRUE(ZVAttributeBar::SendColor(63));
    EXPECT_FALSE(ZVAttributeBar::SendColor(64));
    EXPECT_FALSE(ZVAttributeBar::SendColor(-1));
    EXPECT_EQ(received.colours, (std::vector<long long>{0, 63}));
}

}  // namespace
