/*
 * Keeps numbered values in one process-wide vector, where the value numbered n sits at element n -
 * 1.
 */
#include "entities/ZVMLSystemVars.h"

std::vector<double>& ZVMLSystemVars::Values() {
    static std::vector<double> values;
    return values;
}

void ZVMLSystemVars::SetNumberedValue(unsigned index, double value) {
    if (index == 0) return;
    std::vector<double>& v = Values();
    // Setting number 5 in an empty list makes five values, the first four 0.0.
    if (v.size() < index) v.resize(index, 0.0);
    v[index - 1] = value;
}

double ZVMLSystemVars::GetNumberedValue(unsigned index) {
    const std::vector<double>& v = Values();
    return index == 0 || index > v.size() ? 0.0 : v[index - 1];
}

unsigned ZVMLSystemVars::NumberedValueCount() { return static_cast<unsigned>(Values().size()); }

void ZVMLSystemVars::ClearNumberedValues() { Values().clear(); }
