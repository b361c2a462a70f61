/*
 * Moves values between dialog fields and variables, in the direction SaveAndValidate gives: false
 * shows the variable, true reads the field. The public overloads only choose bounds and convert
 * types; SignedCore, UnsignedCore and DoubleCore do the exchange, and ZVCalcField reads and
 * formats the text. A refused text marks the exchange as failed through Fail. Every function tests
 * Failed first, itself or through its core, so after one bad field the later ones are left alone.
 */
#include "dialog/controls/DDX_Calc_Text.h"

#include "dialog/controls/ZVDataExchange.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// The int overloads hand their variable straight to a core that takes std::int32_t by reference.
static_assert(sizeof(int) == 4, "the integer fields are 32-bit");

// Reads the field, lets `save` judge it, writes back what the field is to show, and stops the
// exchange when `save` says so.
template <typename Save>
void SaveField(ZVDataExchange* pDX, QLineEdit* edit, Save save) {
    // save may rewrite text, so the typed form is kept for comparison. An unchanged text is not
    // set again, because setText would move the cursor to the end and clear the field's undo
    // history.
    std::string text = edit->text().toStdString();
    const std::string typed = text;
    const bool pass = save(text);
    // Done before the result is looked at, so the field also gets its new text when the save is
    // refused.
    if (text != typed) edit->setText(QString::fromStdString(text));
    if (!pass) pDX->Fail();
}

void SignedCore(ZVDataExchange* pDX, QLineEdit* edit, std::int32_t& value, std::int32_t min,
                std::int32_t max) {
    if (pDX->Failed()) return;
    pDX->PrepareEditCtrl(edit);
    if (!pDX->SaveAndValidate()) {
        edit->setText(QString::fromStdString(ZVCalcField::ShowSigned(value)));
        return;
    }
    SaveField(pDX, edit, [&](std::string& text) { return ZVCalcField::SaveSigned(text, value, min, max); });
}

void UnsignedCore(ZVDataExchange* pDX, QLineEdit* edit, std::uint32_t& value, std::uint32_t min,
                  std::uint32_t max) {
    if (pDX->Failed()) return;
    pDX->PrepareEditCtrl(edit);
    if (!pDX->SaveAndValidate()) {
        edit->setText(QString::fromStdString(ZVCalcField::ShowUnsigned(value)));
        return;
    }
    SaveField(pDX, edit, [&](std::string& text) { return ZVCalcField::SaveUnsigned(text, value, min, max); });
}

// setText drops the selection, so a field with the focus is selected again and the next key typed
// replaces the number.
void ShowReal(QLineEdit* edit, const std::string& text) {
    edit->setText(QString::fromStdString(text));
    if (edit->hasFocus()) edit->selectAll();
}

void DoubleCore(ZVDataExchange* pDX, QLineEdit* edit, double& value, ZVS::CalcTextRange lowKind, double low,
                ZVS::CalcTextRange highKind, double high, int digits) {
    if (pDX->Failed()) return;
    pDX->PrepareEditCtrl(edit);
    if (!pDX->SaveAndValidate()) {
        ShowReal(edit, ZVCalcField::ShowDouble(value, digits));
        return;
    }
    SaveField(pDX, edit, [&](std::string& text) {
        return ZVCalcField::SaveDouble(text, value, lowKind, low, highKind, high, digits);
    });
}

// Bounds of a 64-bit variable, narrowed to the 32-bit core (beyond its range: no bound).
std::int32_t Narrow(long bound) {
    // Where long has 64 bits, a bound of 5000000000 comes out as kNoMaximum instead of wrapping
    // round to some unrelated 32-bit number.
    return static_cast<std::int32_t>(
        std::clamp<long>(bound, ZVCalcField::kNoMinimum, ZVCalcField::kNoMaximum));
}
std::uint32_t Narrow(unsigned long bound) {
    // Only the upper end needs a limit, as an unsigned bound cannot lie below zero.
    return static_cast<std::uint32_t>(std::min<unsigned long>(bound, ZVCalcField::kNoUnsignedMaximum));
}

// Runs the exchange on a 32-bit copy and writes back only if that copy changed. A variable holding
// 4294967301 has the copy 5; if the exchange leaves the copy at 5, the variable keeps all its 64
// bits.
void LongCore(ZVDataExchange* pDX, QLineEdit* edit, long& value, std::int32_t min, std::int32_t max) {
    auto v = static_cast<std::int32_t>(value);
    const std::int32_t before = v;
    SignedCore(pDX, edit, v, min, max);
    if (v != before) value = v;
}

