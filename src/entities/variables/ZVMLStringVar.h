#pragma once
// A macro variable holding one text. Read as a whole without indices; read and written as
// character codes (signed 8-bit) with exactly one index, where the index equal to the length reads
// the terminating 0 and writing a 0 cuts the text there.
#include "entities/variables/ZVMLVar.h"

class ZVMLStringVar : public ZVMLVar {
public:
    ZVMLStringVar() = default;
    ZVMLStringVar(std::string name, std::string value) : ZVMLVar(std::move(name)), value_(std::move(value)) {}
    const char* GetRuntimeClass() const override { return "ZVMLStringVar"; }
    void Serialize(ZVArchive& ar) override;
    int SetNumericValue(double value, double& stored, const std::vector<int>* indices) override;
    int GetNumericValue(double& value, const std::vector<int>* indices) override;
    int SetStringValue(const std::string& value, const std::vector<int>* indices) override;
    int GetStringValue(std::string& value, const std::vector<int>* indices) override;

    const std::string& GetValue() const { return value_; }
    void SetValue(std::string value) { value_ = std::move(value); }

private:
    std::string value_;
};
