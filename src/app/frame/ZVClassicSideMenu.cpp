/*
 * Feeds the side menu's buttons from one of two sources, chosen by InMessageLoop at each call.
 * Inside a message loop the buttons mirror the conversation bar's state and clicks become posted
 * events; otherwise they show the current node of the classic menu tree, and clicks walk the tree
 * or post a command. No button state is kept here, so Buttons has to be called again after the
 * tree or the bar's state changes.
 */
#include "app/frame/ZVClassicSideMenu.h"

#include "app/frame/ZVClassicMenu.h"
#include "app/frame/ZVConvBarInterface.h"
#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVWinApp.h"

namespace ZVClassicSideMenu {

namespace {

// The places after the eleven menu slots, 0 to 10.
constexpr std::size_t kAcceptIndex = 11, kBackUpIndex = 12, kEscapeIndex = 13;

std::string MoreText() {
    const ZVLanguageCatalog* texts = ZVWinApp::Catalog();
    return texts ? texts->Text(kMorePage) : std::string();
}

}  // namespace

std::array<ZVClassicButton, kButtons> Buttons(ZVMainFrameCore& frame,
                                              const std::vector<std::string>& addIns) {
    std::array<ZVClassicButton, kButtons> buttons{};
    if (frame.InMessageLoop()) {
        const ZVMenuState& state = frame.ConvBar().State();
        for (int i = 0; i < ZVMenuState::kMenuButtons; ++i) {
            if (!(state.buttonMask & (1ul << i))) continue;
            ZVClassicButton& button = buttons[std::size_t(i)];
            button.shown = button.enabled = true;
            button.caption = ZVClassicMenu::KeyLabel(i) + state.menuTexts[std::size_t(i)];
            // The highlight counts from 1: a value of 3 presses the button at index 2, and 0
            // presses none.
            button.pressed = state.highlight == i + 1;
        }
        // As on the conversation bar: a prompt that shows a field is answered with accept.
        const bool accept = state.accept || (state.fieldMask & 0xF) != 0;
        buttons[kAcceptIndex].shown = buttons[kAcceptIndex].enabled = accept;
        for (std::size_t i : {kBackUpIndex, kEscapeIndex})
            buttons[i].shown = buttons[i].enabled = state.backup;
        return buttons;
    }
    const ZVMenuNode* node = ZVClassicMenu::Current();
    if (!node) return buttons;
    const std::string more = MoreText();
    for (int i = 0; i < ZVMenuNode::kSlots; ++i) {
        ZVClassicButton& button = buttons[std::size_t(i)];
        button.caption = ZVClassicMenu::Caption(*node, i, addIns, more);
        button.shown = !button.caption.empty();
        // A slot without a caption stays hidden and disabled, even if it holds a command.
        if (!button.shown) continue;
        if (node->Submenu(i))
            button.enabled = true;
        else if (const ZVMenuCommand* command = node->Command(i))
            button.enabled =
                command->commandId > 0 && frame.UpdateCommand(unsigned(command->commandId)).enabled;
    }
    const bool below = node != ZVClassicMenu::Root();
    for (std::size_t i : {kBackUpIndex, kEscapeIndex}) buttons[i].shown = buttons[i].enabled = below;
    return buttons;
}

bool OnButton(ZVMainFrameCore& frame, unsigned id) {
    // Accept goes to the bar in both modes, ahead of the range check, and the bar's answer is the
    // result.
    if (id == kAccept) return frame.ConvBar().OnButton(kAccept);
    if (id < kFirstMenu || id > kEscape) return false;
    if (frame.InMessageLoop()) {
        const ZVMenuState& state = frame.ConvBar().State();
        if (id == kBackUp || id == kEscape) {
            if (!state.backup) return false;
            frame.PostEvent(id == kBackUp ? EvBackup : EvEscape);
            return true;
        }
        // The first menu id gives n = 1, which tests bit 0 of the mask and is posted as event 1.
        const int n = int(id - kFirstMenu) + 1;
        if (!(state.buttonMask & (1ul << (n - 1)))) return false;
        frame.PostEvent(n);
        return true;
    }
    if (id == kBackUp || id == kEscape) {
        // Neither call returns a result, so a changed depth shows that the click moved; at the
        // root it stays 0.
        const std::size_t depth = ZVClassicMenu::StackDepth();
        if (id == kBackUp)
            ZVClassicMenu::BackUp();
        else
            ZVClassicMenu::Escape();
        return ZVClassicMenu::StackDepth() != depth;
    }
    const ZVMenuNode* before = ZVClassicMenu::Current();
    const int command = ZVClassicMenu::Press(int(id - kFirstMenu));
    if (command > 0) {
        frame.PostCommand(unsigned(command), 0);
        return true;
    }
    // Press gives 0 for an entered submenu and for an empty slot alike; only the changed node
    // tells them apart.
    return ZVClassicMenu::Current() != before;
}

}  // namespace ZVClassicSideMenu
