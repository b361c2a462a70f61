#pragma once
// The shape of an array macro variable: its dimension sizes and one current index per dimension
// (the last index varies fastest). The typed arrays add the elements; this base holds none, so
// its value operations refuse (41). The current indices are not stored with the part.
#include "entities/variables/ZVMLVar.h"

#include <cstddef>

class ZVMLArrayVar : public ZVMLVar {
public:
    // Most elements an array may have: a macro asking for more is refused rather than
    // exhausting memory.
    static constexpr std::size_t kMaxElements = std::size_t{1} << 24;

    ZVMLArrayVar() = default;
    explicit ZVMLArrayVar(std::string name) : ZVMLVar(std::move(name)) {}
    const char* GetRuntimeClass() const override { return "ZVMLArrayVar"; }
    void Serialize(ZVArchive& ar) override;

    // Resizes both lists to `count` (new sizes 0) and sets every current index to 0.
    virtual void SetNumDims(unsigned count);
    // 0, or 70 when `dim` is not a dimension or the array would grow past kMaxElements.
    virtual int SetDimSize(unsigned dim, unsigned size);

    unsigned GetNumDims() const { return static_cast<unsigned>(sizes_.size()); }
    int GetDimSize(unsigned dim) const;   // -1 when `dim` is not a dimension
    int SetDimIndex(unsigned dim, unsigned index);  // 0, or 29
    int GetDimIndex(unsigned dim) const;  // -1 when `dim` is not a dimension
    // None (null or empty) keeps the current indices; else one per dimension, each below its size
    // (29 otherwise, nothing changed).
    int SetIndices(const std::vector<int>* indices);
    std::size_t ConvertCurrentIndex() const;  // linear index of the current indices
    std::size_t ConvertArraySize() const;     // product of the sizes; 1 without dimensions

protected:
    // The element count with dimension `dim` resized to `size` (any other `dim`: as it is);
    // above kMaxElements when it would pass it.
    std::size_t SizeWith(unsigned dim, unsigned size) const;

private:
    std::vector<int> sizes_;
    std::vector<int> current_;
};
