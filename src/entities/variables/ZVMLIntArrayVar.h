#pragma once
// A macro array of int values over any number of dimensions.
#include "entities/variables/detail/ZVMLTypedArrayVar.h"

#include <string>

class ZVMLIntArrayVar : public ZVMLTypedArrayVar<int> {
public:
    ZVMLIntArrayVar() = default;
    explicit ZVMLIntArrayVar(std::string name) : ZVMLTypedArrayVar<int>(std::move(name)) {}
    const char* GetRuntimeClass() const override { return "ZVMLIntArrayVar"; }
    int SetNumericValue(double value, double& stored, const std::vector<int>* indices) override;
    int GetNumericValue(double& value, const std::vector<int>* indices) override;
};
