#pragma once
// A macro variable holding a list of texts and a current index. Text access without indices
// reads or replaces the current element; one index inside the list first makes it current (an
// index outside leaves the current one as it was). The current index is not stored with the part.
#include "entities/variables/ZVMLVar.h"

class ZVMLStringListVar : public ZVMLVar {
public:
    ZVMLStringListVar() = default;
    ZVMLStringListVar(std::string name, const std::vector<std::string>& values)
        : ZVMLVar(std::move(name)), values_(values) {}
    const char* GetRuntimeClass() const override { return "ZVMLStringListVar"; }
    void Serialize(ZVArchive& ar) override;
    int SetStringValue(const std::string& value, const std::vector<int>* indices) override;
    int GetStringValue(std::string& value, const std::vector<int>* indices) override;

    unsigned GetSize() const { return static_cast<unsigned>(values_.size()); }
    void SetSize(unsigned size);  // a current index at or past the new size goes back to 0
    const std::vector<std::string>& GetValues() const { return values_; }
    void SetValues(const std::vector<std::string>& values);
    unsigned GetCurrentIndex() const { return current_; }
    int SetCurrentIndex(unsigned index);  // 0, or -1 (and no change) when not below the size
    std::string GetCurrentValue() const;  // empty when the list is
    void SetCurrentValue(const std::string& value);

    // Element `index` without changing the current index: 0, or 70 outside the list.
    int GetValue(unsigned index, std::string& value) const;
    int SetValue(unsigned index, const std::string& value);

private:
    int SelectByIndices(const std::vector<int>* indices);

    std::vector<std::string> values_;
    unsigned current_ = 0;
};
