/*
 * Turns a list of int options into a page of checks and radio groups and back. The model's
 * Items(), its values, the looks and the rows of buttons_ are all matched by position: entry i of
 * each speaks of the same option. BuildControls has to fill buttons_ first; ToControls then copies
 * values to the buttons and FromControls copies them back. The two concrete pages add only their
 * model and their looks, so reordering a look without its item would show one option under
 * another's text.
 */
#include "dialog/options/ZVCommandOptionsPages.h"

#include "dialog/dialogs/ZVToolsOptionsSheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

ZVCommandOptionsPage::ZVCommandOptionsPage(const QString& caption, std::unique_ptr<ZVCommandOptions> model,
                                           std::vector<Look> looks)
    : ZVModelPage(caption, std::move(model)), looks_(std::move(looks)) {}

// Gives null for an item or index out of range, and for every item until BuildControls has filled
// buttons_. For a check, only index 0 gives a button.
QAbstractButton* ZVCommandOptionsPage::Button(std::size_t item, int index) const {
    if (item >= buttons_.size() || index < 0 || static_cast<std::size_t>(index) >= buttons_[item].size())
        return nullptr;
    return buttons_[item][static_cast<std::size_t>(index)];
}

void ZVCommandOptionsPage::BuildControls() {
    auto* column = new QVBoxLayout(this);
    const auto& items = Options().Items();
    // Each item gets a row, even one with no look. Such a row stays empty, and ToControls and
    // FromControls then leave its value alone.
    buttons_.assign(items.size(), {});
    for (std::size_t i = 0; i < items.size() && i < looks_.size(); ++i) {
        const Look& look = looks_[i];
        const int id = items[i].control;
        if (look.choices.empty()) {
            auto* check = new QCheckBox(QString::fromUtf8(look.text), this);
            check->setObjectName(QString::number(id));
            column->addWidget(check);
            AddControl(id, check);
            buttons_[i].push_back(check);
            continue;
        }
        auto* box = new QGroupBox(QString::fromUtf8(look.text), this);
        auto* inner = new QVBoxLayout(box);
        auto* group = new QButtonGroup(box);
        for (std::size_t k = 0; k < look.choices.size(); ++k) {
            auto* radio = new QRadioButton(QString::fromUtf8(look.choices[k]), box);
            inner->addWidget(radio);
            // The position of the radio in its group is also the value stored for the option, so
            // the order of the choices must not change.
            group->addButton(radio, static_cast<int>(k));
            buttons_[i].push_back(radio);
            // With no radioIds, radio 0 takes the item's id and the later ones get 0, which means
            // no id of their own. For an item with id 500 the names are then "500", "500.1",
            // "500.2". A list in radioIds gives its radios those ids instead.
            const int own = k < look.radioIds.size() ? look.radioIds[k] : (k == 0 ? id : 0);
            if (own != 0) {
                radio->setObjectName(QString::number(own));
                AddControl(own, radio);
            } else {
                radio->setObjectName(QStringLiteral("%1.%2").arg(id).arg(k));
                // A radio without an id is not passed to AddControl, so its click is connected
                // here to the same handler.
                connect(radio, &QAbstractButton::clicked, this, [this] { OnControlCommand(); });
            }
        }
        column->addWidget(box);
    }
    column->addStretch(1);
}

void ZVCommandOptionsPage::ToControls() {
    const std::vector<int>& values = Options().values;
    for (std::size_t i = 0; i < buttons_.size() && i < values.size(); ++i) {
        // A row of one button is read as a check, so a radio group needs at least two choices. Any
        // value but 0 turns the check on, and FromControls writes it back as 1.
        if (buttons_[i].size() == 1) {
            buttons_[i][0]->setChecked(values[i] != 0);
        } else if (values[i] >= 0 && static_cast<std::size_t>(values[i]) < buttons_[i].size()) {
            buttons_[i][static_cast<std::size_t>(values[i])]->setChecked(true);
        }
    }
}

bool ZVCommandOptionsPage::FromControls() {
    std::vector<int>& values = Options().values;
    for (std::size_t i = 0; i < buttons_.size() && i < values.size(); ++i) {
        if (buttons_[i].size() == 1) {
            values[i] = buttons_[i][0]->isChecked() ? 1 : 0;
            continue;
        }
        // A group with no radio on keeps the value (a stored value the page does not offer).
        for (std::size_t k = 0; k < buttons_[i].size(); ++k)
            if (buttons_[i][k]->isChecked()) values[i] = static_cast<int>(k);
    }
    return true;
}

// The looks stand in the order of the items of ZVEntityOptions. For the group option, "The broken
// entity's group" is value 0 and "No group" is value 3.
ZVEntityPage::ZVEntityPage()
    : ZVCommandOptionsPage(
          QStringLiteral("Entity"), std::make_unique<ZVEntityOptions>(),
          {
              {"Put the pieces of a break on the active level", {}, {}},
              {"Pieces of a break take", {"The active attributes", "The broken entity's attributes"}, {}},
              {"Pieces of a break go into",
               {"The broken entity's group", "A new sub-group of its group", "A group named at the start",
                "No group"},
               {}},
              {"Levels of pasted entities",
               {"All on the level they are pasted on", "Merged with this part's levels"},
               {}},
              {"Level of pasted entities",
               {"A new level (merged levels go at the top)", "The active level (merged levels go below it)"},
               {}},
          }) {}

// No page is made here; the function passed on makes one when it is called and hands back the
// caption through title.
int ZVEntityPage::Register() {
    return ZVToolsOptionsSheet::RegisterPage(ZVToolsOptionsSheet::kEntityTab, [](QString& title) {
        auto* page = new ZVEntityPage;
        title = page->Caption();
        return page;
    });
}

// The third and fourth looks give both of their radios an id, so each of these radios is
// registered with AddControl by itself. In the other groups only the first radio is.
ZVXFormPage::ZVXFormPage()
    : ZVCommandOptionsPage(
          QStringLiteral("Transform"), std::make_unique<ZVXFormOptions>(),
          {
              {"Put copies on the active level", {}, {}},
              {"Copies take", {"The active attributes", "Their source's attributes"}, {}},
              {"Joining entities take",
               {"The active attributes", "The attributes of the copy they lead to"},
               {ZVXFormOptions::kJoinActive, ZVXFormOptions::kJoinSource}},
              {"Where copies of different attributes meet",
               {"Take the active attributes", "Pick the entity to take them from"},
               {ZVXFormOptions::kResolveActive, ZVXFormOptions::kResolvePick}},
              {"A join command's copies take their attributes as plain copies do", {}, {}},
              {"Copies go into",
               {"Their source's group", "A new sub-group for each copy", "Groups named for each copy"},
               {}},
          }) {}

int ZVXFormPage::Register() {
    return ZVToolsOptionsSheet::RegisterPage(ZVToolsOptionsSheet::kTransformTab, [](QString& title) {
        auto* page = new ZVXFormPage;
        title = page->Caption();
        return page;
    });
}
