#pragma once
// The user-defined properties of a part or of its design file: a two-column list of names and
// values edited in place, with buttons that add an empty row at the end and delete the selected
// rows. OK stores the rows from top to bottom and records them (ZVUserPropertiesModel).
#include "app/documents/ZVPropertyModels.h"
#include "dialog/options/ZVModelPage.h"

class QTreeWidget;

class ZVUserProperties : public ZVModelPage {
public:
    static constexpr unsigned kFileCaption = 380, kPartCaption = 381;
    static constexpr unsigned kNameHeading = 10563, kValueHeading = 10564;
    static constexpr int kList = 1147, kAdd = 1140, kDelete = 1144;

    ZVUserProperties(ZVPartDoc& doc, ZVPropertyModels::Mode mode, QWidget* parent = nullptr);
    // The design file's own page.
    explicit ZVUserProperties(ZVDesignFileDoc& file, QWidget* parent = nullptr);
    // A part reference's overrides (mode Reference).
    explicit ZVUserProperties(ZVPartRef& ref, QWidget* parent = nullptr);
    // The overrides of the references about to be placed to `shown`: OK writes the rows to `placed`.
    ZVUserProperties(ZVPartDoc& shown, ZVUserPropertiesModel::Placed& placed, QWidget* parent = nullptr);

    ZVUserPropertiesModel& Properties() const { return static_cast<ZVUserPropertiesModel&>(Model()); }
    QTreeWidget* List() const { return list_; }
    void AddRow();
    void DeleteSelectedRows();

protected:
    void BuildControls() override;
    void ToControls() override;
    bool FromControls() override;

private:
    QTreeWidget* list_ = nullptr;
};
