/*
 * Looks up statement keywords and variable names in two constant tables and converts values
 * between their written and stored forms. Find brings a keyword to the spelling of the first
 * table, while FindVariable does the same for the second under its own rules. A found entry gives
 * the value's number, kind and coding; the coding then goes to Decode for a value read from a
 * statement or to Encode for one about to be written. The tables never change, so the returned
 * pointers stay good for the whole run.
 */
#include "entities/settings/ZVSystemValueKeywords.h"

#include <algorithm>
#include <array>

namespace {

using Kind = ZVSystemValueKeywords::Kind;
using Coding = ZVSystemValueKeywords::Coding;
using Entry = ZVSystemValueKeywords::Entry;
using Variable = ZVSystemValueKeywords::Variable;

constexpr Kind I = Kind::Int;
constexpr Kind D = Kind::Double;
constexpr Kind D4 = Kind::FourDoubles;
constexpr Kind S = Kind::Text;
// Used for the prefix and suffix rows only, to keep them apart from plain texts such as font
// names.
constexpr Kind Sym = Kind::SymbolText;

// The keywords the settings pages, the document commands and the active-attribute setters record.
constexpr Entry kEntries[] = {
    {"SET CONST_3D", 0, I},
    {"SET A0REP", 1, I},
    {"SET ARRDIR", 3, I},
    {"SET ARR1STYLE", 4, I},
    {"SET ARR2STYLE", 5, I},
    {"SET ARR_GAP", 6, D},
    {"SET ARR_COLOR", 7, I, Coding::ColourPlusOne},
    {"SET ARR_PEN", 8, I},
    {"SET ATLMODE", 9, I},
    {"SET ATOL_MAX", 10, D},
    {"SET ATOL_MIN", 11, D},
    {"SET AUTOCNTR", 12, I},
    {"SET AUTOMAN", 13, I},
    {"SET COLOR", 15, I, Coding::ColourPlusOne},
    {"SET CPLANE", 19, I},
    {"SET DECDMS", 21, I},
    {"SET DECIMAL_POINT", 22, I},
    {"SET DEC_RND_ANG", 23, I},
    {"SET DEC_RND_LIN", 25, I},
    {"SET DEPTH", 26, D},
    {"SET DETAILSTD", 28, I},
    {"SET DIMALIGN", 32, I},
    {"SET DIMASP", 33, D},
    {"SET DIM_COMPONENTS", 34, I},
    {"SETPREFIX", 36, Sym},
    {"SETSUFFIX", 37, Sym},
    {"SET DIMFILL", 38, I},
    {"SETDIMFONT", 39, S},
    {"SET DIMHALIGN", 40, I},
    {"SET DIMHT", 41, D},
    {"SET DIMJUSTIFY", 42, I},
    {"SET DIMLBLDISP", 43, I},
    {"SET DIMMIRROR", 44, I},
    {"SET DIMMODE_LIN", 46, I},
    {"SET DIMMODIFIER", 47, I},
    {"SET DIMSLANT", 49, D, Coding::Degrees},
    {"SET DIMSPACE", 50, D},
    {"SET DIMSTRIKE", 51, I},
    {"SET DIMULINE", 52, I},
    {"SET DIMUNIT", 53, I, Coding::UnitsChoice},
    {"SET DIMVALIGN", 54, I},
    {"SET DUALDECIMAL_POINT", 57, I},
    {"SET DUALDIM", 58, I},
    {"SETDUALLABEL", 59, S},
    {"SET DUALLBLDISP", 60, I},
    {"SET DUALPLACE", 61, I},
    {"SET DUALREP", 62, I},
    {"SET DUALRND", 63, I},
    {"SET DUALPREC", 64, I},
    {"SET DUALSCALE", 65, D},
    {"SET DUALUNITS", 66, I, Coding::UnitsChoice},
    {"SET FILLCOLOR", 68, I},
    {"SET FRACT_RND_LIN", 70, I},
    {"SET GRID", 71, I},
    {"SET GRIDINC", 72, D4},
    {"SET L0REP", 73, I},
    {"SET LDR_COLOR", 75, I, Coding::ColourPlusOne},
    {"SET LDR_DIST", 76, D},
    {"SET LDR_DISTOPT", 77, I},
    {"SET LDR_PEN", 78, I},
    {"SET LDZERO_ANG", 79, I},
    {"SET LDZERO_DUAL", 80, I},
    {"SET LDZERO_LIN", 81, I},
    {"SET LEADER", 82, I},
    {"SET LINESTYLE", 86, I},
    {"SET LINEWIDTH", 87, I},
    {"SET LTLMODE", 88, I},
    {"SET LTOL_MAX", 89, D},
    {"SET LTOL_MIN", 90, D},
    {"SET NOTEANG", 102, D, Coding::Degrees},
    {"SET NOTEFILL", 103, I},
    {"SETNOTEFONT", 104, S},
    {"SET NOTEHALIGN", 105, I},
    {"SET NOTEHT", 106, D},
    {"SET NOTEJUSTIFY", 107, I},
    {"SET NOTELINE", 108, D},
    {"SET NOTEMIRROR", 109, I},
    {"SET NOTESLANT", 110, D, Coding::Degrees},
    {"SET NOTESTRIKE", 112, I},
    {"SET NOTEULINE", 113, I},
    {"SET NOTEVALIGN", 114, I},
    {"SET PEN", 116, I},
    {"SET SNAP", 140, I},
    {"SET SNAPINC", 141, D4},
    {"SET TEXTASP", 142, D},
    {"SET TOL_SCALE", 143, D},
    {"SET TRZERO_ANG", 144, I},
    {"SET TRZERO_DUAL", 145, I},
    {"SET TRZERO_LIN", 146, I},
    {"SETDIMLABEL", 148, S},
    {"SET USERSCALE", 150, D},
    {"SET WITNESS", 153, I},
    {"SET WIT_COLOR", 155, I, Coding::ColourPlusOne},
    {"SET WIT_GAP", 156, D},
    {"SET WIT_PEN", 157, I},
    {"SET WORLD_COORD", 158, I},
    {"SET NOTEPATH", 165, I},
    {"SET CAMERA", 166, I},
    {"SET LIGHT MARKERS", 167, I},
};

// Names must be in lower case, because FindVariable lowers the name it is given before comparing.
// The numbers mostly match those in kEntries, as color and SET COLOR share 15, but 111, 137 and
// 147 occur only here.
constexpr Variable kVariables[] = {
    {"color", 15, I},     {"const", 0, I},       {"depth", 26, D},     {"dimasp", 33, D},
    {"dimfill", 38, I},   {"dimfont", 39, S},    {"dimht", 41, D},     {"dimslnt", 49, D},
    {"ltype", 86, I},     {"lwidth", 87, I},     {"noteang", 102, D},  {"notefill", 103, I},
    {"notefont", 104, S}, {"noteht", 106, D},    {"noteline", 111, D}, {"noteslnt", 110, D},
    {"noteuln", 113, I},  {"pen", 116, I},       {"scale", 137, D},    {"txtasp", 142, D},
    {"units", 147, I},    {"userscale", 150, D}, {"vwwld", 158, I},
};

// Changes ASCII letters only, so the result does not depend on the locale as toupper would.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// Line ends do not count as blanks, so one inside a keyword stays and keeps it from matching.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Upper case, no blanks at either end, every run of blanks inside as one blank.
std::string Canonical(std::string_view keyword) {
    // "  set   color " becomes "SET COLOR". A blank is only noted when met and written once
    // another character follows, which is what drops those at the end.
    std::string out;
    bool pendingBlank = false;
    for (char c : keyword) {
        if (IsBlank(c)) {
            // With nothing written yet there is no blank to keep, so leading ones vanish.
            pendingBlank = !out.empty();
            continue;
        }
        if (pendingBlank) out += ' ';
        pendingBlank = false;
        out += Upper(c);
    }
    return out;
}

}  // namespace

