#pragma once
// One token of the macro language's expression scanner (see ZVMLScanner).
#include <string>

enum class ZVMLTokenKind {
    End,  // end of the text
    Eol,  // a line break
    Number,
    Name,      // a variable name as written
    String,    // a string literal; text holds its value
    Type,      // a type word; code holds the type code
    Unit,      // a unit word; code holds the unit code
    Function,  // a function name; code holds a ZVMLFunction
    Array,
    Clear,
    Sizeof,
    Copsize,
    Reserved,  // a word with no place in the calculator's grammar
    Operator,  // code holds the character, or a ZVMLOperator for two-character operators
};

// Two-character operators, numbered above every single-byte character.
enum ZVMLOperator : int {
    ZVMLOp_Equal = 256,
    ZVMLOp_NotEqual,
    ZVMLOp_And,
    ZVMLOp_Or,
    ZVMLOp_ShiftLeft,
    ZVMLOp_ShiftRight,
    ZVMLOp_LessEqual,
    ZVMLOp_GreaterEqual,
};

enum ZVMLFunction : int {
    ZVMLFn_Abs,
    ZVMLFn_Acos,
    ZVMLFn_Asin,
    ZVMLFn_Atan,
    ZVMLFn_Atan2,
    ZVMLFn_Ceil,
    ZVMLFn_Cos,
    ZVMLFn_Cosh,
    ZVMLFn_Dms,
    ZVMLFn_Exp,
    ZVMLFn_Floor,
    ZVMLFn_Fmod,
    ZVMLFn_Hypot,
    ZVMLFn_Log,
    ZVMLFn_Log10,
    ZVMLFn_Pow,
    ZVMLFn_Sin,
    ZVMLFn_Sinh,
    ZVMLFn_Sqrt,
    ZVMLFn_Tan,
    ZVMLFn_Tanh,
};

// Unit codes of the unit words, as the part document's unit conversion takes them.
enum ZVMLUnit : int {
    ZVMLUnit_Inch,
    ZVMLUnit_Millimetre,
    ZVMLUnit_Foot,
    ZVMLUnit_Centimetre,
    ZVMLUnit_Yard,
    ZVMLUnit_Metre
};

struct ZVMLToken {
    ZVMLTokenKind kind = ZVMLTokenKind::End;
    int code = 0;
    double number = 0.0;
    std::string text;  // a name or keyword as written; a string literal's value; "\"" for the inch mark

    bool Is(ZVMLTokenKind k) const { return kind == k; }
    bool IsOperator(int op) const { return kind == ZVMLTokenKind::Operator && code == op; }
};
