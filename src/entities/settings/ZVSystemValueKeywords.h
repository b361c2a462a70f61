#pragma once
// The names by which macros reach a part's system values: the SET statement keywords ("SET DIMHT",
// "SET LIGHT MARKERS", "SETPREFIX") and the "@" variables ("dimht", "units"), each with the
// ZVPartDoc::Set / Get id it addresses, the kind of value it takes and how a statement codes that
// value. Only the table; ZVPartDoc::SetByKeyword and GetByVariable act on a document through it.
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ZVSystemValueKeywords {
public:
    // Which ZVPartDoc::Set / Get overload serves the id.
    enum class Kind {
        Int,          // integers, enumerations, flags, colours
        Double,       // lengths, angles, factors
        FourDoubles,  // grid and snap increments: x spacing, y spacing, x origin, y origin
        Text,         // texts and font names
        SymbolText,   // symbol texts (prefix, suffix) that keep their symbol codes
    };
    // How a statement writes the value it sets.
    enum class Coding {
        AsStored,       // the stored value itself
        ColourPlusOne,  // "SET COLOR" and the component colours: the colour index plus one
        UnitsChoice,    // "SET DIMUNIT", "SET DUALUNITS": the units choice plus one, 0 for custom units
        Degrees,        // "SET NOTEANG" and the slants: written in degrees, kept in radians
    };
    struct Entry {
        std::string_view keyword;  // as recorded, upper case, single blanks: "SET LIGHT MARKERS"
        int id;
        Kind kind;
        Coding coding = Coding::AsStored;
    };
    struct Variable {
        std::string_view name;  // without the "@", lower case
        int id;
        Kind kind;
    };

    // One SET statement's evaluated value: `numbers` for numeric kinds (one value, four for
    // FourDoubles), `text` for the text kinds.
    struct Value {
        std::vector<double> numbers;
        std::string text;
    };

    // The entry for a statement head: case and runs of blanks do not matter, a blank between
    // "SET" and a spaceless keyword does ("SETPREFIX" is not "SET PREFIX"). Null when unknown.
    static const Entry* Find(std::string_view keyword);
    // The "@" variable of that name (with or without the "@", any case); null when unknown.
    static const Variable* FindVariable(std::string_view name);
    static std::span<const Entry> Entries();
    static std::span<const Variable> Variables();

    // The stored value that a statement's written integer stands for, and back.
    static int Decode(Coding coding, int written);
    static int Encode(Coding coding, int stored);
    // The same for the double kinds.
    static double Decode(Coding coding, double written);
    static double Encode(Coding coding, double stored);
};
