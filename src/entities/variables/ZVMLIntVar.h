#pragma once
// A macro variable holding one 32-bit int; numbers assigned to it are converted toward zero.
#include "entities/variables/ZVMLVar.h"

class ZVMLIntVar : public ZVMLVar {
public:
    ZVMLIntVar() = default;
    ZVMLIntVar(std::string name, int value) : ZVMLVar(std::move(name)), value_(value) {}
    const char* GetRuntimeClass() const override { return "ZVMLIntVar"; }
    void Serialize(ZVArchive& ar) override;
    int SetNumericValue(double value, double& stored, const std::vector<int>* indices) override;
    int GetNumericValue(double& value, const std::vector<int>* indices) override;

    int GetValue() const { return value_; }
    void SetValue(int value) { value_ = value; }

private:
    int value_ = 0;
};
