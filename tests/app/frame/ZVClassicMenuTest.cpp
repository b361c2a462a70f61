// The classic side menu: paths into its tree and their results, captions, the add-in pages of the
// modules, removal by key, the navigation of the buttons, and what the buttons show and do with
// and without a waiting command, also when the conversation bar hands its buttons over.
#include "app/frame/ZVClassicMenu.h"
#include "app/frame/ZVClassicSideMenu.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "entities/document/ZVController.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two modules' keys: any distinct addresses.
char kModuleA, kModuleB;
const void* const kKeyA = &kModuleA;
const void* const kKeyB = &kModuleB;

// Each test starts and ends without a tree.
class ClassicMenu : public ::testing::Test {
protected:
    ClassicMenu() { ZVClassicMenu::Clear(); }
    ~ClassicMenu() override { ZVClassicMenu::Clear(); }

    // A root with its add-in menu at '9' (as the program's own entries make it).
    static void MakeRoot() {
        ASSERT_EQ(ZVClassicMenu::AddClassicMenu("", 0, "Draw|Edit|View|||||Setup|Add-ins", true), 0);
        ASSERT_EQ(ZVClassicMenu::AddClassicMenu("9", 0, "Modules", false), 0);
    }
    // Adds the module menus at the paths the loader gives modules 0 to count - 1.
    static void AddModules(std::size_t count, std::size_t from = 0) {
        for (std::size_t c = from; c < count; ++c) {
            SCOPED_TRACE(c);
            ASSERT_EQ(ZVClassicMenu::AddClassicMenu(ZVClassicMenu::AddInPath(c).c_str(), 0, "Top", true), 0);
        }
    }
    static const ZVMenuNode* Page(int which) {
        const ZVMenuNode* page = ZVClassicMenu::Root()->Submenu(8)->Submenu(0);
        for (int i = 0; i < which && page; ++i) page = page->Submenu(10);
        return page;
    }
    static std::vector<std::string> Captions(const ZVMenuNode& node,
                                             const std::vector<std::string>& addIns = {}) {
        std::vector<std::string> out;
        for (int s = 0; s < ZVMenuNode::kSlots; ++s)
            out.push_back(ZVClassicMenu::Caption(node, s, addIns, "More"));
        return out;
    }
};

