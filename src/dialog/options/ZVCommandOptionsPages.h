#pragma once
// The Entity and Transform pages of Tools-Options: the break, copy-and-paste and transform
// commands' options (ZVEntityOptions, ZVXFormOptions), each a check or a group of radios. A radio
// group is known by the id of its first radio; the others are named "id.index".
#include "app/frame/ZVCommandOptions.h"
#include "dialog/options/ZVModelPage.h"

#include <vector>

class QAbstractButton;

class ZVCommandOptionsPage : public ZVModelPage {
public:
    // How the page shows one value: a check's text, or a group's title and its radios' texts;
    // radio ids of their own where the enabling rules speak of single radios.
    struct Look {
        const char* text;
        std::vector<const char*> choices;  // empty: a check
        std::vector<int> radioIds;         // empty: the group's first id, then "id.index"
    };

    ZVCommandOptions& Options() const { return static_cast<ZVCommandOptions&>(Model()); }
    // The check, or the radio of this index of the group, of the value at `item`.
    QAbstractButton* Button(std::size_t item, int index = 0) const;

protected:
    ZVCommandOptionsPage(const QString& caption, std::unique_ptr<ZVCommandOptions> model,
                         std::vector<Look> looks);

    void BuildControls() override;
    void ToControls() override;
    bool FromControls() override;

private:
    std::vector<Look> looks_;
    std::vector<std::vector<QAbstractButton*>> buttons_;  // by item: the check, or the radios
};

class ZVEntityPage : public ZVCommandOptionsPage {
public:
    static constexpr unsigned kTemplate = 30040;
    ZVEntityPage();
    // Makes the page for the options sheet (its Entity tab).
    static int Register();  // the number to remove it with
};

class ZVXFormPage : public ZVCommandOptionsPage {
public:
    static constexpr unsigned kTemplate = 30039;
    ZVXFormPage();
    // Makes the page for the options sheet (its Transform tab).
    static int Register();  // the number to remove it with
};