// Case and the width of blanks do not matter, but whether there is a blank does: "set  pen" finds
// SET PEN, while "set prefix" misses SETPREFIX. Table rows must be in canonical form themselves or
// they can never match. Returns null for an unknown keyword.
const Entry* ZVSystemValueKeywords::Find(std::string_view keyword) {
    const std::string key = Canonical(keyword);
    for (const Entry& e : kEntries)
        if (e.keyword == key) return &e;
    return nullptr;
}

const Variable* ZVSystemValueKeywords::FindVariable(std::string_view name) {
    // Takes off one leading @, so "@Pen" and "pen" find the same row. Blanks are not trimmed here
    // as they are in Find.
    if (!name.empty() && name.front() == '@') name.remove_prefix(1);
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(), Lower);
    for (const Variable& v : kVariables)
        if (v.name == key) return &v;
    return nullptr;
}

// The span views the static table itself, so it costs no copy and never goes stale.
std::span<const Entry> ZVSystemValueKeywords::Entries() {
    return kEntries;
}
std::span<const Variable> ZVSystemValueKeywords::Variables() {
    return kVariables;
}

// Custom units are stored as code 9 but offered last in the units lists, so statements write them
// as 0 and every listed unit as its code plus one.
constexpr int kCustomUnits = 9;
constexpr double kPi = 3.14159265358979323846;

// For whole numbers: a written colour 16 is stored as 15, written units 1 as 0, and written units
// 0 as 9. No range is checked, so a written colour 0 gives -1.
int ZVSystemValueKeywords::Decode(Coding coding, int written) {
    switch (coding) {
        case Coding::ColourPlusOne:
            return written - 1;
        case Coding::UnitsChoice:
            return written == 0 ? kCustomUnits : written - 1;
        // Degrees apply to reals only and are handled by the double overload; a whole number with
        // that coding passes unchanged.
        case Coding::Degrees:
        case Coding::AsStored:
            break;
    }
    return written;
}

// Undoes Decode for each stored code: units 0 are written as 1, 8 as 9 and 9 as 0. Both functions
// must change together, or recorded statements would read back as other values.
int ZVSystemValueKeywords::Encode(Coding coding, int stored) {
    switch (coding) {
        case Coding::ColourPlusOne:
            return stored + 1;
        case Coding::UnitsChoice:
            return stored == kCustomUnits ? 0 : stored + 1;
        case Coding::Degrees:
        case Coding::AsStored:
            break;
    }
    return stored;
}

// Angles are written in degrees and stored in radians, so 90 becomes about 1.5708. The other
// codings leave a real as it is.
double ZVSystemValueKeywords::Decode(Coding coding, double written) {
    return coding == Coding::Degrees ? written * (kPi / 180.0) : written;
}

// The inverse of the double Decode; after a round trip an angle may differ in its last digits
// through rounding.
double ZVSystemValueKeywords::Encode(Coding coding, double stored) {
    return coding == Coding::Degrees ? stored * (180.0 / kPi) : stored;
}
