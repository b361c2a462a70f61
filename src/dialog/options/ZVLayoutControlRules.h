#pragma once
// The rules of the layout control dialog, apart from its window: the paper and scale pick lists
// (built-in entries and the user's own from the settings), the list entry that a sheet's paper or
// scale shows as, the scale that fits the model's four standard views on the paper, layout names
// the dialog accepts, and the settings that Add paper size and Add scale write.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ZVLayoutControlRules {

// The separator of the name lists ("Names" settings, the built-in name strings).
inline constexpr char kNameSeparator = '|';

struct PaperSize {
    std::string name;
    double width = 0.0;  // inches
    double height = 0.0;
};
struct ScaleEntry {
    std::string name;
    double value = 1.0;
};

// Takes the next name off `text` (everything before the first separator, or the whole text).
std::string NextToken(std::string& text);

// The user's entries as the settings hold them: how many, the joined names and each name's values.
struct StoredPapers {
    int number = 0;
    std::string names;
    // The width and height stored under a name (0 when absent).
    virtual std::pair<double, double> Size(const std::string& name) const = 0;
    virtual ~StoredPapers() = default;
};
struct StoredScales {
    int number = 0;
    std::string names;
    virtual double Value(const std::string& name) const = 0;
    virtual ~StoredScales() = default;
};

// Entry 0 custom (no size), 1-10 the standard papers by their codes, then the user's. `builtinNames`
// joins the eleven built-in names. Damaged settings cost only themselves: the count is taken no
// further than the names go, and a name that is empty or repeats one before it, or whose size is
// not a finite number above 0, is left out.
std::vector<PaperSize> BuildPaperList(const std::string& builtinNames, const StoredPapers& stored);
// Entry 0 custom (1.0), 1-9 the scales 1, 0.5, 0.25, 0.2, 0.1, 2, 4, 5 and 10, then the user's,
// with the same care.
std::vector<ScaleEntry> BuildScaleList(const std::string& builtinNames, const StoredScales& stored);
// The lists from the settings "Layout\Paper Size" and "Layout\Scales".
std::vector<PaperSize> LoadPaperSizes();
std::vector<ScaleEntry> LoadScales();

// Add paper size and Add scale: one more of the user's entries in the settings, its name appended
// to "Names" and its values in the section named after it (inches; the scale factor).
void StorePaperSize(const std::string& name, double width, double height);
void StoreScale(const std::string& name, double value);

// The paper entry a sheet shows: its code, or for a code of 10 or less the first entry from 1 on
// whose size lies within 1e-8 of the sheet's (a custom size equal to a user's named size shows
// that name).
int PaperIndexOf(const std::vector<PaperSize>& papers, int code, double width, double height);
// The first scale entry from 1 on whose value lies within 2^-51 of `scale`; `none` without one.
int ScaleIndexOf(const std::vector<ScaleEntry>& scales, double scale, int none);
// "Paper Index" of "Layout\Defaults", kept inside the paper list.
int ClampPaperIndex(int index, std::size_t papers);

// Width and height of the model in one standard view; nothing when the model shows nothing there.
struct ViewExtent {
    double width = 0.0;
    double height = 0.0;
};
// The scale at which the Top, Front, Right and Isometric views, two by two on the paper (Top and
// Isometric above, Front and Right below), leave a quarter of margin, rounded to 5 places; nothing
// when a view has no extent (the dialog then takes scale entry 1). `inchPerUnit` converts the
// model's unit to inches.
std::optional<double> FitScale(const std::optional<ViewExtent> views[4], double paperWidth,
                               double paperHeight, double inchPerUnit);

// Why a layout name is refused: 10702 for an empty one, 0 for a name the dialog takes, and -1 for
// one holding "\", "/", "|" or a control character (it would break the settings and the name lists).
int CheckLayoutName(const std::string& name);
// A name of `names` that equals `name` regardless of case; -1 for none.
int FindNameIgnoringCase(const std::vector<std::string>& names, const std::string& name);

}  // namespace ZVLayoutControlRules
