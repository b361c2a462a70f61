/*
 * Keeps the values in one process-wide vector, number n at index n - 1, which the other methods
 * reach through Values() without locking.
 */
#include "entities/object/ZVNumberedValues.h"

#include <algorithm>

std::vector<double>& ZVNumberedValues::Values() {
    static std::vector<double> values;
    return values;
}

void ZVNumberedValues::Set(unsigned number, double value) {
    if (number == 0) return;
    std::vector<double>& v = Values();
    // Set(5, x) on an empty vector makes five entries, so Has(1) to Has(4) also turn true and
    // Count() gives 5.
    if (v.size() < number) v.resize(number, 0.0);
    v[number - 1] = value;
}

void ZVNumberedValues::SetFirst(const std::vector<double>& values) {
    std::vector<double>& v = Values();
    if (v.size() < values.size()) v.resize(values.size(), 0.0);
    std::copy(values.begin(), values.end(), v.begin());
}

double ZVNumberedValues::Get(unsigned number) {
    return Has(number) ? Values()[number - 1] : 0.0;
}

bool ZVNumberedValues::Has(unsigned number) {
    return number != 0 && number <= Values().size();
}

unsigned ZVNumberedValues::Count() {
    return static_cast<unsigned>(Values().size());
}

void ZVNumberedValues::Clear() {
    Values().clear();
}
