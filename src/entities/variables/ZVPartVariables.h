#pragma once
// The macro variables of one part document: every name begins with '%', texts and text arrays
// carry '$' after it ("%$name") and text lists two ("%$$name"); a name given without its marks
// gets them when it is created, and look-ups add only the '%'. The store owns its variables and
// travels with the part as the "ZVMLVars" stream. It is not part of the object store, so undo and
// redo leave it alone. Which document's store a call reaches (the part being edited in context)
// is the document's business; this class is one store.
#include "base/ZVResult.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class ZVMLArrayVar;
class ZVMLVar;

class ZVPartVariables {
public:
    ZVPartVariables();
    ~ZVPartVariables();
    ZVPartVariables(const ZVPartVariables&) = delete;
    ZVPartVariables& operator=(const ZVPartVariables&) = delete;

    // Each answers 0 with `var` set to the new variable, or 32 empty name, 73 a name not allowed
    // for the kind (or only marks), 35 the name exists; nothing is created on failure.
    int AddVariable(std::string name, int value, ZVMLVar*& var);
    int AddVariable(std::string name, double value, ZVMLVar*& var);
    int AddVariable(std::string name, const char* text, ZVMLVar*& var);
    int AddVariable(std::string name, const std::vector<std::string>& list, ZVMLVar*& var);
    int AddHandle(std::string name, int kind, ZVMLVar*& var);  // kind 14..18, else 41
    int AddArrayVariable(std::string name, int kind, ZVMLArrayVar*& var);  // kind 4..6, else 41

    bool VariableExists(std::string name) const;
    // Finds the variable; a missing one is created when `kind` is 0..6 (double, text, text list,
    // int, double, text and int array), else 36. A name beginning with '@' gives 41.
    int GetVariable(std::string name, ZVMLVar*& var, int kind);
    int DeleteVariable(std::string name);  // 0 also when there was none; 32, 41 as above
    void ClearAllVariables();

    std::size_t Count() const { return vars_.size(); }
    // Visits the variables in name order.
    void ForEach(const std::function<void(const std::string& name, const ZVMLVar& var)>& visit) const;

    // The "ZVMLVars" stream. Handle variables refer to model objects and have no stored form:
    // they are left out, and `skipped` (when given) receives their number.
    std::vector<std::uint8_t> Write(std::size_t* skipped = nullptr) const;
    // Reads a stream and adds its variables, replacing those of the same name. A damaged or
    // foreign stream (also one with bytes after its last entry) is refused with a message naming
    // `partName` and leaves the store as it was.
    [[nodiscard]] ZVStatus Read(std::span<const std::uint8_t> bytes, const std::string& partName);

private:
    enum class Kind { kNumber, kText, kList, kHandle, kNumberArray, kTextArray };
    int PrepareName(std::string& name, Kind kind) const;
    using Maker = std::function<std::unique_ptr<ZVMLVar>(const std::string& storedName)>;
    int Create(std::string name, Kind kind, ZVMLVar*& out, const Maker& make);

    std::map<std::string, std::unique_ptr<ZVMLVar>> vars_;
};
