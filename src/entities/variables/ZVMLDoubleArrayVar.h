#pragma once
// A macro array of double values over any number of dimensions.
#include "entities/variables/detail/ZVMLTypedArrayVar.h"

#include <string>

class ZVMLDoubleArrayVar : public ZVMLTypedArrayVar<double> {
public:
    ZVMLDoubleArrayVar() = default;
    explicit ZVMLDoubleArrayVar(std::string name) : ZVMLTypedArrayVar<double>(std::move(name)) {}
    const char* GetRuntimeClass() const override { return "ZVMLDoubleArrayVar"; }
    int SetNumericValue(double value, double& stored, const std::vector<int>* indices) override;
    int GetNumericValue(double& value, const std::vector<int>* indices) override;
};
