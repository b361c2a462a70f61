/*
 * Reads and writes single doubles of the array: Select turns the indices into a position, and on
 * any code but kZVMLDone both methods return it with elements and outputs untouched.
 */
#include "entities/variables/ZVMLDoubleArrayVar.h"

int ZVMLDoubleArrayVar::SetNumericValue(double value, double& stored, const std::vector<int>* indices) {
    std::size_t i = 0;
    if (const int rc = Select(indices, i); rc != kZVMLDone) return rc;
    elements_[i] = value;
    stored = value;
    return kZVMLDone;
}

int ZVMLDoubleArrayVar::GetNumericValue(double& value, const std::vector<int>* indices) {
    std::size_t i = 0;
    if (const int rc = Select(indices, i); rc != kZVMLDone) return rc;
    value = elements_[i];
    return kZVMLDone;
}
