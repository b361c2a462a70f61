/*
 * Moves the page's values between its fields and the "Misc" settings, and puts the applied ones
 * into the running program. Load fills the fields, the page changes them, and Apply checks the
 * increment and the template name before its first write. The switches run through one table whose
 * row numbers also index `flags`. Steps that read a switch back come after the loop that writes
 * it.
 */
#include "app/frame/ZVMiscOptions.h"

#include "app/frame/ZVMainFrameCore.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>

namespace {
namespace K = ZVOptionKeys;
constexpr const char* kSection = "Misc";
using M = ZVMiscOptions;
const K::Double keyIncrement{kSection, "SketchIncrement", 0.1, M::kMinIncrement, M::kMaxIncrement};
constexpr const char* kTemplateName = "NewPartTemplate";
constexpr const char* kTemplateDefault = "Default.zvt";

// Empty when the lookup returns anything but 0; Load then treats the templates folder as absent.
std::string TemplatesFolder() {
    std::string folder;
    return ZVWinApp::GetPath("Templates", folder) == 0 ? folder : std::string();
}
}  // namespace

// Row order is shared with `flags`: row 7 holds the kept menu defaults, so a moved row moves its
// value too.
const std::array<ZVMiscOptions::Flag, 8>& ZVMiscOptions::Flags() {
    static const std::array<Flag, 8> flags{{
        {"DisableAlt", 254, false},
        {"DisableCtrl", 255, false},
        {"DisableShift", 256, true},
        {"TranslateChars", 258, true},
        {"ClassicMode", 259, false},
        {"SyncViewLists", 375, false},
        {"InvertPopupSelection", 376, false},
        {"MaintainMenuDefaults", 266, true},
    }};
    return flags;
}

int ZVMiscOptions::ClampPrecision(int digits) {
    return std::clamp(digits, kMinPrecision, kMaxPrecision);
}

int ZVMiscOptions::ReadExportPrecision() {
    return ClampPrecision(ZVWinApp::GetSetting(kSection, "ExportPrecision", 10));
}

void ZVMiscOptions::ResetWarnings() {
    (void)ZVWinApp::RegClearDontWarn();
    ZVWinApp::s_bWarnOnDelete = true;
}

void ZVMiscOptions::Load() {
    exportPrecision = ReadExportPrecision();
    sketchIncrement = K::Read(keyIncrement);
    // Without a templates folder the name is shown as stored, so that OK does not make it absolute.
    const std::string templates = TemplatesFolder();
    newPartTemplate =
        templates.empty()
            ? ZVWinApp::GetSetting(kSection, kTemplateName, std::string(kTemplateDefault))
            : ZVWinApp::GetFilenameSetting(CKey(kSection), kTemplateName, kTemplateDefault, templates);
    for (std::size_t row = 0; row < flags.size(); ++row)
        flags[row] = ZVWinApp::GetSetting(kSection, Flags()[row].key, Flags()[row].def);
}

bool ZVMiscOptions::Apply() {
    // The finite test is needed for NaN, which is neither below the minimum nor above the maximum
    // and would pass both comparisons.
    if (!std::isfinite(sketchIncrement) || sketchIncrement < kMinIncrement ||
        sketchIncrement > kMaxIncrement || newPartTemplate.size() > kMaxTemplateLength)
        return false;
    K::Write(keyIncrement, sketchIncrement);
    // Inside the templates folder the name is stored as the new-part code reads it, without "./",
    // so that the default template stores nothing.
    std::string stored = ZVNamedFolders::RelativeIfInside(TemplatesFolder(), newPartTemplate);
    // "./Default.zvt" becomes "Default.zvt", which equals the default.
    if (stored.rfind("./", 0) == 0) stored.erase(0, 2);
    (void)ZVWinApp::PutSetting(kSection, kTemplateName, stored, std::string(kTemplateDefault), false);
    for (std::size_t row = 0; row < flags.size(); ++row)
        (void)ZVWinApp::PutSetting(kSection, Flags()[row].key, flags[row], Flags()[row].def);
    // The default here must match the table's: a switch left at true stores nothing, so this read
    // relies on its own default.
    ZVWinApp::s_bMaintainDefaults = ZVWinApp::GetSetting(kSection, "MaintainMenuDefaults", true);
    // Unlike the increment, a precision out of range is not refused: 25 becomes 17, in the field
    // as well.
    exportPrecision = ClampPrecision(exportPrecision);
    (void)ZVWinApp::PutSetting(kSection, "ExportPrecision", exportPrecision, 10);
    ZVWinApp::s_nExportPrecision = exportPrecision;
    if (ZVMainFrameCore* frame = ZVMainFrameCore::Get()) frame->UpdateAccelBlock();
    ZVWinApp::s_bInvertPopupSelection = ZVWinApp::GetSetting(kSection, "InvertPopupSelection", false);
    return true;
}
