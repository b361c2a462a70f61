/*
 * Describes the symbol types through one constant table indexed by the type's number, and holds,
 * stores and displays single entries of a symbol string. The static lookups share that table and
 * check the index first, so a byte beyond the last row gets an empty or zero answer instead of a
 * read past the end. Not set and mixed have no row, so both directions of the code conversion
 * treat them by hand. An entry itself keeps only its type and text; its include, width and draw
 * kind are looked up again at each request.
 */
#include "entities/settings/zv_string_entry.h"

#include "entities/object/ZVDoctorNode.h"
#include "platform/objstore/g_stream.h"

#include <cstring>

namespace {

// A row has no number of its own: its position is the symbol type, so rows may not be moved or
// dropped. The blank rows 9 to 16 hold the place of unused types and keep CMF at 17. A row left
// off the end would leave a null code, which StringToSymbol would dereference.
struct SymbolRow {
    const char* code;  // with its bar; "" for types without a code
    const char* include;
    // Controls have 0 here except SUP with 0.25.
    double width;
    zv_string_entry::DrawType draw;
};

using D = zv_string_entry::DrawType;

// Rows 0..56. The include names are the segments the display layer builds at graphics start-up:
// stored files and the graphics library both know them by these names.
constexpr SymbolRow kTable[zv_string_entry::kTableRows] = {
    {"", "", 0.0, D::DrawNothing},
    {"|DIA", "?Include Library/DiameterSymb", 1.05, D::DrawInclude},
    {"|SDI", "?Include Library/SphericalDiaSymb", 1.7, D::DrawInclude},
    {"|RAD", "?Include Library/RadiusSymb", 0.45, D::DrawInclude},
    {"|SRD", "?Include Library/SphericalRadSymb", 1.05, D::DrawInclude},
    {"|CRD", "?Include Library/ControlledRadSymb", 1.05, D::DrawInclude},
    {"|SQR", "?Include Library/SquareSymb", 1.0, D::DrawInclude},
    {"|ARC", "?Include Library/ArcLengthSymb", 0.0, D::DrawControl},
    {"|PLT", "?Include Library/PlateThicknessSymb", 1.25, D::DrawInclude},
    {"", "", 0.0, D::DrawNothing},
    {"", "", 0.0, D::DrawNothing},
    {"", "", 0.0, D::DrawNothing},
    {"", "", 0.0, D::DrawNothing},
    {"", "", 0.0, D::DrawNothing},
    {"", "", 0.0, D::DrawNothing},
    {"", "", 0.0, D::DrawNothing},
    {"", "", 0.0, D::DrawNothing},
    {"|CMF", "?Include Library/ChamferSymb", 0.65, D::DrawInclude},
    {"|BOC", "?Include Library/ByOrCountSymb", 0.65, D::DrawInclude},
    {"|CBR", "?Include Library/CounterboreSymb", 2.25, D::DrawInclude},
    {"|CSK", "?Include Library/CountersinkSymb", 2.25, D::DrawInclude},
    {"|DPT", "?Include Library/DepthSymb", 1.25, D::DrawInclude},
    {"|FTP", "?Include Library/FlatTaperSymb", 4.25, D::DrawInclude},
    {"|CTP", "?Include Library/ConicalTaperSymb", 5.25, D::DrawInclude},
    {"|MMC", "?Include Library/MMC_Symb", 1.75, D::DrawModifier},
    {"|RFS", "?Include Library/RFS_Symb", 1.75, D::DrawModifier},
    {"|LMC", "?Include Library/LMC_Symb", 1.75, D::DrawModifier},
    {"|PRO", "?Include Library/ProjectedSymb", 1.75, D::DrawInclude},
    {"|STA", "?Include Library/StatisticalSymb", 2.5, D::DrawInclude},
    {"|FRS", "?Include Library/FreeStateSymb", 1.75, D::DrawInclude},
    {"|TPL", "?Include Library/TangentPlaneSymb", 1.75, D::DrawInclude},
    {"|ENV", "?Include Library/EnvelopeSymb", 1.75, D::DrawInclude},
    {"|REC", "?Include Library/ReciprocitySymb", 1.75, D::DrawInclude},
    {"|POS", "?Include Library/TruePositionSymb", 1.5, D::DrawInclude},
    {"|CNC", "?Include Library/ConcentricitySymb", 1.5, D::DrawInclude},
    {"|SYM", "?Include Library/SymmetrySymb", 2.0, D::DrawInclude},
    {"|CYL", "?Include Library/CylindricitySymb", 2.0, D::DrawInclude},
    {"|STR", "?Include Library/StraightnessSymb", 2.0, D::DrawInclude},
    {"|FLT", "?Include Library/FlatnessSymb", 2.0, D::DrawInclude},
    {"|PAR", "?Include Library/ParallelismSymb", 1.5, D::DrawInclude},
    {"|CIR", "?Include Library/CircularitySymb", 1.5, D::DrawInclude},
    {"|PER", "?Include Library/PerpendicularSymb", 2.0, D::DrawInclude},
    {"|ANG", "?Include Library/AngularitySymb", 1.5, D::DrawInclude},
    {"|SPR", "?Include Library/SurfaceProfileSymb", 2.0, D::DrawInclude},
    {"|LPR", "?Include Library/LineProfileSymb", 2.0, D::DrawInclude},
    {"|CRN", "?Include Library/CircularRunoutSymb", 1.5, D::DrawInclude},
    {"|TRN", "?Include Library/TotalRunoutSymb", 2.6, D::DrawInclude},
    {"|BET", "?Include Library/BetweenSymb", 3.25, D::DrawInclude},
    {"|DEG", "?Include Library/DegreeSymb", 0.575, D::DrawModifier},
    {"|PLM", "?Include Library/PlusMinusSymb", 0.75, D::DrawInclude},
    {"|DSH", "?Include Library/DashSymb", 0.75, D::DrawInclude},
    {"|EOL", "", 0.0, D::DrawControl},
    {"|SUP", "", 0.25, D::DrawControl},
    {"|SUB", "", 0.0, D::DrawControl},
    {"|OBK", "", 0.0, D::DrawControl},
    {"|CBK", "", 0.0, D::DrawControl},
    {"", "?Include Library/CursorSymb", 0.0, D::DrawInclude},
};

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

zv_string_entry::zv_string_entry(unsigned char symbol, const char* text) : symbol_(symbol), text_(text ? text : "") {}

// The strings returned are literals, so the caller neither frees them nor has to copy them. Type 1
// gives "|DIA", while 9 (blank row) and 57 (past the table) both give "".
const char* zv_string_entry::SymbolToString(ZVSSymbolType symbol) {
    if (symbol < kTableRows) return kTable[symbol].code;
    if (symbol == ZVSSymbol::NotSet) return "|---";
    if (symbol == ZVSSymbol::Mixed) return "|???";
    return "";
}

// Compares an upper-case copy with each row's code past its bar: "dia" becomes "DIA", matches row
// 1 and returns 1. With its bar, "|DIA" has four characters and comes back as Text.
ZVSSymbolType zv_string_entry::StringToSymbol(const std::string& code) {
    if (code.size() != 3) return ZVSSymbol::Text;
    const char up[4] = {Upper(code[0]), Upper(code[1]), Upper(code[2]), '\0'};
    if (std::strcmp(up, "---") == 0) return ZVSSymbol::NotSet;
    if (std::strcmp(up, "???") == 0) return ZVSSymbol::Mixed;
    // Row 0 is plain text, already the fall-through answer. Blank codes must be skipped before the
    // + 1, which would step past the terminator of an empty string.
    for (int i = 1; i < kTableRows; ++i)
        if (kTable[i].code[0] != '\0' && std::strcmp(kTable[i].code + 1, up) == 0) return static_cast<ZVSSymbolType>(i);
    return ZVSSymbol::Text;
}

const char* zv_string_entry::GetSymbolInclude(ZVSSymbolType symbol) {
    return symbol < kTableRows ? kTable[symbol].include : "";
}

double zv_string_entry::GetSymbolWidth(ZVSSymbolType symbol) {
    return symbol < kTableRows ? kTable[symbol].width : 0.0;
}

zv_string_entry::DrawType zv_string_entry::GetSymbolDraw(ZVSSymbolType symbol) {
    return symbol < kTableRows ? kTable[symbol].draw : DrawNothing;
}

// The order is the stored layout, so swapping the two would misread existing records. A symbol
// read back is not checked against the table here.
void zv_string_entry::stream(g_stream& s) { s << symbol_ << text_; }

int zv_string_entry::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    // Plain text needs no child row: its text goes straight into column 1.
    if (symbol_ == ZVSSymbol::Text) {
        node->SetItemText(item, 1, text_);
        return 0;
    }
    // The tree shows the type's number, not its code: a diameter appears as "1".
    node->SetItemText(item, 1, std::to_string(static_cast<int>(symbol_)));
    // A line end gets no text row; other symbols get one even when their text is empty.
    if (symbol_ != ZVSSymbol::EndOfLine) node->InsertItem("Text", item, text_.c_str());
    return 0;
}
