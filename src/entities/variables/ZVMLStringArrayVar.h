/*
 * Adds whole-text reads and writes to the typed array base; the base holds the elements and picks
 * one from the indices, so this class adds no state.
 */
#pragma once
// A macro array of texts over any number of dimensions.
#include "entities/variables/detail/ZVMLTypedArrayVar.h"

#include <string>

class ZVMLStringArrayVar : public ZVMLTypedArrayVar<std::string> {
public:
    ZVMLStringArrayVar() = default;
    explicit ZVMLStringArrayVar(std::string name) : ZVMLTypedArrayVar<std::string>(std::move(name)) {}
    const char* GetRuntimeClass() const override { return "ZVMLStringArrayVar"; }
    int SetStringValue(const std::string& value, const std::vector<int>* indices) override;
    int GetStringValue(std::string& value, const std::vector<int>* indices) override;
};