void UnsignedLongCore(ZVDataExchange* pDX, QLineEdit* edit, unsigned long& value, std::uint32_t min,
                      std::uint32_t max) {
    auto v = static_cast<std::uint32_t>(value);
    const std::uint32_t before = v;
    UnsignedCore(pDX, edit, v, min, max);
    // As in LongCore, an unchanged copy must not overwrite the upper bits of the variable.
    if (v != before) value = v;
}

}  // namespace

// The bounds 0 to 255 match the type, so the mask takes nothing away from a value within them.
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, unsigned char& value) {
    std::uint32_t v = value;
    UnsignedCore(pDX, edit, v, 0, 255);
    value = static_cast<unsigned char>(v & 0xFF);
}

// Exchanged as 32 bits with the limits of a 16-bit short, so a value in range survives the cast
// back.
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, short& value) {
    std::int32_t v = value;
    SignedCore(pDX, edit, v, -32768, 32767);
    value = static_cast<short>(v);
}

void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, int& value) {
    SignedCore(pDX, edit, value, ZVCalcField::kNoMinimum, ZVCalcField::kNoMaximum);
}

// One bound only, and isMinimum says which end it is: true with 1 allows 1 and up, false with 10
// allows 10 and down. The other end gets the constant for no limit.
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, int& value, bool isMinimum, int bound) {
    SignedCore(pDX, edit, value, isMinimum ? bound : ZVCalcField::kNoMinimum,
               isMinimum ? ZVCalcField::kNoMaximum : bound);
}

void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, int& value, int min, int max) {
    SignedCore(pDX, edit, value, min, max);
}

void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, long& value) {
    LongCore(pDX, edit, value, ZVCalcField::kNoMinimum, ZVCalcField::kNoMaximum);
}

// Only the caller's bound goes through Narrow; the open end already is a 32-bit constant.
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, long& value, bool isMinimum, long bound) {
    LongCore(pDX, edit, value, isMinimum ? Narrow(bound) : ZVCalcField::kNoMinimum,
             isMinimum ? ZVCalcField::kNoMaximum : Narrow(bound));
}

void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, long& value, long min, long max) {
    LongCore(pDX, edit, value, Narrow(min), Narrow(max));
}

void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, unsigned int& value) {
    UnsignedCore(pDX, edit, value, ZVCalcField::kNoUnsignedMinimum, ZVCalcField::kNoUnsignedMaximum);
}

// Works like the one-sided int overload, but the open lower end is the unsigned minimum.
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, unsigned int& value, bool isMinimum,
                   unsigned int bound) {
    UnsignedCore(pDX, edit, value, isMinimum ? bound : ZVCalcField::kNoUnsignedMinimum,
                 isMinimum ? ZVCalcField::kNoUnsignedMaximum : bound);
}

void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, unsigned int& value, unsigned int min,
                   unsigned int max) {
    UnsignedCore(pDX, edit, value, min, max);
}

void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, unsigned long& value) {
    UnsignedLongCore(pDX, edit, value, ZVCalcField::kNoUnsignedMinimum, ZVCalcField::kNoUnsignedMaximum);
}

void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, unsigned long& value, bool isMinimum,
                   unsigned long bound) {
    UnsignedLongCore(pDX, edit, value, isMinimum ? Narrow(bound) : ZVCalcField::kNoUnsignedMinimum,
                     isMinimum ? ZVCalcField::kNoUnsignedMaximum : Narrow(bound));
}

void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, unsigned long& value, unsigned long min,
                   unsigned long max) {
    UnsignedLongCore(pDX, edit, value, Narrow(min), Narrow(max));
}

// Goes through a double, since the real number core knows no float, and stores the result only
// after checking that a float can hold it.
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, float& value, int digits) {
    if (pDX->Failed()) return;
    double d = value;
    DoubleCore(pDX, edit, d, ZVS::NoBound, 0, ZVS::NoBound, 0, digits);
    // Leaves when the variable was only shown or when the number is unchanged, so the float is not
    // rewritten needlessly.
    if (!pDX->SaveAndValidate() || d == static_cast<double>(value)) return;
    // FLT_MAX is about 3.4e38, so 1e39 is caught here, before the cast. The variable keeps its old
    // value, and the field is set back to show it.
    if (std::fabs(d) > FLT_MAX) {
        // As a float it would become infinite: refused like a text that cannot be read.
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, ZVCalcField::kBadExpression);
        edit->setText(QString::fromStdString(ZVCalcField::ShowDouble(value, digits)));
        pDX->Fail();
        return;
    }
    value = static_cast<float>(d);
}

