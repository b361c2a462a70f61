#pragma once
// The expression engine's environment in a macro run: the program's macro variables, the "%"
// variables of one part document and the "@" system variables (all through ZVMLVars; the part
// variables among them read that part), and unit conversion into that part's units. It shows no
// messages: a run reports its own errors.
#include "macro/ZVMLEnvironment.h"
#include "macro/ZVMLPartSettings.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

class ZVMLVar;
class ZVPartDoc;

class ZVMLVarsEnvironment : public ZVMLEnvironment {
public:
    // Keeps a pointer to the document for its own lifetime; null: no part ("%" names refused).
    explicit ZVMLVarsEnvironment(ZVPartDoc* doc);

    // Bytes that the variables declared, dimensioned and filled through this environment may hold
    // (their elements and texts, and a small fixed cost each); none by default. A declaration or
    // store that would go over is refused with 48, and from then on OverBudget() is true.
    void SetMemoryBudget(std::size_t bytes) { budget_ = bytes; }
    bool OverBudget() const { return overBudget_; }

    int GetValue(const std::string& name, const std::vector<int>* indices, double& value) override;
    int GetValue(const std::string& name, const std::vector<int>* indices, int& value) override;
    int GetVariableSize(const std::string& name) override;
    int SetValue(const std::string& name, double value, double& stored) override;
    int SetValue(const std::string& name, int value) override;
    int SetValue(const std::string& name, const std::string& text) override;
    int SetValue(const std::string& name, int index, double value, double& stored) override;
    int SetValue(const std::string& name, int index, int value) override;
    int SetValue(const std::string& name, int index, const std::string& text) override;
    int SetElement(const std::string& name, const std::vector<int>& indices, double value,
                   double& stored) override;
    int SetElementText(const std::string& name, const std::vector<int>& indices,
                       const std::string& text) override;
    int AddVariable(const std::string& name, int typeCode) override;
    int AddArrayVariable(const std::string& name, int typeCode) override;
    int DeleteVariable(const std::string& name) override;
    // CLEAR and a declaration of the same names in one: when each name is a variable of this
    // environment (a plain name, declared here) of the kind `typeCode` declares, each takes the
    // value a new declaration gives, and the answer is true. Otherwise nothing changes and the
    // answer is false: clearing and declaring then go their own ways.
    // `memo`, kept by the caller for the same names, holds what an answer true found: a later
    // Redeclare with it looks nothing up again while no variable was made, removed or reckoned anew.
    struct Redeclared {
        std::vector<ZVMLVar*> vars;
        int typeCode = 0;
        std::uint64_t generation = 0;  // ZVMLVars::Generation() then
        std::uint64_t holdings = 0;    // holdings_ then
    };
    [[nodiscard]] bool Redeclare(const std::vector<std::string>& names, int typeCode,
                                 Redeclared* memo = nullptr);
    int DimensionArray(const std::string& name, const std::vector<int>& sizes,
                       const std::vector<double>* initial) override;
    bool ConvertFromUnit(double& value, int unitCode) override;
    void ReportUnreadable(std::string_view name) override;

private:
    int Declare(const std::string& name, int typeCode);
    std::size_t Held(const std::string& name) const;
    // Whether `name` may hold `bytes` from now on; false (and over budget) when that is too much.
    bool Fits(const std::string& name, std::size_t bytes);
    void Hold(const std::string& name, std::size_t bytes);  // 0 forgets the name

    ZVPartDoc* doc_;
    std::unordered_map<std::string, std::size_t> held_;
    std::uint64_t holdings_ = 1;  // changes with every change of held_
    std::size_t total_ = 0;
    std::size_t budget_ = static_cast<std::size_t>(-1);
    bool overBudget_ = false;
    std::optional<ZVMLPartSettings> settings_;  // what "@" part variables read; none without a part
};
