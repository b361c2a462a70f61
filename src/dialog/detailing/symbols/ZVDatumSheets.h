#pragma once
// The datum sheet and the datum target sheet on the symbol sheets' base, over their page models
// (changes go straight into the symbol). Placing, each works on the command's template, offers
// Edit and Move and gives its values back to the settings however it closes; a sheet on a placed
// symbol has neither button nor a repeat box. The datum target sheet also carries the text format
// and the leader and witness pages of the detail settings, bound to the target alone; what is set
// on them reaches the target on OK.
#include "dialog/detailing/symbols/ZVDatumPageModels.h"
#include "dialog/detailing/common/ZVEditMoveSheet.h"

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class DimGeneralPage;
class DimGeneralPageModel;
class DimLeadWitPage;
class DimLeadWitPageModel;
class ZVAttrPage;
class ZVDimSettingsSheetModel;
class ZVEntity;
class ZVLevel;
class ZVPartDoc;

class ZVDatumSheet : public ZVEditMoveSheet {
public:
    static constexpr unsigned kPlacingCaption = 980, kEditingCaption = 11040;

    ZVDatumSheet(ZVDatum& datum, bool editing, QWidget* parent = nullptr);

    ZVDatumPageModel& Model() { return model_; }
    bool IsRepeat() const { return model_.Repeat(); }
    int GetLeaderType() const { return model_.Leader(); }
    ZVLevel* GetLevel();
    QCheckBox* RepeatCheck() const { return repeat_; }

    void done(int result) override;

protected:
    // letter (text), standard (0-2), leader (0-2), repeat (0 or 1).
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    void Show();

    ZVDatumPageModel model_;
    QLineEdit* letter_ = nullptr;
    QComboBox* standard_ = nullptr;
    QComboBox* leader_ = nullptr;
    QCheckBox* repeat_ = nullptr;
    ZVAttrPage* attributes_ = nullptr;
};

class ZVDatumTargetSheet : public ZVEditMoveSheet {
public:
    static constexpr unsigned kPlacingCaption = 698, kEditingCaption = 699;

    // `doc` is the part the target is placed in or belongs to: by default the target's own, else
    // the active part.
    ZVDatumTargetSheet(ZVDatumTarget& target, bool editing, QWidget* parent = nullptr, ZVPartDoc* doc = nullptr);
    ~ZVDatumTargetSheet() override;

    ZVDatumTargetPageModel& Model() { return model_; }
    DimGeneralPageModel& FormatModel() { return *format_; }
    DimLeadWitPageModel& LeaderModel() { return *leaderWitness_; }
    bool IsRepeat() const { return model_.Repeat(); }
    ZVLevel* GetLevel();

    void done(int result) override;

protected:
    // size, id (texts), leader (0-4), point (0-2), outside, movable, repeat (0 or 1).
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    void Show();

    ZVDatumTargetPageModel model_;
    ZVDatumTarget& target_;
    std::vector<ZVEntity*> edited_;
    std::unique_ptr<ZVDimSettingsSheetModel> settings_;
    std::unique_ptr<DimGeneralPageModel> format_;
    std::unique_ptr<DimLeadWitPageModel> leaderWitness_;
    DimGeneralPage* formatPage_ = nullptr;
    DimLeadWitPage* leaderPage_ = nullptr;
    QLineEdit* size_ = nullptr;
    QLineEdit* id_ = nullptr;
    QComboBox* style_ = nullptr;
    QComboBox* point_ = nullptr;
    QCheckBox* outside_ = nullptr;
    QCheckBox* movable_ = nullptr;
    QCheckBox* repeat_ = nullptr;
    ZVAttrPage* attributes_ = nullptr;
};
