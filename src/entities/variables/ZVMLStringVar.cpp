/*
 * Stores one text and lets numeric access treat it like a zero-terminated character buffer.
 * Whole-text calls refuse indices, and numeric calls refuse anything but exactly one. A refused
 * access returns kZVMLBadIndices with the text and the outputs unchanged.
 */
#include "entities/variables/ZVMLStringVar.h"

#include "platform/storage/ZVArchive.h"

void ZVMLStringVar::Serialize(ZVArchive& ar) {
    ZVMLVar::Serialize(ar);
    ZVArchiveExchange(ar).Exchange(value_);
}

int ZVMLStringVar::SetNumericValue(double value, double& stored, const std::vector<int>* indices) {
    if (!indices || indices->size() != 1) return kZVMLBadIndices;
    const int i = (*indices)[0];
    if (i < 0 || static_cast<std::size_t>(i) >= value_.size()) return kZVMLBadIndices;
    // The low eight bits are kept and read as signed: 200 is stored as -56, while 256 becomes 0
    // and so cuts the text.
    const auto c = static_cast<signed char>(TruncateToInt(value) & 0xFF);
    if (c == 0) {
        value_.resize(static_cast<std::size_t>(i));
    } else {
        value_[static_cast<std::size_t>(i)] = static_cast<char>(c);
    }
    stored = c;
    return kZVMLDone;
}

int ZVMLStringVar::GetNumericValue(double& value, const std::vector<int>* indices) {
    if (!indices || indices->size() != 1) return kZVMLBadIndices;
    const int i = (*indices)[0];
    // The bound is one looser than in SetNumericValue: for "abc", index 3 can be read but not
    // written.
    if (i < 0 || static_cast<std::size_t>(i) > value_.size()) return kZVMLBadIndices;
    value = static_cast<std::size_t>(i) == value_.size()
                ? 0.0
                : static_cast<double>(static_cast<signed char>(value_[static_cast<std::size_t>(i)]));
    return kZVMLDone;
}

int ZVMLStringVar::SetStringValue(const std::string& value, const std::vector<int>* indices) {
    if (!NoIndices(indices)) return kZVMLBadIndices;
    value_ = value;
    return kZVMLDone;
}

int ZVMLStringVar::GetStringValue(std::string& value, const std::vector<int>* indices) {
    if (!NoIndices(indices)) return kZVMLBadIndices;
    value = value_;
    return kZVMLDone;
}