TEST_F(ClassicMenu, PathsGiveTheirResults) {
    EXPECT_EQ(ZVClassicMenu::AddClassicMenu(nullptr, 0, "x", true), -4);
    EXPECT_EQ(ZVClassicMenu::AddClassicMenu("", 0, nullptr, true), -4);
    EXPECT_EQ(ZVClassicMenu::AddClassicFunction(kKeyA, nullptr, 1), -4);
    // Without a root only the empty path makes one.
    EXPECT_EQ(ZVClassicMenu::AddClassicMenu("1", 0, "x", false), -2);
    EXPECT_EQ(ZVClassicMenu::AddClassicFunction(kKeyA, "1", 100), -2);
    ASSERT_EQ(ZVClassicMenu::AddClassicMenu("", 0, "Draw|Edit", true), 0);
    EXPECT_TRUE(ZVClassicMenu::Root()->stop);

    struct Case {
        const char* what;
        const char* path;
        bool function;
        int want;
    };
    const Case cases[] = {
        {"a submenu", "1", false, 0},
        {"the same slot again", "1", true, -1},
        {"below it", "12", true, 0},
        {"the slot below taken", "12", false, -1},
        {"'C' at the end", "1C", true, -3},
        {"'C' on the way", "C1", false, -3},
        {"a digit 0", "0", true, -3},
        {"lower-case b", "b", false, 0},
        {"upper-case B is the same slot", "B", true, -1},
        {"lower-case b on the way", "b1", true, 0},
        {"lower-case a", "a", true, 0},
        {"missing node on the way", "34", false, -2},
        {"a command leaf", "2", true, 0},
        {"below a command leaf", "21", false, -2},
        {"below a command leaf, a leaf", "21", true, -2},
        {"deeper below a command leaf", "123", true, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int got = c.function ? ZVClassicMenu::AddClassicFunction(kKeyA, c.path, 7)
                                   : ZVClassicMenu::AddClassicMenu(c.path, 0, "Sub", false);
        EXPECT_EQ(got, c.want);
    }
    const ZVMenuNode* root = ZVClassicMenu::Root();
    ASSERT_NE(root->Submenu(10), nullptr);
    EXPECT_NE(root->Submenu(10)->Command(0), nullptr);
    EXPECT_NE(root->Command(9), nullptr);
    EXPECT_EQ(root->Command(1)->commandId, 7);
}

TEST_F(ClassicMenu, CaptionsAreTrimmedTokensBehindTheirKeyLabels) {
    ASSERT_EQ(ZVClassicMenu::AddClassicMenu("", 0, "|  Line |Arc\t|| |Circle|", true), 0);
    EXPECT_EQ(
        Captions(*ZVClassicMenu::Root()),
        (std::vector<std::string>{"1  Line", "2  Arc", "3  ", "4  Circle", "", "", "", "", "", "", ""}));
    ASSERT_EQ(ZVClassicMenu::AddClassicMenu("1", 0, "a|b|c|d|e|f|g|h|i|j|k|l|m", false), 0);
    const std::vector<std::string> full = Captions(*ZVClassicMenu::Root()->Submenu(0));
    EXPECT_EQ(full[8], "9  i");
    EXPECT_EQ(full[9], "11 j");
    EXPECT_EQ(full[10], "12 k");  // no more than eleven
    EXPECT_EQ(ZVClassicMenu::Root()->Submenu(0)->captions.size(), 11u);
}

// Nine modules to a page: the tenth module's path leads through slot 10 of the first page.
TEST_F(ClassicMenu, ModulesHangBelowAddInPagesNineToAPage) {
    EXPECT_EQ(ZVClassicMenu::AddInPath(0), "911");
    EXPECT_EQ(ZVClassicMenu::AddInPath(8), "919");
    EXPECT_EQ(ZVClassicMenu::AddInPath(9), "91B1");
    EXPECT_EQ(ZVClassicMenu::AddInPath(19), "91BB2");
    MakeRoot();
    // The tenth module before the first page exists has nowhere to go.
    EXPECT_EQ(ZVClassicMenu::AddClassicMenu("91B1", 0, "Top", true), -2);
    AddModules(9);
    const ZVMenuNode* first = Page(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsAddInPage());
    EXPECT_EQ(first->addInBase, 0);
    EXPECT_EQ(first->Submenu(10), nullptr);
    // A module's further entries do not make pages.
    EXPECT_EQ(ZVClassicMenu::AddClassicMenu("91B1", 0, "Top", false), -2);
    AddModules(10, 9);
    const ZVMenuNode* second = Page(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->addInBase, 9);
    ASSERT_NE(second->Submenu(0), nullptr);
    EXPECT_TRUE(second->Submenu(0)->stop);
    EXPECT_EQ(ZVClassicMenu::AddClassicMenu("9111", 0, "Sub", false), 0);
    EXPECT_EQ(ZVClassicMenu::AddClassicFunction(kKeyA, "91111", 300), 0);

    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back("mod" + std::to_string(i));
    names[3].clear();  // a module gone
    const std::vector<std::string> shown = Captions(*first, names);
    EXPECT_EQ(shown[0], "1  mod0");
    EXPECT_EQ(shown[3], "");
    EXPECT_EQ(shown[8], "9  mod8");
    EXPECT_EQ(shown[9], "");
    EXPECT_EQ(shown[10], "12 More");
    EXPECT_EQ(Captions(*second, names)[0], "1  mod9");
    EXPECT_EQ(Captions(*second, names)[10], "");
    names.resize(8);
    EXPECT_EQ(Captions(*first, names)[10], "") << "no module beyond the page";
}

TEST_F(ClassicMenu, RemovingAModuleTakesItsLeavesAndTheSubmenusTheyEmptied) {
    MakeRoot();
    AddModules(3);
    // Module A at 0 and 2 (its commands only), module B at 1 with a submenu holding commands of
    // both and an empty submenu of its own.
    ASSERT_EQ(ZVClassicMenu::AddClassicFunction(kKeyA, "9111", 1), 0);
    ASSERT_EQ(ZVClassicMenu::AddClassicFunction(kKeyA, "9112", 2), 0);
    ASSERT_EQ(ZVClassicMenu::AddClassicFunction(kKeyA, "9131", 3), 0);
    ASSERT_EQ(ZVClassicMenu::AddClassicMenu("9121", 0, "Mixed", false), 0);
    ASSERT_EQ(ZVClassicMenu::AddClassicFunction(kKeyB, "91211", 4), 0);
    ASSERT_EQ(ZVClassicMenu::AddClassicFunction(kKeyA, "91212", 5), 0);
    ASSERT_EQ(ZVClassicMenu::AddClassicMenu("9122", 0, "Empty", false), 0);
    ASSERT_EQ(ZVClassicMenu::AddClassicFunction(kKeyA, "3", 6), 0);
    ASSERT_EQ(ZVClassicMenu::AddClassicFunction(kKeyB, "1", 9), 0);
    ZVClassicMenu::Press(8);
    ASSERT_EQ(ZVClassicMenu::StackDepth(), 1u);

    ZVClassicMenu::RemoveClassicFunctions(kKeyA);
    EXPECT_EQ(ZVClassicMenu::Current(), ZVClassicMenu::Root());
    EXPECT_EQ(ZVClassicMenu::StackDepth(), 0u);
    const ZVMenuNode* page = Page(0);
    ASSERT_NE(page, nullptr);
    // Module 0's node went and its slot stays empty in the middle; module 2's node went at the end.
    EXPECT_TRUE(page->IsEmpty(0));
    ASSERT_EQ(page->items.size(), 2u);
    const ZVMenuNode* mixed = page->Submenu(1)->Submenu(0);
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(mixed->items.size(), 1u);
    EXPECT_NE(mixed->Command(0), nullptr);
    EXPECT_NE(page->Submenu(1)->Submenu(1), nullptr) << "an empty submenu the removal did not empty stays";
    EXPECT_TRUE(ZVClassicMenu::Root()->IsEmpty(2));
    EXPECT_EQ(ZVClassicMenu::Root()->Command(0)->commandId, 9);

    // The last module gone: its page goes, the add-in menu stays for the next module.
    ZVClassicMenu::RemoveClassicFunctions(kKeyB);
    EXPECT_EQ(Page(0), nullptr);
    ASSERT_NE(ZVClassicMenu::Root()->Submenu(8), nullptr);
    AddModules(1);
    EXPECT_NE(Page(0), nullptr);
}

TEST_F(ClassicMenu, PressingBackingUpAndEscapingWalkTheTree) {
    MakeRoot();
    AddModules(1);
    ASSERT_EQ(ZVClassicMenu::AddClassicMenu("9111", 0, "Sub", false), 0);
    ASSERT_EQ(ZVClassicMenu::AddClassicFunction(kKeyA, "91111", 500), 0);
    const ZVMenuNode* root = ZVClassicMenu::Root();
    EXPECT_EQ(ZVClassicMenu::Current(), root);
    ZVClassicMenu::BackUp();  // at the top: nothing
    ZVClassicMenu::Escape();
    EXPECT_EQ(ZVClassicMenu::Current(), root);
    EXPECT_EQ(ZVClassicMenu::Press(4), 0);  // an empty slot: nothing
    EXPECT_EQ(ZVClassicMenu::StackDepth(), 0u);

    for (int slot : {8, 0, 0, 0}) EXPECT_EQ(ZVClassicMenu::Press(slot), 0);
    const ZVMenuNode* sub = ZVClassicMenu::Current();
    EXPECT_EQ(sub, Page(0)->Submenu(0)->Submenu(0));
    EXPECT_EQ(ZVClassicMenu::Press(0), 500);  // a command: the node stays
    EXPECT_EQ(ZVClassicMenu::Current(), sub);
    EXPECT_EQ(ZVClassicMenu::StackDepth(), 4u);
    ZVClassicMenu::BackUp();
    EXPECT_EQ(ZVClassicMenu::Current(), Page(0)->Submenu(0));
    ZVClassicMenu::Press(0);
    // Escape stops at the module's top; from there it climbs to the root.
    ZVClassicMenu::Escape();
    EXPECT_EQ(ZVClassicMenu::Current(), Page(0)->Submenu(0));
    EXPECT_EQ(ZVClassicMenu::StackDepth(), 3u);
    ZVClassicMenu::Escape();
    EXPECT_EQ(ZVClassicMenu::Current(), root);
    EXPECT_EQ(ZVClassicMenu::StackDepth(), 0u);
}

// ---- the buttons

constexpr unsigned kMenu1 = ZVClassicSideMenu::kFirstMenu;
constexpr unsigned kRunnable = 41100, kNotHandled = 41101;

// Handles one command, counting its runs, and waits for one event when asked.
class Commands : public ZVController {
public:
    explicit Commands(ZVMainFrameCore& core) : core_(core) { core.AddController(this); }
    ~Commands() override { core_.RemoveController(this); }
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override {
        if (id != kRunnable) return false;
        if (code == ZVCmdCode::UpdateUI) {
            if (ui) ui->Enable(true);
            return true;
        }
        ++runs;
        return true;
    }
    int runs = 0;

private:
    ZVMainFrameCore& core_;
};

class ClassicButtons : public ZVHeadlessFixture {
protected:
    ClassicButtons() {
        ZVClassicMenu::Clear();
        host.texts = std::make_unique<ZVLanguageCatalog>();
        EXPECT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        EXPECT_EQ(ZVClassicMenu::AddClassicMenu("", 0, "Run|Missing|Empty| | | | | |Add-ins", true), 0);
        EXPECT_EQ(ZVClassicMenu::AddClassicFunction(kKeyA, "1", int(kRunnable)), 0);
        EXPECT_EQ(ZVClassicMenu::AddClassicFunction(kKeyA, "2", int(kNotHandled)), 0);
        EXPECT_EQ(ZVClassicMenu::AddClassicMenu("9", 0, "Modules", false), 0);
    }
    ~ClassicButtons() override { ZVClassicMenu::Clear(); }

    std::array<ZVClassicButton, ZVClassicSideMenu::kButtons> Buttons() {
        return ZVClassicSideMenu::Buttons(core, names);
    }

    ZVHeadlessFrame frame;
    ZVMainFrameCore& core = frame.Core();
    Commands commands{core};
    std::vector<std::string> names;
};

TEST_F(ClassicButtons, WithNoCommandWaitingTheButtonsShowTheCurrentNode) {
    auto buttons = Buttons();
    EXPECT_EQ(buttons[0], (ZVClassicButton{true, true, false, "1  Run"}));
    EXPECT_EQ(buttons[1], (ZVClassicButton{true, false, false, "2  Missing"})) << "nothing handles it";
    EXPECT_EQ(buttons[2], (ZVClassicButton{true, false, false, "3  Empty"}));
    EXPECT_EQ(buttons[3], (ZVClassicButton{true, false, false, "4  "}))
        << "a blank caption still shows its key";
    EXPECT_EQ(buttons[8], (ZVClassicButton{true, true, false, "9  Add-ins"}));
    for (int i : {9, 10, 11, 12, 13}) EXPECT_FALSE(buttons[std::size_t(i)].shown) << i;

    // A command leaf is posted as a menu command; the node stays.
    EXPECT_TRUE(ZVClassicSideMenu::OnButton(core, kMenu1));
    EXPECT_EQ(ZVClassicMenu::Current(), ZVClassicMenu::Root());
    core.DrainQueue();
    EXPECT_EQ(commands.runs, 1);
    EXPECT_FALSE(ZVClassicSideMenu::OnButton(core, kMenu1 + 2));  // empty: nothing

    EXPECT_TRUE(ZVClassicSideMenu::OnButton(core, kMenu1 + 8));
    buttons = Buttons();
    EXPECT_EQ(buttons[0], (ZVClassicButton{true, false, false, "1  Modules"})) << "no module yet";
    EXPECT_TRUE(buttons[12].shown && buttons[12].enabled);
    EXPECT_TRUE(buttons[13].shown);
    EXPECT_FALSE(buttons[11].shown);
    EXPECT_TRUE(ZVClassicSideMenu::OnButton(core, ZVClassicSideMenu::kBackUp));
    EXPECT_EQ(ZVClassicMenu::Current(), ZVClassicMenu::Root());
    EXPECT_FALSE(ZVClassicSideMenu::OnButton(core, ZVClassicSideMenu::kEscape));
}

TEST_F(ClassicButtons, NineModulesShowTheNextPageDisabledUntilTheTenthComes) {
    for (std::size_t c = 0; c < 9; ++c) {
        names.push_back("Module" + std::to_string(c + 1));
        ASSERT_EQ(ZVClassicMenu::AddClassicMenu(ZVClassicMenu::AddInPath(c).c_str(), 0, "Top", true), 0);
    }
    ZVClassicSideMenu::OnButton(core, kMenu1 + 8);
    ZVClassicSideMenu::OnButton(core, kMenu1);
    auto buttons = Buttons();
    EXPECT_EQ(buttons[0], (ZVClassicButton{true, true, false, "1  Module1"}));
    EXPECT_EQ(buttons[8].caption, "9  Module9");
    EXPECT_FALSE(buttons[9].shown);
    EXPECT_EQ(buttons[10], (ZVClassicButton{true, false, false, "12 More add-ins"}));

    names.push_back("Module10");
    ASSERT_EQ(ZVClassicMenu::AddInPath(9), "91B1");
    ASSERT_EQ(ZVClassicMenu::AddClassicMenu("91B1", 0, "Top", true), 0);
    EXPECT_TRUE(Buttons()[10].enabled);
    EXPECT_TRUE(ZVClassicSideMenu::OnButton(core, kMenu1 + 10));
    buttons = Buttons();
    EXPECT_EQ(buttons[0], (ZVClassicButton{true, true, false, "1  Module10"}));
    EXPECT_FALSE(buttons[10].shown);
}

// While a command waits the buttons are the conversation bar's; in classic mode the bar hands its
// own clicks to the side menu.
TEST_F(ClassicButtons, WhileACommandWaitsTheButtonsAnswerTheConversationBar) {
    core.SetClassicMode(true);
    std::array<ZVClassicButton, ZVClassicSideMenu::kButtons> seen{};
    std::vector<bool> posted;
    frame.WhenWaiting([&](ZVMainFrameCore& f) {
        seen = Buttons();
        posted.push_back(ZVClassicSideMenu::OnButton(f, kMenu1 + 1));  // bit not set: nothing
        posted.push_back(ZVClassicSideMenu::OnButton(f, ZVClassicSideMenu::kEscape));
        // The conversation bar's own button 4 goes through the side menu and posts event 4.
        posted.push_back(f.OnCommand(kMenu1 + 3, 0));
    });
    core.SetMenuText("Line||Arc||Circle", 0x80D);  // buttons 1, 3, 4 and accept; no back-up
    core.SetMenuText(4, "Spline");
    core.MenuHighlight(3);
    const Events ended = core.MessageLoop(false, false, false, 0, false);
    EXPECT_EQ(ended, EvMenu4);
    EXPECT_EQ(posted, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(seen[0], (ZVClassicButton{true, true, false, "1  Line"}));
    EXPECT_FALSE(seen[1].shown);
    EXPECT_EQ(seen[2], (ZVClassicButton{true, true, true, "3  Circle"}));
    EXPECT_EQ(seen[3].caption, "4  Spline");
    EXPECT_TRUE(seen[11].shown);
    EXPECT_FALSE(seen[12].shown || seen[13].shown);

    core.SetMenuText("Line", 0x1001);
    frame.WhenWaiting(
        [&](ZVMainFrameCore& f) { (void)ZVClassicSideMenu::OnButton(f, ZVClassicSideMenu::kBackUp); });
    EXPECT_EQ(core.MessageLoop(false, false, false, 0, false), EvBackup);
}

TEST_F(ClassicButtons, InClassicModeTheIdleBarWalksTheSideMenuAndKeepsItsContent) {
    core.SetPrompt("Kept");
    core.SetClassicMode(true);
    EXPECT_TRUE(frame.Bar().ClassicMenuShown());
    EXPECT_TRUE(core.OnCommand(kMenu1 + 8, 0));  // the bar's button 9 opens the add-in menu
    EXPECT_EQ(ZVClassicMenu::Current(), ZVClassicMenu::Root()->Submenu(8));
    EXPECT_TRUE(core.Queue().Empty());
    core.OnIdle();
    EXPECT_EQ(frame.Bar().State().prompt, "Kept");
    // An escape no prompt waits for climbs the side menu.
    core.PostEvent(EvEscape);
    core.DrainQueue();
    EXPECT_EQ(ZVClassicMenu::Current(), ZVClassicMenu::Root());

    core.SetClassicMode(false);
    EXPECT_TRUE(core.OnCommand(kMenu1 + 8, 0));
    EXPECT_EQ(ZVClassicMenu::Current(), ZVClassicMenu::Root())
        << "out of classic mode the bar keeps its buttons";
}

}  // namespace
