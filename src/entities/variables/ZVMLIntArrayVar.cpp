/*
 * Reads and writes single ints of the array through the double-based numeric interface, leaving
 * everything untouched when Select fails.
 */
#include "entities/variables/ZVMLIntArrayVar.h"

int ZVMLIntArrayVar::SetNumericValue(double value, double& stored, const std::vector<int>* indices) {
    std::size_t i = 0;
    if (const int rc = Select(indices, i); rc != kZVMLDone) return rc;
    elements_[i] = TruncateToInt(value);
    // Hands back the int that was kept, which can differ from the value passed in.
    stored = elements_[i];
    return kZVMLDone;
}

int ZVMLIntArrayVar::GetNumericValue(double& value, const std::vector<int>* indices) {
    std::size_t i = 0;
    if (const int rc = Select(indices, i); rc != kZVMLDone) return rc;
    value = elements_[i];
    return kZVMLDone;
}
