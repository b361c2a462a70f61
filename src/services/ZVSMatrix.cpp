/*
 * Keeps a transform as a list whose length tells its kind, so each successful setter replaces the
 * list as a whole.
 */
#include "services/ZVSMatrix.h"

ZVSMatrix& ZVSMatrix::operator=(const double (&values)[16]) {
    values_.assign(values, values + 16);
    return *this;
}

ZVSMatrix& ZVSMatrix::operator=(const double (&values)[4][4]) {
    values_.assign(&values[0][0], &values[0][0] + 16);
    return *this;
}

bool ZVSMatrix::SetStoredValues(const std::vector<double>& values) {
    if (values.size() > 16) return false;
    values_ = values;
    return true;
}

void ZVSMatrix::SetStandardView(int code) {
    // Code 1 is kept as an empty list, which GetStandardView reads back as 1.
    if (code == 1) values_.clear();
    if (code >= 2 && code <= 8) values_.assign(1, double(code));
}

int ZVSMatrix::GetStandardView() const {
    if (values_.empty()) return 1;
    if (values_.size() == 1) return int(values_[0]);
    return -1;
}
