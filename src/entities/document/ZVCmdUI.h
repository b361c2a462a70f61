#pragma once
// What a command's update handler says about its menu item or button: enabled, checked, and
// whether any handler answered at all (an item nobody answers for is disabled). Elements that are
// more than a button say what they show, so that a handler can answer for them too: a status pane
// takes a text, a list control the entry to select, the colour well the colour number to show.
#include <cstdint>
#include <optional>
#include <string>

struct ZVCmdUI {
    // What the element is.
    enum class Element : unsigned char {
        Item,        // a menu item or a plain button
        Pane,        // a pane of the status bar
        List,        // a list control of a toolbar
        ColourWell,  // the toolbar's colour well
    };

    unsigned id = 0;
    bool enabled = true;
    int check = 0;  // 0 clear, 1 checked, 2 indeterminate
    bool handled = false;

    Element element = Element::Item;
    // Pane: its index on the status bar (the three coordinate panes share one id). List: the entry
    // it shows (-1 none). ColourWell: the colour number it shows (-1 none).
    int index = -1;
    // List: it is dropped down (the user is choosing), so its selection is left alone.
    bool droppedDown = false;
    // ColourWell: the colour value (0x00BBGGRR) of the colour it shows.
    std::uint32_t colourValue = 0;
    // Pane: the text it shows from now on; none when it keeps the one it has.
    std::optional<std::string> text;
    // List and ColourWell: the entry or colour number it shows from now on; none to keep it.
    std::optional<int> select;

    void Enable(bool on = true) {
        enabled = on;
        handled = true;
    }
    void SetCheck(int state = 1) {
        check = state;
        handled = true;
    }
    void SetText(std::string shown) {
        text = std::move(shown);
        handled = true;
    }
    void Select(int entry) {
        select = entry;
        handled = true;
    }
};

// Which of the two a routed command message asks for.
enum class ZVCmdCode { Command, UpdateUI };
