/*
 * Declares a variable whose value can be reached in two ways: directly through GetValue and
 * SetValue, or through the numeric overrides, which take an index list and report a result code.
 */
#pragma once
// A macro variable holding one double; no indices.
#include "entities/variables/ZVMLVar.h"

class ZVMLDoubleVar : public ZVMLVar {
public:
    ZVMLDoubleVar() = default;
    ZVMLDoubleVar(std::string name, double value) : ZVMLVar(std::move(name)), value_(value) {}
    const char* GetRuntimeClass() const override { return "ZVMLDoubleVar"; }
    void Serialize(ZVArchive& ar) override;
    int SetNumericValue(double value, double& stored, const std::vector<int>* indices) override;
    int GetNumericValue(double& value, const std::vector<int>* indices) override;

    double GetValue() const { return value_; }
    void SetValue(double value) { value_ = value; }

private:
    double value_ = 0.0;
};
