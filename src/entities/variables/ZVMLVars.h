#pragma once
// The macro variable store that the calculator, the interpreter and extension modules use: one
// global map for the program, and for names beginning with '%' the variables of a part document
// (the document the caller passes, seen through its context: the active part, null when there is
// none, which gives 30; while a referenced part is edited in context, that part's variables serve).
// Names beginning with '@' are the read-only system variables: reads go there, the rest refuse.
// Global names carry their kind's marks: texts and text arrays "$name", text lists "$$name".
// Every operation answers a ZVMLCode unless said otherwise. Only the user-interface thread uses it.
#include <cstdint>
#include <string>
#include <vector>

class ZVMLArrayVar;
class ZVMLVar;
class ZVDocumentContext;

class ZVMLVars {
public:
    // The kind a missing variable is created as; -1 looks up only.
    enum Type {
        kLookUp = -1,
        kDouble = 0,
        kString = 1,
        kStringList = 2,
        kInt = 3,
        kDoubleArray = 4,
        kStringArray = 5,
        kIntArray = 6,
        kDrawInstHandle = 7,
        kEntityHandle = 8,
        kLocationHandle = 9,
        kLevelHandle = 10,
        kLayoutHandle = 11,
    };
    using Indices = std::vector<int>;

    static int AddVariable(const std::string& name, int value, ZVMLVar*& var, ZVDocumentContext* doc);
    static int AddVariable(const std::string& name, double value, ZVMLVar*& var, ZVDocumentContext* doc);
    static int AddVariable(const std::string& name, const std::string& value, ZVMLVar*& var,
                           ZVDocumentContext* doc);
    static int AddVariable(const std::string& name, const std::vector<std::string>& value, ZVMLVar*& var,
                           ZVDocumentContext* doc);
    // kind: 14 layout, 15 level, 16 location, 17 entity, 18 drawing instance.
    static int AddHandle(const std::string& name, int kind, ZVMLVar*& var, ZVDocumentContext* doc);
    static int AddArrayVariable(const std::string& name, Type type, ZVMLArrayVar*& var,
                                ZVDocumentContext* doc);
    template <typename V>
    static int AddVariable(const std::string& name, const V& value, ZVDocumentContext* doc) {
        ZVMLVar* var = nullptr;
        return AddVariable(name, value, var, doc);
    }
    static int AddHandle(const std::string& name, int kind, ZVDocumentContext* doc);

    static bool VariableExists(const std::string& name, ZVDocumentContext* doc);
    static int GetVariable(const std::string& name, ZVMLVar*& var, ZVDocumentContext* doc, Type type);
    // Changes whenever a global variable is made, replaced or removed: while it stays the same, a
    // global name goes on naming the variable GetVariable found for it.
    static std::uint64_t Generation();
    // Elements of an array, strings of a list, characters of a text, 1 for others; 0 for none.
    static int GetVariableSize(const std::string& name, ZVDocumentContext* doc);

    static int GetValue(ZVMLVar* var, double& value, const Indices* indices);
    static int GetValue(ZVMLVar* var, int& value, const Indices* indices);
    static int GetValue(ZVMLVar* var, std::string& value, const Indices* indices);
    static int GetValue(const std::string& name, double& value, ZVDocumentContext* doc,
                        const Indices* indices);
    // A number read as int is converted toward zero; a refused read of a variable still gives 0.
    static int GetValue(const std::string& name, int& value, ZVDocumentContext* doc, const Indices* indices);
    static int GetValue(const std::string& name, std::string& value, ZVDocumentContext* doc,
                        const Indices* indices);
    static int GetValue(const std::string& name, std::vector<std::string>& values, ZVDocumentContext* doc);
    static int GetValue(const std::string& name, int index, double& value, ZVDocumentContext* doc);
    static int GetValue(const std::string& name, int index, std::string& value, ZVDocumentContext* doc);
    static int GetValue(const std::string& name, int index, int& value, ZVDocumentContext* doc);

    static int SetValue(ZVMLVar* var, double value, double& stored, const Indices* indices);
    static int SetValue(ZVMLVar* var, int value, const Indices* indices);
    static int SetValue(ZVMLVar* var, const std::string& value, const Indices* indices);
    // The by-name setters create a missing variable of the value's kind first (and leave it
    // created when the value is then refused).
    static int SetValue(const std::string& name, double value, double& stored, ZVDocumentContext* doc,
                        const Indices* indices);
    static int SetValue(const std::string& name, const std::string& value, ZVDocumentContext* doc,
                        const Indices* indices);
    static int SetValue(const std::string& name, int value, ZVDocumentContext* doc, const Indices* indices);
    static int SetValue(const std::string& name, const std::vector<std::string>& values,
                        ZVDocumentContext* doc);
    static int SetValue(const std::string& name, int index, double value, ZVDocumentContext* doc);
    static int SetValue(const std::string& name, int index, const std::string& value, ZVDocumentContext* doc);
    static int SetValue(const std::string& name, int index, int value, ZVDocumentContext* doc);

    static int DeleteVariable(const std::string& name, ZVDocumentContext* doc);  // 0 also when there was none
    // With a scope: all of its variables; with null: all global ones (at program exit).
    static void ClearAllVariables(ZVDocumentContext* doc);
};
