#pragma once
// The hatch pattern dialog without its window: the list of patterns (the 18 built-in ones, then
// the user's from "xhatch.dat" in the language folder), the entry, angle, spacing and border-walk
// fields, what a click on an entry does to the angle, and the hatch the dialog gives on OK.
//
// "xhatch.dat" holds one pattern a line: a name (no blanks), a flag character ('0' off, any other
// on: the codes come in pairs, first family then second), the angle in degrees the dialog proposes,
// then the line-type codes, one character each, blanks between them optional ('1'-'4' a line type,
// any other character no line). A blank line, a line that ends before its codes, or an angle that is
// not a finite number adds no pattern; a paired pattern with an odd number of codes drops the last.
// Lines are read whole however long, and a file that is not a regular file of at most 1 MB gives no
// patterns. Nothing the file holds is ever shown as a message.
#include "create/sections/ZVHatchCommand.h"
#include "entities/annotations/ZVHatch.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct ZVHatchFilePattern {
    std::string name;
    bool paired = false;
    double angle = 0.0;  // degrees
    ZVHatch::Types codes;
};

namespace ZVHatchPatterns {

inline constexpr std::uintmax_t kMaxFileSize = 1u << 20;
inline constexpr const char* kFileName = "xhatch.dat";

// One line (its end of line left out): true with the pattern it defines.
bool ParseLine(std::string_view line, ZVHatchFilePattern& out);
// Every pattern of a file's text, in file order.
std::vector<ZVHatchFilePattern> Parse(std::string_view text);
// The patterns of the file at `path`: none when it is missing, unreadable, not a regular file or
// larger than kMaxFileSize.
std::vector<ZVHatchFilePattern> ReadFile(const std::filesystem::path& path);
// The file of the current language folder (empty without one).
std::filesystem::path LanguageFile();

}  // namespace ZVHatchPatterns

class ZVHatchDialogModel {
public:
    static constexpr int kBuiltIn = 18;
    static constexpr int kNoEntry = -1;
    // The angle a click proposes for the built-in entries 14 and 17, and for the others.
    static constexpr double kLevelAngle = 0.0, kSlantAngle = 45.0;

    explicit ZVHatchDialogModel(std::vector<ZVHatchFilePattern> filePatterns = {});

    int Count() const { return kBuiltIn + static_cast<int>(file_.size()); }
    const std::vector<ZVHatchFilePattern>& FilePatterns() const { return file_; }
    // The list's label for an entry (a built-in pattern's name, or the file pattern's).
    std::string Label(int entry) const;
    // The line types and pairing an entry draws with; false outside the list.
    bool Pattern(int entry, ZVHatch::Types& types, bool& paired) const;

    // The fields. SetEntry keeps kNoEntry and any entry of the list; anything else selects none.
    // The angle takes degrees from -360 to 360, the spacing a positive length up to kMaxSpacing;
    // a refused value leaves the field as it was.
    int Entry() const { return entry_; }
    void SetEntry(int entry);
    bool SetAngle(double degrees);
    bool SetSpacing(double value);
    static constexpr double kMaxAngle = 360.0, kMaxSpacing = 1e10;
    double angle = kSlantAngle;
    double spacing = 0.125;
    bool pickBorder = false;

    // A click on an entry: it becomes the entry and proposes its angle.
    void Choose(int entry);

    // The chosen hatch into `out` (its result fields): 0, or 29 with no entry or one past the list
    // (then `out` is left as it was).
    int GetHatch(ZVHatchChoice& out) const;

    // The model of the hatch command's dialog, on the choice's fields (a new choice has angle 45 and
    // the walk off); an entry outside the list (a stale stored one) becomes the first.
    static ZVHatchDialogModel ForCommand(const ZVHatchChoice& choice, std::vector<ZVHatchFilePattern> file);
    // Back into the command's choice: the fields and, when GetHatch gives one, the hatch.
    int Apply(ZVHatchChoice& choice) const;

private:
    std::vector<ZVHatchFilePattern> file_;
    int entry_ = 0;
};
