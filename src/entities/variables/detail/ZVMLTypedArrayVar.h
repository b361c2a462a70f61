#pragma once
// The elements shared by the double, int and text arrays: kept in linear order, resized with the
// shape, read and written at the current indices or at one index of a one-dimensional array.
#include "platform/storage/ZVArchive.h"
#include "entities/variables/ZVMLArrayVar.h"

#include <algorithm>
#include <type_traits>

template <typename T>
class ZVMLTypedArrayVar : public ZVMLArrayVar {
public:
    using ZVMLArrayVar::ZVMLArrayVar;

    // A different number of dimensions empties the elements; the same number changes nothing.
    void SetNumDims(unsigned count) override {
        if (count == GetNumDims()) return;
        elements_.clear();
        ZVMLArrayVar::SetNumDims(count);
    }
    // The elements follow the shape even when `dim` is refused (they keep their linear places).
    int SetDimSize(unsigned dim, unsigned size) override {
        const int rc = ZVMLArrayVar::SetDimSize(dim, size);
        elements_.resize(ConvertArraySize());
        return rc;
    }

    // One-index access: 41 unless the array has exactly one dimension, 70 past the elements.
    int GetValue(unsigned index, T& value) const {
        if (GetNumDims() != 1) return kZVMLWrongKind;
        if (index >= elements_.size()) return kZVMLOutOfRange;
        value = elements_[index];
        return kZVMLDone;
    }
    int SetValue(unsigned index, T value) {
        if (GetNumDims() != 1) return kZVMLWrongKind;
        if (index >= elements_.size()) return kZVMLOutOfRange;
        elements_[index] = std::move(value);
        return kZVMLDone;
    }
    // Copies the first values over the first elements; the rest stay.
    int Initialize(const std::vector<T>& values) {
        std::copy_n(values.begin(), std::min(values.size(), elements_.size()), elements_.begin());
        return kZVMLDone;
    }
    T GetCurrentValue() const {
        const std::size_t i = ConvertCurrentIndex();
        return i < elements_.size() ? elements_[i] : T{};
    }
    void SetCurrentValue(T value) {
        const std::size_t i = ConvertCurrentIndex();
        if (i < elements_.size()) elements_[i] = std::move(value);
    }
    const std::vector<T>& Elements() const { return elements_; }

    void Serialize(ZVArchive& ar) override {
        ZVMLArrayVar::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteCount(elements_.size());
            for (const T& e : elements_) Write(ar, e);
            return;
        }
        const std::size_t n = ar.ReadCount(kMinBytes);
        if (ar.Failed()) return;
        // An array that was never shaped holds no elements; any other must hold exactly its size,
        // or element access would run past the stored values.
        if (n != ConvertArraySize() && !(GetNumDims() == 0 && n == 0)) {
            ar.Fail("an array holds " + std::to_string(n) + " elements where its dimensions give " +
                    std::to_string(ConvertArraySize()));
            return;
        }
        std::vector<T> elements(n);
        for (std::size_t i = 0; i < n && !ar.Failed(); ++i) elements[i] = Read(ar);
        elements_ = std::move(elements);
    }

protected:
    // The element at the given indices (none: the current ones), which become current: 29 for
    // unacceptable indices, 70 for an array whose elements do not reach them (never shaped).
    int Select(const std::vector<int>* indices, std::size_t& linear) {
        if (const int rc = SetIndices(indices); rc != kZVMLDone) return rc;
        linear = ConvertCurrentIndex();
        return linear < elements_.size() ? kZVMLDone : kZVMLOutOfRange;
    }
    std::vector<T> elements_;

private:
    static constexpr std::size_t kMinBytes = std::is_same_v<T, double> ? 8 : std::is_same_v<T, int> ? 4 : 1;
    static void Write(ZVArchive& ar, const T& e) {
        if constexpr (std::is_same_v<T, double>) {
            ar.WriteDouble(e);
        } else if constexpr (std::is_same_v<T, int>) {
            ar.WriteInt(e);
        } else {
            ar.WriteString(e);
        }
    }
    static T Read(ZVArchive& ar) {
        if constexpr (std::is_same_v<T, double>) {
            return ar.ReadDouble();
        } else if constexpr (std::is_same_v<T, int>) {
            return ar.ReadInt();
        } else {
            return ar.ReadString();
        }
    }
};
