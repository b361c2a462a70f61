#pragma once
// One entry of a drafting symbol string: a symbol type (a drafting symbol drawn from the graphics
// include library, or a text control such as a line end or superscript) and the text that goes
// with it. Also the symbol table: each type's code in the text form, include segment, relative
// width and how the font manager draws it. A plain value; its holder backs itself up before a change.
#include <string>

class g_stream;
class ZVDoctorNode;

// The symbol type of an entry, of a dimension modifier and of frame characteristic and
// material-condition symbols: 0 plain text, 1..56 the table's types, 58 not set, 59 mixed.
using ZVSSymbolType = unsigned char;

// Names of the symbol types; 9..16 and 57 are unused.
namespace ZVSSymbol {
enum : ZVSSymbolType {
    Text = 0,
    Diameter = 1,            // DIA
    SphericalDiameter = 2,   // SDI
    Radius = 3,              // RAD
    SphericalRadius = 4,     // SRD
    ControlledRadius = 5,    // CRD
    Square = 6,              // SQR
    ArcLength = 7,           // ARC (a text control: marks its text)
    PlateThickness = 8,      // PLT
    Chamfer = 17,            // CMF
    ByOrCount = 18,          // BOC
    Counterbore = 19,        // CBR
    Countersink = 20,        // CSK
    Depth = 21,              // DPT
    FlatTaper = 22,          // FTP
    ConicalTaper = 23,       // CTP
    MMC = 24,                // MMC
    RFS = 25,                // RFS
    LMC = 26,                // LMC
    Projected = 27,          // PRO
    Statistical = 28,        // STA
    FreeState = 29,          // FRS
    TangentPlane = 30,       // TPL
    Envelope = 31,           // ENV
    Reciprocity = 32,        // REC
    TruePosition = 33,       // POS
    Concentricity = 34,      // CNC
    Symmetry = 35,           // SYM
    Cylindricity = 36,       // CYL
    Straightness = 37,       // STR
    Flatness = 38,           // FLT
    Parallelism = 39,        // PAR
    Circularity = 40,        // CIR
    Perpendicular = 41,      // PER
    Angularity = 42,         // ANG
    SurfaceProfile = 43,     // SPR
    LineProfile = 44,        // LPR
    CircularRunout = 45,     // CRN
    TotalRunout = 46,        // TRN
    Between = 47,            // BET
    Degree = 48,             // DEG
    PlusMinus = 49,          // PLM
    Dash = 50,               // DSH
    EndOfLine = 51,          // EOL
    Superscript = 52,        // SUP
    Subscript = 53,          // SUB
    OpenBracket = 54,        // OBK
    CloseBracket = 55,       // CBK
    Cursor = 56,             // no code: only set through the entry interface
    NotSet = 58,             // ---
    Mixed = 59,              // ???
};
}  // namespace ZVSSymbol

class zv_string_entry {
public:
    enum DrawType : unsigned char {
        DrawNothing = 0,   // plain text
        DrawInclude = 1,   // insert the include segment, taking its relative width in the line
        DrawModifier = 2,  // MMC, RFS, LMC, DEG: an entry of its own without text
        DrawControl = 3,   // ARC, EOL, SUP, SUB, OBK, CBK: shapes the layout, inserts nothing
    };

    // Rows 0..56 of the symbol table.
    static constexpr int kTableRows = 57;

    zv_string_entry() = default;
    zv_string_entry(unsigned char symbol, const char* text);  // a null text is an empty text
    zv_string_entry(const zv_string_entry&) = default;
    zv_string_entry& operator=(const zv_string_entry&) = default;
    bool operator==(const zv_string_entry& o) const = default;

    // The code with its bar ("|DIA"); "|---" and "|???" for not set and mixed; "" for plain text
    // and for every type without a code (9..16, 56, 57 and anything above 59).
    static const char* SymbolToString(ZVSSymbolType symbol);
    // The three letters without the bar, any case; 0 unless they are one of the table's codes.
    static ZVSSymbolType StringToSymbol(const std::string& code);
    static const char* GetSymbolInclude(ZVSSymbolType symbol);  // "" outside 0..56
    static double GetSymbolWidth(ZVSSymbolType symbol);         // in character heights; 0 outside 0..56
    static DrawType GetSymbolDraw(ZVSSymbolType symbol);        // DrawNothing outside 0..56

    ZVSSymbolType GetSymbol() const { return symbol_; }
    void SetSymbol(ZVSSymbolType symbol) { symbol_ = symbol; }
    const char* GetText() const { return text_.c_str(); }  // never null
    const std::string& Text() const { return text_; }
    void SetText(const char* text) { text_ = text ? text : ""; }

    const char* GetSymbolInclude() const { return GetSymbolInclude(symbol_); }
    double GetSymbolWidth() const { return GetSymbolWidth(symbol_); }
    DrawType GetSymbolDraw() const { return GetSymbolDraw(symbol_); }

    void stream(g_stream& s);  // the symbol byte, then the text
    // Fills the row `item` that its string made for it; returns 0.
    int AddToTree(ZVDoctorNode* node, int item) const;

private:
    ZVSSymbolType symbol_ = ZVSSymbol::Text;
    std::string text_;
};
