#pragma once
// The label format page: the text formats of a section view's two notes ("SECTION" and "A-A") and
// of its cutting-plane line, and the line's drafting standard, in two groups (first note; second
// note and line) under the standard list. The page works through its model, which its sheet owns;
// without a section view the first group is disabled. The placing sheet of the section commands and
// the edit sheets of a placed view and a placed line hold it.
#include "dialog/detailing/sections/ZVSectionViewLabelFormatPageModel.h"
#include "dialog/framework/ZVPropertyPage.h"

#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QVBoxLayout;
class ZVFontCombo;

class ZVSectionViewLabelFormatPage : public ZVPropertyPage {
public:
    explicit ZVSectionViewLabelFormatPage(ZVSectionViewLabelFormatPageModel& m);

    // Only a changed page touches the notes and the line: the line's own sheet opens the second
    // group on the line's format, which need not be the second note's.
    bool OnApply() override;
    // The controls again from the model.
    void Show();

    // An input script's format field: font1, height1, aspect1, slant1 the first group, font2 ..
    // slant2 the second, standard the list. `handled` false when the name is none of them; else
    // the answer says whether the value was taken (`why` says why not).
    static bool ScriptField(ZVSectionViewLabelFormatPageModel& m, const std::string& name, const std::string& value,
                            std::string& why, bool& handled);

private:
    struct Group {
        ZVFontCombo* font = nullptr;
        QLineEdit *height = nullptr, *aspect = nullptr, *slant = nullptr;
        QCheckBox *filled = nullptr, *strike = nullptr, *underline = nullptr;
    };

    void Build(QVBoxLayout* layout, bool second, const QString& sample);

    ZVSectionViewLabelFormatPageModel& m_;
    QComboBox* standard_ = nullptr;
    QGroupBox* groups_[2] = {};
    Group w_[2];
};
