#pragma once
// The active-attribute pickers' window: the model's buttons with their samples (the colour picker
// a well of the part's palette), the typed number field, and for the colour picker of a part the
// set-from-entity button, which ends the dialog with its own id (kSetFromEntity) so that the
// command picks the entity and opens the picker again on a back-up. A double click on a button or
// cell acts as OK.
#include "dialog/detailing/common/ZVAttrPickerModel.h"

#include <QDialog>

#include <vector>

class QLineEdit;
class QRadioButton;
class ZVSingleColorWell;

class ZVAttrPickerDlg : public QDialog {
public:
    static constexpr int kSetFromEntity = 1303;

    ZVAttrPickerDlg(ZVAttrPickerModel::Kind kind, ZVPartDoc* doc, QWidget* parent = nullptr);

    ZVAttrPickerModel& Model() { return model_; }
    const std::vector<QRadioButton*>& RadioButtons() const { return radios_; }
    ZVSingleColorWell* Well() const { return well_; }
    QLineEdit* NumberField() const { return number_; }
    QWidget* SetFromEntityButton() const { return fromEntity_; }

    void accept() override;

private:
    ZVAttrPickerModel model_;
    std::vector<QRadioButton*> radios_;
    ZVSingleColorWell* well_ = nullptr;
    QLineEdit* number_ = nullptr;
    QWidget* fromEntity_ = nullptr;
};
