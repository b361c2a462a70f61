#pragma once
// The expression engine's environment in a macro run: the program's macro variables, the "%"
// variables of one part document and the "@" system variables (all through ZVMLVars), and unit
// conversion into that part's units. It shows no messages: a run reports its own errors.
#include "macro/ZVMLEnvironment.h"

class ZVPartDoc;

class ZVMLVarsEnvironment : public ZVMLEnvironment {
public:
    // Keeps a pointer to the document for its own lifetime; null: no part ("%" names refused).
    explicit ZVMLVarsEnvironment(ZVPartDoc* doc) : doc_(doc) {}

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
    int DimensionArray(const std::string& name, const std::vector<int>& sizes,
                       const std::vector<double>* initial) override;
    bool ConvertFromUnit(double& value, int unitCode) override;
    void ReportUnreadable(std::string_view name) override;

private:
    ZVPartDoc* doc_;
};
