/*
 * Holds the centre-line choices and turns them into the labels the sheet shows. The value type
 * names are split from a language text once, at construction. The setters ignore a number outside
 * their range, so the previous choice stays in force.
 */
#include "dialog/detailing/dimensions/ZVCLinePageModel.h"

#include "dialog/detailing/common/ZVCalcLeave.h"
#include "services/ZVWinApp.h"

ZVCLinePageModel::ZVCLinePageModel() {
    // Every name is ended by a bar; at most three.
    const std::string text = ZVWinApp::LoadString(kValueTypeNames);
    std::size_t from = 0;
    // For example "a|b|" yields two names; text after the last bar is dropped, and a type left
    // without a name gets an empty label.
    for (std::size_t bar = text.find('|'); bar != std::string::npos && valueTypeNames_.size() < 3;
         bar = text.find('|', from)) {
        valueTypeNames_.push_back(text.substr(from, bar - from));
        from = bar + 1;
    }
}

const std::vector<std::string>& ZVCLinePageModel::StyleNames() {
    static const std::vector<std::string> names{"Horizontal", "Vertical",       "Aligned", "Centre mark",
                                                "Point and arms", "Mark and arms", "Arms",    "Point"};
    return names;
}

void ZVCLinePageModel::SetStyle(int style) {
    if (style >= 0 && style < 8) style_ = style;
}

void ZVCLinePageModel::SetValueType(int type) {
    if (type >= 0 && type < 3) valueType_ = type;
}

bool ZVCLinePageModel::LeaveExtension(bool axial, std::string& text) {
    double& field = axial ? axial_ : radial_;
    double value = field;
    // The field changes only once the calculator takes the text, so a refused entry leaves the old
    // extension.
    if (!ZVCalcLeaveField(text, value, 6)) return false;
    field = value;
    return true;
}

std::string ZVCLinePageModel::StyleLabel() const {
    return style_ < static_cast<int>(StyleNames().size()) ? StyleNames()[style_] : std::string();
}

std::string ZVCLinePageModel::ExtensionLabel() const {
    return valueType_ < static_cast<int>(valueTypeNames_.size()) ? valueTypeNames_[valueType_] : std::string();
}
