/*
 * Builds the option controls for extracting hidden lines and moves their values to and from a
 * ZVExtractHLOptions object. BuildControls must run first, because ToControls and FromControls use
 * the widgets it stores. The curve resolution passes through DDX_Calc_Text with its limits in both
 * directions, but it is read back only for method 1.
 */
#include "dialog/options/CPHLOptionsPage.h"

#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {
using O = ZVExtractHLOptions;
}  // namespace

CPHLOptionsPage::CPHLOptionsPage()
    : ZVModelPage(QStringLiteral("Options"), std::make_unique<ZVExtractHLOptions>()) {}

void CPHLOptionsPage::BuildControls() {
    auto* form = new QFormLayout(this);
    // Makes a check box, registers it under its option id and adds it as the next form row, so the
    // order of the calls is the order on the page.
    const auto check = [&](int id, const char* text) {
        auto* box = new QCheckBox(QString::fromLatin1(text), this);
        box->setObjectName(QString::number(id));
        AddControl(id, box);
        form->addRow(box);
        return box;
    };
    tangent_ = check(O::kTangent, "Tangent edges");
    flatten_ = check(O::kFlatten, "Flatten the results");
    auto* group = new QButtonGroup(this);
    const char* texts[] = {"Exact hidden lines", "Hidden lines on the triangulation"};
    for (int i = 0; i < 2; ++i) {
        methods_[i] = new QRadioButton(QString::fromLatin1(texts[i]), this);
        group->addButton(methods_[i], i);
        form->addRow(methods_[i]);
        // Both radio buttons stand for the one id kMethod. Only the first is registered under it;
        // the second takes the id with ".1" added as its name and reports its clicks to
        // OnControlCommand through its own connection.
        if (i == 0) {
            methods_[i]->setObjectName(QString::number(O::kMethod));
            AddControl(O::kMethod, methods_[i]);
        } else {
            methods_[i]->setObjectName(QStringLiteral("%1.1").arg(O::kMethod));
            connect(methods_[i], &QAbstractButton::clicked, this, [this] { OnControlCommand(); });
        }
    }
    curveResLabel_ = new QLabel(QStringLiteral("Curve resolution"), this);
    curveResLabel_->setObjectName(QString::number(O::kCurveResLabel));
    AddControl(O::kCurveResLabel, curveResLabel_);
    curveRes_ = new QLineEdit(this);
    curveRes_->setObjectName(QString::number(O::kCurveRes));
    AddControl(O::kCurveRes, curveRes_);
    form->addRow(curveResLabel_, curveRes_);
    obscured_ = check(O::kObscured, "Calculate obscured lines");
}

void CPHLOptionsPage::ToControls() {
    const ZVExtractHLOptions& o = Options();
    tangent_->setChecked(o.tangent);
    flatten_->setChecked(o.flatten);
    obscured_->setChecked(o.obscured);
    // Any other value would index past the two buttons, so it leaves them as they are.
    if (o.method == 0 || o.method == 1) methods_[o.method]->setChecked(true);
    ZVDataExchange dx(this, false);
    // A copy, because the options are const here and the exchange call takes a variable it could
    // write to.
    int curveRes = o.curveRes;
    DDX_Calc_Text(&dx, curveRes_, curveRes, O::kMinCurveRes, O::kMaxCurveRes);
}

// False means the resolution was refused. With method 0 the page is accepted whatever that field
// contains, and the stored resolution stays as it was.
bool CPHLOptionsPage::FromControls() {
    ZVExtractHLOptions& o = Options();
    o.tangent = tangent_->isChecked();
    o.flatten = flatten_->isChecked();
    o.obscured = obscured_->isChecked();
    // The button's index is the method's value. It has to be stored before the test below, which
    // decides by it whether the resolution is read.
    for (int i = 0; i < 2; ++i)
        if (methods_[i]->isChecked()) o.method = i;
    // The resolution is read (and refused out of range) only while the older method uses it.
    if (o.method != 1) return true;
    ZVDataExchange dx(this, true);
    DDX_Calc_Text(&dx, curveRes_, o.curveRes, O::kMinCurveRes, O::kMaxCurveRes);
    return !dx.Failed();
}
