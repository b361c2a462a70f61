#pragma once
// The detail settings sheet: the pages its model chooses (ZVDimSettingsSheetModel), in the order
// Represent, Dual, General, Leader/Witness, Text, and in selection mode the attribute page last.
// OK, Cancel, Apply, Help, Save, Load, Restore and Defaults stand in one column at the right. OK
// and Apply apply the modified pages through the model; Save and Load ask for the `.dim` file.
// Every page is set up when the sheet opens, so that Load, Restore and Defaults reach them all.
#include "dialog/detailing/dimensions/DimDualPageModel.h"
#include "dialog/detailing/dimensions/DimGeneralPageModel.h"
#include "dialog/detailing/dimensions/DimLeadWitPageModel.h"
#include "dialog/detailing/dimensions/DimRepresentPageModel.h"
#include "dialog/detailing/dimensions/DimTextPageModel.h"
#include "dialog/detailing/dimensions/ZVDimSettingsSheetModel.h"
#include "dialog/framework/ZVStickySheet.h"

#include <functional>
#include <string>
#include <vector>

class QPushButton;
class ZVAttrPage;
class ZVDetailPage;
class ZVEntity;
class ZVPartDoc;

class ZVDimSettingsSheet : public ZVStickySheet {
public:
    static constexpr unsigned kActiveCaption = 864, kSelectionCaption = 865;
    static constexpr int kApply = 12321, kHelp = 9, kSave = 1175, kLoad = 1169, kRestore = 1180, kDefaults = 1183;

    // `entities` null: the part's active settings.
    ZVDimSettingsSheet(QWidget* parent, ZVPartDoc* doc, unsigned firstPage, bool activeSettings,
                       const std::vector<ZVEntity*>* entities);
    ~ZVDimSettingsSheet() override;

    ZVDimSettingsSheetModel& Model() { return model_; }
    // The page widget of a detail page (null when the sheet has none), the attribute page, a button.
    ZVDetailPage* Page(ZVDimSettingsSheetModel::Page page) const { return pages_[page]; }
    ZVAttrPage* AttributePage() const { return attributes_; }
    QPushButton* Button(int id) const;
    // Where Save and Load ask for their file; by default a file dialog. Empty: cancelled.
    void SetFileChooser(std::function<std::string(bool save)> chooser) { chooser_ = std::move(chooser); }

    // OK and Apply: false when a page refused (the sheet stays open).
    bool OnOk();
    bool OnApplyButton();
    // Whether Apply took anything since the sheet opened (a later Cancel keeps it).
    bool Applied() const { return applied_; }
    void OnSave();
    void OnLoad();
    void OnRestore();
    void OnDefaults();

    void done(int result) override;
    // Input scripts name a control as PAGE.ID (PAGE one of represent, dual, general, leadwit, text;
    // ID the model's control id) and give what a user would: the text of a field or editable list,
    // the entry number of a list, 0, 1 or 2 (mixed) for a check box, 1 for a button. The control
    // takes it as if it had been typed and left, chosen or clicked.
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;
    bool ScriptApply(std::string& why) override;

protected:
    bool OnInitDialog() override;

private:
    // Every shown page shows its model again; `reload` after the models loaded their values anew.
    void RefreshPages(bool reload = false);
    // The history lists of the modified pages store their texts (before the pages are applied).
    void SaveHistories();

    ZVDimSettingsSheetModel model_;
    DimRepresentPageModel represent_;
    DimDualPageModel dual_;
    DimGeneralPageModel general_;
    DimLeadWitPageModel leadWit_;
    DimTextPageModel text_;
    ZVDetailPage* pages_[ZVDimSettingsSheetModel::kPageCount] = {};
    ZVAttrPage* attributes_ = nullptr;
    std::vector<std::pair<int, QPushButton*>> buttons_;
    std::function<std::string(bool)> chooser_;
    bool applied_ = false;
};
