#pragma once
// The Qt side of a detail settings page: the page's model (ZVDetailPageModel) does everything; the
// page builds its controls when first shown, shows the model's values and enabling, and hands each
// change to the model (which marks itself modified), then shows the values again. Controls are known
// by the model's ids. A number field reads through the calculator when it is left: text the
// calculator refuses is told and the field keeps the focus; an empty field stands for "as each
// entity has it".
#include "dialog/detailing/dimensions/ZVDimSettingsSheetModel.h"
#include "dialog/framework/ZVPropertyPage.h"
#include "entities/object/TriState.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QVBoxLayout;
class ZVHistoryCombo;

class ZVDetailPage : public ZVPropertyPage {
public:
    ZVDetailPage(const QString& caption, ZVDetailPageModel& model, QWidget* parent = nullptr);

    ZVDetailPageModel& Model() const { return model_; }
    QWidget* Control(int id) const;
    // The model's values and enabling into the controls.
    void Refresh();
    // The same after the model loaded its values again (the sheet's Load, Restore, Defaults).
    void Reload();
    // The sheet applies the models; the page itself keeps nothing.
    bool OnApply() override { return true; }
    // Before a modified page is applied: every history list stores its text in its history.
    void SaveHistories();

protected:
    virtual void BuildControls() = 0;
    void OnInitDialog() override;

    // A titled group of labelled rows, stacked in the page (or in `column` when given).
    QFormLayout* Group(const QString& title, QVBoxLayout* column = nullptr);
    QCheckBox* AddCheck(QFormLayout* group, int id, const QString& text, std::function<TriState()> get,
                        std::function<void(TriState)> click);
    QComboBox* AddList(QFormLayout* group, int id, const QString& label, const QStringList& items,
                       std::function<int()> get, std::function<void(int)> set);
    // An editable list: the text is handed over when the field is left (or an entry chosen).
    QComboBox* AddEditList(QFormLayout* group, int id, const QString& label, std::function<QStringList()> items,
                           std::function<std::string()> get, std::function<void(const std::string&)> set);
    // An editable list that remembers what was typed in it under `history` (ZVHistoryCombo): the
    // history is read when the page is built. When the page loads, the model's text (`get`) is put
    // on top of the list unless the list holds it, entry `drop` removed first from a list of
    // `full` entries (ZVHistoryCombo::ShowText); other refreshes only show it. `take` hands the
    // text over when the field is left or an entry is chosen and answers false when it refused
    // the text (the field then keeps the focus).
    ZVHistoryCombo* AddHistoryList(QFormLayout* group, int id, const QString& label, const QString& history,
                                   int full, int drop, std::function<QString()> get,
                                   std::function<bool(ZVHistoryCombo&)> take);
    QLineEdit* AddNumber(QFormLayout* group, int id, const QString& label, std::function<double()> get,
                         std::function<void(double)> set, int digits = 6);
    QLineEdit* AddText(QFormLayout* group, int id, const QString& label, std::function<std::string()> get,
                       std::function<void(const std::string&)> set);
    // Registers a control built by the page itself, with how it shows its value.
    void AddControl(int id, QWidget* control, std::function<void()> show);
    // After a change: the page is marked, every control shows the model again.
    void Changed();
    bool Refreshing() const { return refreshing_; }
    QVBoxLayout* Column() const { return column_; }

private:
    ZVDetailPageModel& model_;
    std::map<int, QWidget*> controls_;
    std::vector<std::function<void()>> shows_;
    std::vector<ZVHistoryCombo*> histories_;
    QVBoxLayout* column_ = nullptr;
    bool refreshing_ = false;
    bool loading_ = false;
};
