// ZVLayoutControlRules: the pick lists, matches, scale fit and name checks of the layout dialog.
#include "dialog/options/ZVLayoutControlRules.h"

#include "core/ZVMath.h"
#include "entities/drawing/ZVLayout.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace ZVLayoutControlRules {

namespace {

constexpr int kStandardPapers = 10;
// The order is tied to the built-in names, which are handed out one per value, and the first must
// stay 1: the dialog takes entry 1 as full size.
constexpr double kScales[] = {1, 0.5, 0.25, 0.2, 0.1, 2, 4, 5, 10};
constexpr double kPaperTolerance = 1e-8;
// Allows for little more than rounding in the last bit; doubles near 5 or 10 lie further apart
// than this, so those scales match only exactly.
constexpr double kScaleTolerance = 4.440892098500626e-16;  // 2^-51
constexpr const char* kPaperSection = "Layout\\Paper Size";
constexpr const char* kScaleSection = "Layout\\Scales";

bool Positive(double v) {
    return std::isfinite(v) && v > 0.0;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The user's names, as many as stated and present, each once, none empty.
template <typename Take>
void UserEntries(int number, std::string names, const std::set<std::string>& taken, Take take) {
    // Starting from the built-in names keeps a user entry from appearing under a name the list
    // already has.
    std::set<std::string> seen = taken;
    // Skipped names use up the count as well: with a number of 2 and the names A, a, B, the second
    // is a duplicate and B is not reached.
    for (int k = 0; k < number && !names.empty(); ++k) {
        const std::string name = NextToken(names);
        if (name.empty() || !seen.insert(Lower(name)).second) continue;
        take(name);
    }
}

}  // namespace

// Cuts the first name and its separator off the text, so repeated calls walk through the list. The
// last name leaves the text empty, and an empty text gives empty names from then on.
std::string NextToken(std::string& text) {
    const std::size_t at = text.find(kNameSeparator);
    std::string name;
    if (at == std::string::npos) {
        name.swap(text);
    } else {
        name = text.substr(0, at);
        text.erase(0, at + 1);
    }
    return name;
}

std::vector<PaperSize> BuildPaperList(const std::string& builtinNames, const StoredPapers& stored) {
    std::string names = builtinNames;
    std::vector<PaperSize> list;
    // Entry 0 is the free entry with no size; callers treat index 0 as editable.
    list.push_back({NextToken(names), 0.0, 0.0});
    std::set<std::string> taken;
    // Every code gets an entry even if its name is missing, so list index and paper code agree
    // from 1 to 10.
    for (int code = 1; code <= kStandardPapers; ++code) {
        PaperSize p{NextToken(names), 0.0, 0.0};
        ZVLayout::GetInchPaperSize(code, p.width, p.height);
        taken.insert(Lower(p.name));
        list.push_back(p);
    }
    UserEntries(stored.number, stored.names, taken, [&](const std::string& name) {
        const auto [w, h] = stored.Size(name);
        // A name whose size is absent reads as 0 by 0 and is dropped here, as are negative and
        // non-finite sizes.
        if (Positive(w) && Positive(h)) list.push_back({name, w, h});
    });
    return list;
}

// Built like the paper list: the free entry, the nine standard scales in order, then the user's
// own. Entry 0 has the value 1.0, so searches by value have to start at 1.
std::vector<ScaleEntry> BuildScaleList(const std::string& builtinNames, const StoredScales& stored) {
    std::string names = builtinNames;
    std::vector<ScaleEntry> list;
    list.push_back({NextToken(names), 1.0});
    std::set<std::string> taken;
    for (double v : kScales) {
        list.push_back({NextToken(names), v});
        taken.insert(Lower(list.back().name));
    }
    UserEntries(stored.number, stored.names, taken, [&](const std::string& name) {
        const double v = stored.Value(name);
        if (Positive(v)) list.push_back({name, v});
    });
    return list;
}

namespace {

// Supplies the sizes from the settings, one section per paper name. BuildPaperList sees only the
// base type, so it can be fed from another source.
struct SettingsPapers : StoredPapers {
    std::pair<double, double> Size(const std::string& name) const override {
        const CKeyData key = ZVWinApp::GetSettingSectionKey(std::string(kPaperSection) + "\\" + name, false);
        return {ZVWinApp::GetSetting(key, "Width", 0.0), ZVWinApp::GetSetting(key, "Height", 0.0)};
    }
};
struct SettingsScales : StoredScales {
    double Value(const std::string& name) const override {
        const CKeyData key = ZVWinApp::GetSettingSectionKey(std::string(kScaleSection) + "\\" + name, false);
        return ZVWinApp::GetSetting(key, "Value", 0.0);
    }
};

}  // namespace

std::vector<PaperSize> LoadPaperSizes() {
    SettingsPapers stored;
    const CKeyData key = ZVWinApp::GetSettingSectionKey(kPaperSection, false);
    // With no setting the count is 0 and the names are empty, which leaves just the built-in
    // entries.
    stored.number = ZVWinApp::GetSetting(key, "Number", 0);
    stored.names = ZVWinApp::GetSetting(key, "Names", "");
    return BuildPaperList(ZVWinApp::LoadString(834), stored);
}

std::vector<ScaleEntry> LoadScales() {
    SettingsScales stored;
    const CKeyData key = ZVWinApp::GetSettingSectionKey(kScaleSection, false);
    stored.number = ZVWinApp::GetSetting(key, "Number", 0);
    stored.names = ZVWinApp::GetSetting(key, "Names", "");
    return BuildScaleList(ZVWinApp::LoadString(839), stored);
}

namespace {

// "Number" one up (a damaged negative count starts again from 0) and the name appended to "Names".
void AppendName(const char* section, const std::string& name) {
    const CKeyData key = ZVWinApp::GetSettingSectionKey(section, true);
    const int number = std::max(ZVWinApp::GetSetting(key, "Number", 0), 0);
    // The count must rise along with the names, because UserEntries stops at whichever runs out
    // first.
    ZVWinApp::PutSetting(key, "Number", number + 1, 0);
    std::string names = ZVWinApp::GetSetting(key, "Names", "");
    if (!names.empty()) names += kNameSeparator;
    names += name;
    ZVWinApp::PutSetting(key, "Names", names, std::string());
}

}  // namespace

void StorePaperSize(const std::string& name, double width, double height) {
    // The name is both an item in the joined list and part of a section path, which is why
    // CheckLayoutName refuses the separator and the backslash.
    AppendName(kPaperSection, name);
    const CKeyData key = ZVWinApp::GetSettingSectionKey(std::string(kPaperSection) + "\\" + name, true);
    ZVWinApp::PutSetting(key, "Height", height, 0.0);
    ZVWinApp::PutSetting(key, "Width", width, 0.0);
}

void StoreScale(const std::string& name, double value) {
    AppendName(kScaleSection, name);
    const CKeyData key = ZVWinApp::GetSettingSectionKey(std::string(kScaleSection) + "\\" + name, true);
    ZVWinApp::PutSetting(key, "Value", value, 0.0);
}

// For codes up to 10 the actual size wins over the code: code 3 with the size of entry 5 gives 5,
// and with no match it stays 3. Higher codes are used as an index directly. Width and height are
// not swapped, so a turned sheet is no match. The list must not be empty, or the clamp has no
// valid range.
int PaperIndexOf(const std::vector<PaperSize>& papers, int code, double width, double height) {
    int index = code;
    if (code <= kStandardPapers)
        for (std::size_t i = 1; i < papers.size(); ++i)
            if (std::fabs(papers[i].width - width) <= kPaperTolerance &&
                std::fabs(papers[i].height - height) <= kPaperTolerance) {
                index = static_cast<int>(i);
                break;
            }
    return std::clamp(index, 0, static_cast<int>(papers.size()) - 1);
}

// The caller chooses the result for an unlisted scale: 0 when a layout is loaded, the present
// entry when a scale is typed.
int ScaleIndexOf(const std::vector<ScaleEntry>& scales, double scale, int none) {
    for (std::size_t i = 1; i < scales.size(); ++i)
        if (std::fabs(scales[i].value - scale) <= kScaleTolerance) return static_cast<int>(i);
    return none;
}

int ClampPaperIndex(int index, std::size_t papers) {
    // An empty list would give the clamp an upper bound of -1, below its lower one.
    if (papers == 0) return 0;
    return std::clamp(index, 0, static_cast<int>(papers) - 1);
}

// Finds the largest scale at which four views in two rows, top beside isometric and front beside
// right, fit the sheet. With a factor of 1 and every view 4 by 4, both directions need 8 * 1.25 =
// 10 inches; on an 11 by 8.5 sheet the ratios are 1.1 and 0.85, so the result is 0.85.
std::optional<double> FitScale(const std::optional<ViewExtent> views[4], double paperWidth,
                               double paperHeight, double inchPerUnit) {
    for (int i = 0; i < 4; ++i)
        if (!views[i]) return std::nullopt;
    const ViewExtent& top = *views[0];
    const ViewExtent& front = *views[1];
    const ViewExtent& right = *views[2];
    const ViewExtent& iso = *views[3];
    // Converts model units to inches and adds a quarter for the space around the views.
    const double margin = inchPerUnit * 1.25;
    const double width = std::max(top.width + iso.width, front.width + right.width) * margin;
    const double height = std::max(top.height + front.height, iso.height + right.height) * margin;
    // A flat extent would divide by zero, so that direction counts as 1.0, which also caps the
    // result at full size.
    const double across = std::fabs(width) <= kScaleTolerance ? 1.0 : paperWidth / width;
    const double up = std::fabs(height) <= kScaleTolerance ? 1.0 : paperHeight / height;
    const double scale = ZVMath::RoundDecimalPlaces(std::min(across, up), 5);
    // A paper side of 0, or a scale so small that it rounds to 0, gives no result, and the dialog
    // falls back to full size.
    if (!Positive(scale)) return std::nullopt;
    return scale;
}

// Gives 0 for a usable name, a positive message id for an empty one and -1 for a refused
// character, so callers can test the sign.
int CheckLayoutName(const std::string& name) {
    if (name.empty()) return 10702;
    for (const char c : name) {
        // Without the cast, bytes from 0x80 up could be negative and pass for control characters,
        // which would refuse accented letters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '\\' || c == '/' || c == kNameSeparator) return -1;
    }
    return 0;
}

// Gives the first match when several names differ only in case, or -1 when there is none.
int FindNameIgnoringCase(const std::vector<std::string>& names, const std::string& name) {
    const std::string wanted = Lower(name);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (Lower(names[i]) == wanted) return static_cast<int>(i);
    return -1;
}

}  // namespace ZVLayoutControlRules
