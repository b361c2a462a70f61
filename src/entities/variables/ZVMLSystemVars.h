#pragma once
// The macro runtime's numbered result values and read-only "@" system variables. The numbered
// values are those verify texts publish (ZVNumberedValues); macros read them back by number.
//
// The "@" system variables: a fixed table of names, each read through a
// getter of one form (double, int, string, one or two indices), and the registers that the macro
// interpreter and extension modules fill. Reads answer the variable layer's codes: 0 read, 29 no
// part, view or last entity where one is needed, 41 a string read with indices, 70 an index out of
// range, 73 a malformed name or one the form's table does not hold. The out value is set to 0 (or
// empty) before every getter runs, so a read that leaves it alone never hands back stale data.
// The part settings ("@color", "@units", "@depth", "@notefont", "@palr", ...) read the part set
// with a PartScope: the part a macro runs in, or the part the calculator works in; so do the
// cursor and view variables and the last entity's values that the text, dimension and hatch
// classes give. Without one the getters answer as without a part (29).
#include "core/ZVCoord.h"
#include "core/zv_ptr_base.h"

#include <cstdint>
#include <string>
#include <vector>

class ZVEntity;

class ZVMLSystemVars {
public:
    // What the part variables read of one part; the macro layer answers it for a part document.
    class Part {
    public:
        // A document setting by id, with the part document's result codes (0 read).
        virtual int GetSetting(int id, int& value) const = 0;
        virtual int GetSetting(int id, double& value) const = 0;
        virtual int GetSetting(int id, std::string& value) const = 0;
        virtual int ActiveLevelNumber() const = 0;   // 0 when no level is active
        virtual int ActiveCPlaneNumber() const = 0;  // -1 when no plane is active
        // The active construction plane's transform as 16 values; false when none is active.
        virtual bool ActiveCPlaneMatrix(double (&values)[16]) const = 0;
        virtual std::uint32_t PaletteColour(int index) const = 0;  // 0x00BBGGRR, index 0 to 63
        // The display-view matrix of the active view as 16 values; a part without views is seen
        // from the top (the identity).
        virtual void DisplayViewMatrix(double (&values)[16]) const;
        // The last world position under the cursor; false when no main frame records one.
        virtual bool CursorPosition(ZVCoord& position) const;
        // A world position in the active construction plane's coordinates; false without a part.
        virtual bool WorldToCPlane(ZVCoord& position) const;
        // The first view: a world position in its own coordinates, the world corners of its
        // window, the number of its display view (-1 when it shows none). False without a view.
        virtual bool FirstViewFromWorld(ZVCoord& position) const;
        virtual bool FirstViewWindow(ZVCoord& lower, ZVCoord& upper) const;
        virtual bool FirstViewDisplayView(int& number) const;
        // The number of viewports the part's window shows; false without a model window.
        virtual bool ViewportCount(int& count) const;
        // The values of the last entity that its own class gives, by variable name without "@"
        // (the text, dimension and hatch classes live above this layer). Indices come checked as
        // not negative. One index: "txtatt", "noteatt", "diminfo2" and "diminfo1"; two:
        // "ldrln", "witln", "refln", "refarc"; text: "strdat", "font" (false when the entity has
        // none). Here every entity answers as one of another class: 29, and done with the value
        // left alone for the lines.
        virtual int EntityValue(const char* name, const ZVEntity& entity, int i, double& value) const;
        virtual int EntityValue(const char* name, const ZVEntity& entity, int i, int& value) const;
        virtual int EntityValue(const char* name, const ZVEntity& entity, int i, int j, double& value) const;
        virtual bool EntityValue(const char* name, const ZVEntity& entity, std::string& text) const;

    protected:
        ~Part() = default;
    };
    // Makes `part` (null: none) the one the part variables read while the scope lives; the part
    // before it comes back at its end. Scopes nest; the part must outlive its scope.
    class PartScope {
    public:
        explicit PartScope(const Part* part);
        ~PartScope();
        PartScope(const PartScope&) = delete;
        PartScope& operator=(const PartScope&) = delete;

    private:
        const Part* previous_;
    };

    // The numbered values (ZVNumberedValues), as the macro runtime names them. Index is 1-based; the
    // array grows as needed. Index 0 is ignored.
    static void SetNumberedValue(unsigned index, double value);
    static double GetNumberedValue(unsigned index);  // 0 for a value never set
    static unsigned NumberedValueCount();
    static void ClearNumberedValues();

    // Numbered value n: 0, or 70 when n is 0 or above the stored count.
    static int GetNumberedValue(unsigned n, double& value);
    // Stores the values as numbers 1, 2, ...; higher numbers keep their values.
    static void SetNumberedValues(const std::vector<double>& values);

    // Fills the name table; later calls change nothing. Reads build it on first use.
    static void BuildTable();
    // Checks a name ("@" and at least one character) and reduces it to its lower-case table key.
    static bool NormalizeName(std::string& name);
    // Reads by name (with its "@"). An index list with one or two entries goes to the index
    // forms; "@" followed by digits reads a numbered value (further characters ignored).
    static int GetValue(const std::string& name, double& value, const std::vector<int>* indices);
    static int GetValue(const std::string& name, int& value, const std::vector<int>* indices);
    static int GetValue(const std::string& name, std::string& value, const std::vector<int>* indices);
    static int GetValue(const std::string& name, int i, double& value);
    static int GetValue(const std::string& name, int i, int& value);
    static int GetValue(const std::string& name, int i, int j, double& value);
    static int GetValue(const std::string& name, int i, int j, int& value);

    // Registers. SetDblDat also clears the last entity, so that "@dbldat" reads these values.
    static void SetLastEntity(const zv_ptr<ZVEntity>& entity);
    static void GetLastEntity(zv_ptr<ZVEntity>& entity);
    static void SetErrorVal(double value);
    static void SetKeyVal(int value);
    static void SetNumRead(int value);
    static void SetSegment(int value);
    static void SetParameter(double value);
    static void SetDblDat(int count, const double* values);
    // The last position taken ("@xworld", "@yworld", "@zworld") and that position as input
    // handling flattens it ("@xinput", "@yinput", "@zinput"); until one is set they answer as
    // without a part (29).
    static void SetLastPosition(const ZVCoord& world, const ZVCoord& input);
};
