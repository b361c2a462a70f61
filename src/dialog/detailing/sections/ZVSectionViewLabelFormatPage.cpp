/*
 * Lays out the label format page and carries each edit straight into the model, which decides
 * whether a number is acceptable. The widgets hold no state of their own: Show refills them from
 * the model, so a refused entry disappears and an accepted one appears as the model reports it.
 * The notes and the line get their text formats only when OnApply passes the call on to the model.
 * ScriptField takes the same edits by name and works on a model alone, with no page needed.
 */
#include "dialog/detailing/sections/ZVSectionViewLabelFormatPage.h"

#include "base/ZVNumText.h"
#include "dialog/controls/ZVAttrPickers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>

namespace {

// Twelve significant digits hide the round-off a slant picks up on its way through radians, and
// 'g' drops trailing zeros, so 2.50 shows as 2.5.
QString Num(double v) {
    return QString::number(v, 'g', 12);
}

// A number field of an input script, handed to a setter that may refuse it.
template <class Set>
bool Number(const std::string& name, const std::string& value, Set set, std::string& why) {
    // The setter runs only on text that parsed; its own refusal, such as a height of 0, ends in
    // the same message.
    const std::optional<double> v = zv::ParseDouble(value);
    if (!v || !set(*v)) {
        why = name + " does not take \"" + value + "\"";
        return false;
    }
    return true;
}

}  // namespace

ZVSectionViewLabelFormatPage::ZVSectionViewLabelFormatPage(ZVSectionViewLabelFormatPageModel& m)
    : ZVPropertyPage(QStringLiteral("Label Format")), m_(m) {
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    standard_ = new QComboBox(this);
    // The order matters: the list index is the standard number given to the model, from 0 for ANSI
    // to 4 for JIS.
    for (const char* s : {"ANSI", "KS", "ISO", "DIN", "JIS"}) standard_->addItem(QString::fromLatin1(s));
    row->addWidget(new QLabel(QStringLiteral("Standard"), this));
    row->addStretch(1);
    row->addWidget(standard_);
    layout->addLayout(row);
    // The activated signal comes only from a user's choice, so Show can set the index without
    // marking the page modified.
    connect(standard_, &QComboBox::activated, this, [this](int index) {
        m_.SetStandard(index);
        SetModified();
    });
    Build(layout, false, QStringLiteral("SECTION"));
    Build(layout, true, QStringLiteral("A-A"));
    layout->addStretch(1);
    // The box exists only after Build, and Show fills the widgets of both groups, so these two
    // calls must stay last.
    groups_[0]->setEnabled(m_.FirstGroupEnabled());
    Show();
}

// Returns true in every case because numbers are checked on entry, leaving nothing to refuse here.
// The test reads the model's flag, so changes made through ScriptField are applied too.
bool ZVSectionViewLabelFormatPage::OnApply() {
    if (m_.Modified()) m_.OnApply();
    return true;
}

void ZVSectionViewLabelFormatPage::Show() {
    standard_->setCurrentIndex(m_.Standard());
    for (int g = 0; g < 2; ++g) {
        const ZVSectionViewLabelFormatPageModel::Format& f = g ? m_.Second() : m_.First();
        Group& w = w_[g];
        // Filling the controls from code does not feed back into the model: setText emits no
        // editingFinished and setChecked no clicked.
        w.font->Init(QString::fromStdString(f.font));
        w.height->setText(Num(f.height));
        w.aspect->setText(Num(f.aspect));
        w.slant->setText(Num(ZVSectionViewLabelFormatPageModel::SlantDegrees(f)));
        w.filled->setChecked(f.filled);
        w.strike->setChecked(f.strike);
        w.underline->setChecked(f.underline);
    }
}

