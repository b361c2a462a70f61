#pragma once
// What the expression engine reads and changes outside itself: macro variables, unit conversion
// into the active part's units, and the message for a variable that cannot be read. The variable
// store and the part document plug in here; the engine itself keeps no variables. Every method
// answers with the variable layer's result codes (0 done; anything else refused), and the
// defaults answer as a run with no variables and no part document would.
#include <string>
#include <string_view>
#include <vector>

class ZVMLEnvironment {
public:
    virtual ~ZVMLEnvironment() = default;

    // Reads. `indices` is null for a plain name, else one entry per bracket group.
    virtual int GetValue(const std::string& name, const std::vector<int>* indices, double& value);
    virtual int GetValue(const std::string& name, const std::vector<int>* indices, int& value);
    // Number of elements of the variable, 0 for a name that denotes none.
    virtual int GetVariableSize(const std::string& name);

    // Plain stores. `stored` receives the value as the variable keeps it.
    virtual int SetValue(const std::string& name, double value, double& stored);
    virtual int SetValue(const std::string& name, int value);
    virtual int SetValue(const std::string& name, const std::string& text);
    // One-index stores: the double-array, int-array and string-array element forms.
    virtual int SetValue(const std::string& name, int index, double value, double& stored);
    virtual int SetValue(const std::string& name, int index, int value);
    virtual int SetValue(const std::string& name, int index, const std::string& text);
    // Stores into an array of exactly indices.size() (two or more) dimensions.
    virtual int SetElement(const std::string& name, const std::vector<int>& indices, double value,
                           double& stored);
    virtual int SetElementText(const std::string& name, const std::vector<int>& indices,
                               const std::string& text);

    // Declarations by type code (1-8 int, 9-10 double, 11 string, 12 string list, 14-18 handles).
    virtual int AddVariable(const std::string& name, int typeCode);
    // An array of the type code's kind (int, double or string) with no dimensions yet.
    virtual int AddArrayVariable(const std::string& name, int typeCode);
    virtual int DeleteVariable(const std::string& name);
    // Gives an existing array variable these dimension sizes, then, when `initial` is given,
    // copies it into the first elements (numeric arrays only; an int array truncates).
    virtual int DimensionArray(const std::string& name, const std::vector<int>& sizes,
                               const std::vector<double>* initial);

    // Converts a length from a unit code (0 inch, 1 mm, 2 foot, 3 cm, 4 yard, 5 metre) into the
    // active part's units; false, with the value untouched, when there is no active part.
    virtual bool ConvertFromUnit(double& value, int unitCode);

    // Tells the user that a variable could be read neither as a double nor as an int.
    virtual void ReportUnreadable(std::string_view name);
};
