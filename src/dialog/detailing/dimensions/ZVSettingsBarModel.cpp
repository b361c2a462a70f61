/*
 * Carries five text settings between a part and the fields of a bar, and records each applied
 * value as a macro line. Show and Apply find a field's setting id and keyword in one table. Show
 * also remembers the value it last returned for each field and gives text only when the part's
 * value differs from it, until ResetShown forgets them all.
 */
#include "dialog/detailing/dimensions/ZVSettingsBarModel.h"

#include "core/ZVMath.h"
#include "entities/document/ZVPartDoc.h"
#include "dialog/detailing/common/ZVCalcLeave.h"
#include "services/ZVMacroText.h"
#include "services/ZVWinApp.h"

#include <cstdio>
#include <limits>

namespace ZVSettingsBarModel {
namespace {

struct FieldInfo {
    Field field;
    int id;
    const char* keyword;
};
// A row's position is also the field's slot in g_shown, so a sixth row needs a sixth element
// there.
constexpr FieldInfo kInfo[] = {{kNoteHeight, 106, "SET NOTEHT"},
                               {kNoteAspect, 142, "SET TEXTASP"},
                               {kNoteAngle, 102, "SET NOTEANG"},
                               {kDimHeight, 41, "SET DIMHT"},
                               {kDimAspect, 33, "SET DIMASP"}};

const FieldInfo* Find(Field field) {
    for (const FieldInfo& info : kInfo)
        if (info.field == field) return &info;
    return nullptr;
}

// What each field showed last, by its slot; NaN before it showed anything, so that its first value
// is shown whatever it is.
constexpr double kNothing = std::numeric_limits<double>::quiet_NaN();
double g_shown[5] = {kNothing, kNothing, kNothing, kNothing, kNothing};

}  // namespace

std::optional<std::string> Show(const ZVPartDoc* doc, Field field) {
    const FieldInfo* info = Find(field);
    if (doc == nullptr || info == nullptr) return std::nullopt;
    double value = 0;
    if (doc->Get(info->id, value, true) != 0) return std::nullopt;
    // The part holds the angle in radians, while the comparison and the text use degrees: a stored
    // pi/2 shows as 90.
    if (field == kNoteAngle) value = ZVMath::Normalize(value) * ZVMath::RadToDeg;
    double& shown = g_shown[info - kInfo];
    if (value == shown) return std::nullopt;
    shown = value;
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return std::string(text);
}

bool Apply(ZVPartDoc* doc, Field field, std::string& text) {
    const FieldInfo* info = Find(field);
    if (doc == nullptr || info == nullptr) return false;
    double value = 0;
    if (!ZVCalcLeaveField(text, value, 4)) return false;
    // Only the angle is converted. A typed 90 is stored as about 1.5708, while the macro line
    // still says 90.
    const double stored = field == kNoteAngle ? ZVMath::Normalize(value * ZVMath::DegToRad) : value;
    (void)doc->Set(info->id, stored, true);
    if (ZVWinApp::IsRecording()) ZVWinApp::MacroWrite(std::string(info->keyword) + ", " + FormatMacroNumber(value, 0) + "\n");
    return true;
}

void ResetShown() {
    for (double& v : g_shown) v = kNothing;
}

}  // namespace ZVSettingsBarModel
