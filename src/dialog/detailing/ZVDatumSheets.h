#pragma once
// The datum sheet and the datum target sheet on the symbol sheets' base, over their page models
// (changes go straight into the symbol). Placing, each works on the command's template, offers
// Edit and Move and gives its values back to the settings however it closes; a sheet on a placed
// symbol has neither button nor a repeat box.
#include "dialog/detailing/ZVDatumPageModels.h"
#include "dialog/detailing/ZVEditMoveSheet.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class ZVAttrPage;
class ZVLevel;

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

    ZVDatumTargetSheet(ZVDatumTarget& target, bool editing, QWidget* parent = nullptr);

    ZVDatumTargetPageModel& Model() { return model_; }
    bool IsRepeat() const { return model_.Repeat(); }
    ZVLevel* GetLevel();

    void done(int result) override;

protected:
    // size, id (texts), leader (0-4), point (0-2), outside, movable, repeat (0 or 1).
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    void Show();

    ZVDatumTargetPageModel model_;
    QLineEdit* size_ = nullptr;
    QLineEdit* id_ = nullptr;
    QComboBox* style_ = nullptr;
    QComboBox* point_ = nullptr;
    QCheckBox* outside_ = nullptr;
    QCheckBox* movable_ = nullptr;
    QCheckBox* repeat_ = nullptr;
    ZVAttrPage* attributes_ = nullptr;
};