void ZVSectionViewLabelFormatPage::Build(QVBoxLayout* layout, bool second, const QString& sample) {
    auto* box = new QGroupBox(second ? QStringLiteral("Second label and line (%1)").arg(sample)
                                     : QStringLiteral("First label (%1)").arg(sample),
                              this);
    groups_[second ? 1 : 0] = box;
    auto* form = new QFormLayout(box);
    // Refers to an element of the member array, so the font handler below may keep the reference
    // after Build has returned.
    Group& w = w_[second ? 1 : 0];
    w.font = new ZVFontCombo(true, box);
    form->addRow(QStringLiteral("Font"), w.font);
    connect(w.font, &QComboBox::activated, this, [this, second, &w](int) {
        m_.SetFont(second, w.font->currentText().toStdString());
        SetModified();
    });
    // One builder serves the three number fields; the setter comes in as a member pointer and is
    // copied into the handler, which outlives this call.
    const auto number = [&](QLineEdit*& edit, const char* label,
                            bool (ZVSectionViewLabelFormatPageModel::*set)(bool, double)) {
        edit = new QLineEdit(box);
        form->addRow(QString::fromLatin1(label), edit);
        QLineEdit* e = edit;
        connect(e, &QLineEdit::editingFinished, this, [this, e, second, set] {
            const std::optional<double> v = zv::ParseDouble(e->text().toStdString());
            if (!v || !(m_.*set)(second, *v)) QApplication::beep();
            else SetModified();
            // Runs after success and failure alike: a height of -2 beeps and the old height
            // returns, while a slant of 370 is taken and reads 10.
            Show();
        });
    };
    number(w.height, "Height", &ZVSectionViewLabelFormatPageModel::SetHeight);
    number(w.aspect, "Aspect", &ZVSectionViewLabelFormatPageModel::SetAspect);
    number(w.slant, "Slant", &ZVSectionViewLabelFormatPageModel::SetSlantDegrees);
    const auto check = [&](QCheckBox*& c, const char* label,
                           void (ZVSectionViewLabelFormatPageModel::*set)(bool, bool)) {
        c = new QCheckBox(QString::fromLatin1(label), box);
        form->addRow(c);
        connect(c, &QCheckBox::clicked, this, [this, second, set](bool on) {
            (m_.*set)(second, on);
            SetModified();
        });
    };
    check(w.filled, "Filled", &ZVSectionViewLabelFormatPageModel::SetFilled);
    check(w.strike, "Strike-through", &ZVSectionViewLabelFormatPageModel::SetStrike);
    check(w.underline, "Underline", &ZVSectionViewLabelFormatPageModel::SetUnderline);
    layout->addWidget(box);
}

bool ZVSectionViewLabelFormatPage::ScriptField(ZVSectionViewLabelFormatPageModel& m, const std::string& name,
                                               const std::string& value, std::string& why, bool& handled) {
    // Set first so that every early return below counts as handled, whether the value was taken or
    // refused; only the fall-through at the end clears it.
    handled = true;
    // The lengths cover font1 (5), slant1 (6), and height1 and aspect1 (7). A name such as title
    // also has five letters but ends in no group digit, so it falls through.
    if (name.size() == 5 || name.size() == 7 || name.size() == 6) {
        const char last = name.back();
        if (last == '1' || last == '2') {
            const bool second = last == '2';
            const std::string field = name.substr(0, name.size() - 1);
            if (!second && !m.FirstGroupEnabled()) {
                why = "the first label's format is not in use without a section view";
                return false;
            }
            if (field == "font") {
                m.SetFont(second, value);
                return true;
            }
            if (field == "height")
                return Number(name, value, [&](double v) { return m.SetHeight(second, v); }, why);
            if (field == "aspect")
                return Number(name, value, [&](double v) { return m.SetAspect(second, v); }, why);
            if (field == "slant")
                return Number(name, value, [&](double v) { return m.SetSlantDegrees(second, v); }, why);
        }
    }
    if (name == "standard") {
        const std::optional<long long> n = zv::ParseInt(value);
        if (!n || !m.SetStandard(static_cast<int>(*n))) {
            why = "standard takes a number from 0 to 4, not \"" + value + "\"";
            return false;
        }
        return true;
    }
    // Leaves the name to the caller, which can try its own fields; `why` is untouched.
    handled = false;
    return false;
}
