#pragma once
// The detail text settings bar: five fields for the active part's note height, aspect and angle
// and dimension height and aspect (ZVSettingsBarModel). At idle the fields show the part's values;
// leaving a field, Enter in it, or the Accept button while it has the focus applies it. A text the
// calculator refuses keeps the focus in the field. The bar starts hidden: its fields are made when
// it first shows (or a field is looked up), so that a window that never shows it never makes them.
#include "dialog/detailing/dimensions/ZVSettingsBarModel.h"
#include "ui/bars/ZVDialogBar.h"

#include <array>
#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class ZVPartDoc;

class ZVSettingsBar : public ZVDialogBar {
public:
    // `activeDoc` gives the part the fields work on (null: none, the fields disabled).
    ZVSettingsBar(const QString& title, std::function<ZVPartDoc*()> activeDoc, QWidget* parent = nullptr);

    // Looking a field up makes the fields if the bar has not shown yet.
    QLineEdit* Field(ZVSettingsBarModel::Field field);
    // Makes the fields if they are not made yet.
    void MakeFields();
    // Whether the fields were made.
    bool HasFields() const { return body_ != nullptr; }
    // At idle: enabling and the values the fields show (nothing while the fields are not made).
    void UpdateFields();
    // Accept while a field has the focus: applies that field; false when none has it.
    bool AcceptFocused();

    void setVisible(bool visible) override;

protected:
    void LayoutControls(bool horizontal) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kCount = 5;
    bool Apply(int index);

    std::function<ZVPartDoc*()> activeDoc_;
    QWidget* body_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::array<QLabel*, kCount> labels_{};
    std::array<QLineEdit*, kCount> edits_{};
    bool applying_ = false;
};
