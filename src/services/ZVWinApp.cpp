/*
 * Holds the process-wide flags and the About list, and passes requests for services and the
 * database lock on to the host in charge. The host is asked anew on each call and no service
 * pointer is kept here, so a change of host takes effect at once. The flags are plain statics that
 * start with usable values.
 */
#include "services/ZVWinApp.h"

#include "services/ZVHost.h"

#include "base/ZVNumText.h"

#include <algorithm>

namespace {
// The fill is needed because the braces alone give sixteen zeros, which is black.
constexpr std::array<unsigned, 16> WhiteColors() {
    std::array<unsigned, 16> colors{};
    colors.fill(0xFFFFFF);
    return colors;
}

std::vector<std::string>& AboutList() {
    static std::vector<std::string> modules;
    return modules;
}
}  // namespace

int ZVWinApp::s_nVersion[4] = {-1, -1, -1, -1};
int ZVWinApp::s_nDimAssociativity = 0;
bool ZVWinApp::s_bColorNonAssocDims = true;
bool ZVWinApp::s_bUnderlineNonAssocDims = true;
bool ZVWinApp::s_bMaintainDefaults = true;
bool ZVWinApp::s_bRestrictDetailEntities = false;
int ZVWinApp::s_nExportPrecision = 10;
double ZVWinApp::s_dWindowSize = 10.0;
double ZVWinApp::s_dCursorSize = 0.5;
double ZVWinApp::s_dScreenSize = 1.0 / 96.0;
bool ZVWinApp::s_bCustomCursor = false;
bool ZVWinApp::s_bLockControlBars = false;
bool ZVWinApp::s_bInvertPopupSelection = false;
int ZVWinApp::s_nSystemCursorWidth = 32;
bool ZVWinApp::s_bWarnOnDelete = true;
bool ZVWinApp::s_bTimeStampEnabled = true;
std::array<unsigned, 16> ZVWinApp::s_customColors = WhiteColors();
bool ZVWinApp::s_bSelList = true;
bool ZVWinApp::s_bLineExtend = false;
bool ZVWinApp::s_bQuickTrim = false;

// Repeats the initial values from the definitions above; a changed default or a new flag must be
// entered in both places, or a reset program differs from a freshly started one.
void ZVWinApp::Reset() {
    for (int& v : s_nVersion) v = -1;
    s_nDimAssociativity = 0;
    s_bColorNonAssocDims = s_bUnderlineNonAssocDims = true;
    s_bMaintainDefaults = true;
    s_bRestrictDetailEntities = false;
    s_nExportPrecision = 10;
    s_dWindowSize = 10.0;
    s_dCursorSize = 0.5;
    s_dScreenSize = 1.0 / 96.0;
    s_bCustomCursor = s_bLockControlBars = s_bInvertPopupSelection = false;
    s_nSystemCursorWidth = 32;
    s_bWarnOnDelete = s_bTimeStampEnabled = true;
    s_customColors = WhiteColors();
    AboutList().clear();
    s_bSelList = true;
    s_bLineExtend = s_bQuickTrim = false;
}

ZVSettingsStore* ZVWinApp::Settings() {
    return ZVHost::Get().Settings();
}
ZVNamedFolders* ZVWinApp::Folders() {
    return ZVHost::Get().Folders();
}
const ZVLanguageCatalog* ZVWinApp::Catalog() {
    return ZVHost::Get().LanguageTexts();
}
ZVMacroRecorder* ZVWinApp::Recorder() {
    return ZVHost::Get().Recorder();
}

bool ZVWinApp::OpenDriverSegment(std::string& name) {
    return ZVHost::Get().OpenDriverSegment(name);
}

void ZVWinApp::LockDB() {
    ZVHost::Get().LockDB();
}
void ZVWinApp::UnlockDB() {
    ZVHost::Get().UnlockDB();
}
bool ZVWinApp::DBLocked() {
    return ZVHost::Get().DBLocked();
}

namespace {
// "%0*d" without the C library's locale.
std::string Padded(int value, std::size_t width) {
    // Widened to long long before the sign is turned, because the lowest int has no positive
    // counterpart in int.
    std::string digits = zv::FormatInt(value < 0 ? -static_cast<long long>(value) : value);
    // The width counts digits without the sign and is a minimum: at width 2, 7 gives "07", -7
    // gives "-07" and 123 stays whole.
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}
}  // namespace

std::string ZVWinApp::GetFullProductName() {
    return std::string(GetProductName()) + " V" + Padded(GetMajorVersion(), 1) + "." +
           Padded(GetMinorVersion(), 2) + "." + Padded(GetPointVersion(), 2) + " (" +
           Padded(GetBuildNumber(), 4) + ")";
}

void ZVWinApp::SetDimAssociativity(int mode, bool colorNonAssoc, bool underlineNonAssoc) {
    // A mode outside 0 to 2 leaves the old mode in force, yet the two display flags are still
    // taken over.
    if (mode >= 0 && mode <= 2) s_nDimAssociativity = mode;
    s_bColorNonAssocDims = colorNonAssoc;
    s_bUnderlineNonAssocDims = underlineNonAssoc;
}

void ZVWinApp::AddOtherAboutDll(const std::string& module) {
    std::vector<std::string>& list = AboutList();
    if (std::find(list.begin(), list.end(), module) == list.end()) list.push_back(module);
}

void ZVWinApp::RemoveOtherAboutDll(const std::string& module) {
    std::vector<std::string>& list = AboutList();
    // A name that is not in the list changes nothing, and the others keep their order.
    list.erase(std::remove(list.begin(), list.end(), module), list.end());
}

const std::vector<std::string>& ZVWinApp::OtherAboutDlls() {
    // This is the live list, not a copy: a later add, remove or Reset shows through it and can
    // invalidate iterators into it.
    return AboutList();
}
