/*
 * Stores, sets and reads a single double, refusing any call that brings indices before anything is
 * changed.
 */
#include "entities/variables/ZVMLDoubleVar.h"

#include "platform/storage/ZVArchive.h"

void ZVMLDoubleVar::Serialize(ZVArchive& ar) {
    // The base part comes first in the archive, so this order is part of the stored layout.
    ZVMLVar::Serialize(ar);
    ZVArchiveExchange(ar).Exchange(value_);
}

int ZVMLDoubleVar::SetNumericValue(double value, double& stored, const std::vector<int>* indices) {
    if (!NoIndices(indices)) return kZVMLBadIndices;
    value_ = value;
    stored = value_;
    return kZVMLDone;
}

int ZVMLDoubleVar::GetNumericValue(double& value, const std::vector<int>* indices) {
    if (!NoIndices(indices)) return kZVMLBadIndices;
    value = value_;
    return kZVMLDone;
}
