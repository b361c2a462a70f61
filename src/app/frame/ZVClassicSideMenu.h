#pragma once
// What the classic side menu's fourteen buttons show and do, without controls: while no command
// waits they walk the classic menu tree (ZVClassicMenu) and run its commands; while a command
// waits they show and answer the conversation bar's menu in its place. The side-menu bar shows
// Buttons() and hands its clicks to OnButton; the conversation bar hands its own menu, back-up
// and escape clicks here in classic mode.
#include <array>
#include <string>
#include <vector>

class ZVMainFrameCore;

struct ZVClassicButton {
    bool shown = false;
    bool enabled = false;
    bool pressed = false;
    std::string caption;
    bool operator==(const ZVClassicButton&) const = default;
};

namespace ZVClassicSideMenu {

// The buttons: the eleven menu buttons, accept, back up, escape.
constexpr unsigned kFirstMenu = 43537, kAccept = 43548, kBackUp = 43549, kEscape = 43550;
constexpr int kButtons = 14;
// The text after "12 " on an add-in page that leads to the next page.
constexpr unsigned kMorePage = 10444;

// What each button shows now. `addIns` are the base names of the modules with a side menu (an
// empty entry for a module gone): the add-in pages list them. A command leaf is enabled when the
// frame's routing enables its id.
std::array<ZVClassicButton, kButtons> Buttons(ZVMainFrameCore& frame, const std::vector<std::string>& addIns);

// A click on button `id`. While a command waits: menu button n posts event n when the bar shows
// it, back up and escape post 13 and 14 when the bar shows them, accept is the bar's accept.
// Otherwise the menu buttons walk the tree (a command leaf is posted to the frame as a menu
// command), back up and escape climb. True when anything happened.
bool OnButton(ZVMainFrameCore& frame, unsigned id);

}  // namespace ZVClassicSideMenu
