#pragma once
// The layout control dialog: the window in which the user makes, copies, renames and deletes the
// drawing layouts of a part and sets each one's description, paper and scale. What every control
// does is ZVLayoutControlModel's; this shows its state and hands it the user's actions. While an
// input script plays, its sheet steps answer the dialog (fields new, copy, layout, name,
// description, paper, width, height, widthmm, heightmm, scale; buttons ok, apply, cancel).
#include "dialog/framework/ZVStickyDialog.h"
#include "dialog/options/ZVLayoutControlModel.h"

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;
class ZVPartDoc;
class g_experiment;

class ZVLayoutControlDlg : public ZVStickyDialog {
public:
    static constexpr unsigned kTemplateId = 30009, kCaption = 270;
    static constexpr int IDOK = 1, IDCANCEL = 2;
    // Control ids (object names).
    static constexpr int kName = 1298, kDescription = 1390, kPaper = 1393, kHeightIn = 1395, kHeightMm = 1396,
                         kWidthIn = 1397, kWidthMm = 1398, kScaleList = 1401, kScale = 1439, kApply = 7,
                         kNew = 1140, kCopy = 1300, kDelete = 1144, kRename = 1604, kAddPaper = 1638,
                         kAddScale = 1639, kShow = 1302;

    // Makes this the dialog of the layouts command (41664): its changes inside the command's
    // transaction; after OK the command shows the layout the dialog was on.
    static void Register();

    // The layouts of `doc`; `transaction` (may be null) is the caller's, kept open by the dialog.
    ZVLayoutControlDlg(ZVPartDoc& doc, g_experiment* transaction, QWidget* parent = nullptr);

    // IDOK or IDCANCEL; after IDOK the model says which layout to show (Current, ShowOnClose).
    int DoModal();
    int exec() override;
    ZVLayoutControlModel& Model() { return model_; }
    void accept() override;
    void done(int result) override;

    // The window shows the model's state again (after a change made to the model directly).
    void ShowFields();

protected:
    bool OnInitDialog() override;

private:
    void Build();
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why);
    void OnSizeEdited(QLineEdit* field, bool height, bool millimetres);

    ZVLayoutControlModel model_;
    bool opened_ = false;
    QComboBox* name_ = nullptr;
    QLineEdit* description_ = nullptr;
    QComboBox* paper_ = nullptr;
    QLineEdit* heightIn_ = nullptr;
    QLineEdit* heightMm_ = nullptr;
    QLineEdit* widthIn_ = nullptr;
    QLineEdit* widthMm_ = nullptr;
    QComboBox* scaleList_ = nullptr;
    QLineEdit* scale_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* addPaper_ = nullptr;
    QPushButton* addScale_ = nullptr;
};
