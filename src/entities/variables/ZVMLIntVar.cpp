/*
 * Stores, sets and reads a single int through the double-based numeric interface, refusing calls
 * that bring indices.
 */
#include "entities/variables/ZVMLIntVar.h"

#include "platform/storage/ZVArchive.h"

void ZVMLIntVar::Serialize(ZVArchive& ar) {
    ZVMLVar::Serialize(ar);
    ZVArchiveExchange(ar).Exchange(value_);
}

int ZVMLIntVar::SetNumericValue(double value, double& stored, const std::vector<int>* indices) {
    if (!NoIndices(indices)) return kZVMLBadIndices;
    value_ = TruncateToInt(value);
    // Read back from the int member, so the caller sees what was really kept.
    stored = value_;
    return kZVMLDone;
}

int ZVMLIntVar::GetNumericValue(double& value, const std::vector<int>* indices) {
    if (!NoIndices(indices)) return kZVMLBadIndices;
    value = value_;
    return kZVMLDone;
}
