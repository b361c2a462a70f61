/*
 * Keeps a list of texts whose current index moves as a side effect of indexed text access. Every
 * change of the list or index leaves current_ either below the size or at 0, so it names an
 * element unless the list is empty. Both text accessors depend on this through SelectByIndices.
 */
#include "entities/variables/ZVMLStringListVar.h"

#include "platform/storage/ZVArchive.h"

void ZVMLStringListVar::Serialize(ZVArchive& ar) {
    ZVMLVar::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(values_.size());
        for (const std::string& s : values_) ar.WriteString(s);
        return;
    }
    const std::size_t n = ar.ReadCount(1);
    std::vector<std::string> values;
    values.reserve(n);
    // The loop ends once the archive reports failure, so a damaged stream can leave fewer than n
    // texts, the last being whatever the failing read returned.
    for (std::size_t i = 0; i < n && !ar.Failed(); ++i) values.push_back(ar.ReadString());
    values_ = std::move(values);
    current_ = 0;
}

void ZVMLStringListVar::SetSize(unsigned size) {
    values_.resize(size);
    if (current_ >= size) current_ = 0;
}

void ZVMLStringListVar::SetValues(const std::vector<std::string>& values) {
    values_ = values;
    if (current_ >= values_.size()) current_ = 0;
}

int ZVMLStringListVar::SetCurrentIndex(unsigned index) {
    if (index >= values_.size()) return -1;
    current_ = index;
    return 0;
}

std::string ZVMLStringListVar::GetCurrentValue() const {
    return current_ < values_.size() ? values_[current_] : std::string();
}

void ZVMLStringListVar::SetCurrentValue(const std::string& value) {
    if (current_ < values_.size()) values_[current_] = value;
}

int ZVMLStringListVar::GetValue(unsigned index, std::string& value) const {
    if (index >= values_.size()) return kZVMLOutOfRange;
    value = values_[index];
    return kZVMLDone;
}

int ZVMLStringListVar::SetValue(unsigned index, const std::string& value) {
    if (index >= values_.size()) return kZVMLOutOfRange;
    values_[index] = value;
    return kZVMLDone;
}

// An index outside the list is not an error here: with three texts and current index 1, index 5
// still selects element 1. Out of range is answered for an empty list.
int ZVMLStringListVar::SelectByIndices(const std::vector<int>* indices) {
    if (!NoIndices(indices)) {
        if (indices->size() != 1) return kZVMLBadIndices;
        const int i = (*indices)[0];
        if (i >= 0 && static_cast<std::size_t>(i) < values_.size()) current_ = static_cast<unsigned>(i);
    }
    return current_ < values_.size() ? kZVMLDone : kZVMLOutOfRange;
}

int ZVMLStringListVar::SetStringValue(const std::string& value, const std::vector<int>* indices) {
    if (const int rc = SelectByIndices(indices); rc != kZVMLDone) return rc;
    values_[current_] = value;
    return kZVMLDone;
}

int ZVMLStringListVar::GetStringValue(std::string& value, const std::vector<int>* indices) {
    if (const int rc = SelectByIndices(indices); rc != kZVMLDone) return rc;
    value = values_[current_];
    return kZVMLDone;
}