void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, double& value, int digits) {
    DoubleCore(pDX, edit, value, ZVS::NoBound, 0, ZVS::NoBound, 0, digits);
}

// Sorts the single bound by its kind: Greater and AtLeast go to the low end, Less and AtMost to
// the high end. Any other kind leaves both ends open, and bound is then ignored.
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, double& value, ZVS::CalcTextRange kind, double bound,
                   int digits) {
    if (kind == ZVS::Greater || kind == ZVS::AtLeast) {
        DoubleCore(pDX, edit, value, kind, bound, ZVS::NoBound, 0, digits);
    } else if (kind == ZVS::Less || kind == ZVS::AtMost) {
        DoubleCore(pDX, edit, value, ZVS::NoBound, 0, kind, bound, digits);
    } else {
        DoubleCore(pDX, edit, value, ZVS::NoBound, 0, ZVS::NoBound, 0, digits);
    }
}

// Both ends belong to the range: with 0 and 10, the values 0 and 10 themselves are accepted.
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, double& value, double min, double max, int digits) {
    DoubleCore(pDX, edit, value, ZVS::AtLeast, min, ZVS::AtMost, max, digits);
}

// Lets the caller choose the kind of each end, such as Greater 0 together with AtMost 1 for a
// range that leaves out 0.
void DDX_Calc_Text(ZVDataExchange* pDX, QLineEdit* edit, double& value, ZVS::CalcTextRange lowKind,
                   double low, ZVS::CalcTextRange highKind, double high, int digits) {
    DoubleCore(pDX, edit, value, lowKind, low, highKind, high, digits);
}

// Follows the same course as DoubleCore, but with its own pair of show and save functions and
// without bounds.
void DDX_Calc_Text_Undefined(ZVDataExchange* pDX, QLineEdit* edit, double& value, int digits) {
    if (pDX->Failed()) return;
    pDX->PrepareEditCtrl(edit);
    if (!pDX->SaveAndValidate()) {
        ShowReal(edit, ZVCalcField::ShowUndefined(value, digits));
        return;
    }
    SaveField(pDX, edit, [&](std::string& text) { return ZVCalcField::SaveUndefined(text, value, digits); });
}

// Judges the variable, not the field's text, and gets it by value. It therefore has to come after
// the DDX call that fills that variable.
void DDV_MinDouble(ZVDataExchange* pDX, double value, double min, int digits) {
    if (pDX->Failed()) return;
    if (!ZVCalcField::CheckMinDouble(value, min, digits)) pDX->Fail();
}

void DDV_MaxDouble(ZVDataExchange* pDX, double value, double max, int digits) {
    if (pDX->Failed()) return;
    if (!ZVCalcField::CheckMaxDouble(value, max, digits)) pDX->Fail();
}

void DDX_Check(ZVDataExchange* pDX, QCheckBox* box, bool& value) {
    if (pDX->Failed()) return;
    pDX->PrepareCtrl(box);
    if (pDX->SaveAndValidate()) {
        // Everything but unchecked counts as true, so a partially checked box also gives true.
        value = box->checkState() != Qt::Unchecked;
    } else {
        box->setCheckState(value ? Qt::Checked : Qt::Unchecked);
    }
}

// The numbers are 0 for unchecked, 1 for checked and 2 for partially checked, the same in both
// directions.
void DDX_Tristate_Check(ZVDataExchange* pDX, QCheckBox* box, int& value) {
    if (pDX->Failed()) return;
    pDX->PrepareCtrl(box);
    if (pDX->SaveAndValidate()) {
        switch (box->checkState()) {
            case Qt::Unchecked:
                value = 0;
                break;
            case Qt::Checked:
                value = 1;
                break;
            case Qt::PartiallyChecked:
                value = 2;
                break;
        }
        return;
    }
    // Corrects the caller's variable too, not just the display: a 7 or a -1 is 2 afterwards.
    if (value < 0 || value > 2) value = 2;
    // Set for 0 and 1 as well, so that the user can click through to the third state.
    box->setTristate(true);
    box->setCheckState(value == 0 ? Qt::Unchecked : value == 1 ? Qt::Checked : Qt::PartiallyChecked);
}
