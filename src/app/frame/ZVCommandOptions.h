#pragma once
// The option pages of the commands' own settings, without their controls: the Entity page (the
// break commands, section "Break", and copy, cut and paste, section "CCP") and the Transform page
// (section "XForm"). Each value is a small int: a check (0 or 1) or the index of a radio. They are
// the option pages that record: applying while the recorder is on gives a comment with the page's
// caption, then one "SET keyword, value" for each value changed since the page was loaded.
// Replaying such a line applies it through the same model (ApplyStatement).
#include "app/frame/ZVPageModel.h"

#include <string>
#include <string_view>
#include <vector>

class ZVCommandOptions : public ZVPageModel {
public:
    struct Item {
        ZVOptionKeys::Int key;  // its range is the values offered
        const char* statement;  // the SET keyword that replays it
        int control;            // the check, or the first radio of the group
    };

    // The values in table order, as loaded and as the user set them.
    std::vector<int> values;

    const std::string& Caption() const { return caption_; }
    const std::vector<Item>& Items() const { return items_; }
    // The value that the statement sets; null for a keyword of another page.
    int* Value(std::string_view statement);

    // Reads the values and remembers them, to record what changed.
    void Load() override;
    // False, storing nothing, when a value is outside the choices offered.
    bool Apply() override;
    // The caption as a comment (even when nothing changed), then the changed values' statements.
    std::vector<std::string> Record() const override;

    // "SET keyword, value" of either page: 0 applied; -1 not a keyword of these pages; 1 the
    // value is not one the page offers (nothing stored).
    static int ApplyStatement(std::string_view keyword, double value);

protected:
    ZVCommandOptions(std::string caption, std::vector<Item> items);

private:
    std::string caption_;
    std::vector<Item> items_;
    std::vector<int> loaded_;
};

class ZVEntityOptions : public ZVCommandOptions {
public:
    enum Control {
        kBreakLevel = 1101,
        kBreakAttributes = 1096,
        kBreakGroup = 1112,
        kCcpGrouping = 1468,
        kCcpParent = 1467,
    };
    ZVEntityOptions();
};

class ZVXFormOptions : public ZVCommandOptions {
public:
    enum Control {
        kLevel = 1413,
        kCopy = 1444,
        kJoinActive = 1446,
        kJoinSource = 1447,
        kResolveActive = 1448,
        kResolvePick = 1449,
        kJoinUseCopy = 1414,
        kGroup = 1450,
    };
    ZVXFormOptions();
    // Which joining entity's attributes are ambiguous only matters when they come from the source.
    bool IsEnabled(int controlId) const override;
};
