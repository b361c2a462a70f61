#pragma once
// A transform handed to extension modules: the stored values of a ZVMatrix (none for the identity,
// one for a standard view code, up to 16 for a full matrix), no base class. The operations that
// need the matrix arithmetic are done on a ZVMatrix copy by the layers above the core.
#include <vector>

class ZVSMatrix {
public:
    ZVSMatrix() = default;
    explicit ZVSMatrix(const double (&values)[16]) { *this = values; }
    explicit ZVSMatrix(const double (&values)[4][4]) { *this = values; }
    ZVSMatrix& operator=(const double (&values)[16]);
    ZVSMatrix& operator=(const double (&values)[4][4]);

    // The stored form as a ZVMatrix keeps it (0 to 16 values); false for more than 16.
    bool SetStoredValues(const std::vector<double>& values);
    const std::vector<double>& StoredValues() const { return values_; }

    // Codes 1 to 8 only: 1 stores nothing (the identity), 2 to 8 store the code; others change nothing.
    void SetStandardView(int code);
    // 1 when nothing is stored, the code when one value is stored, else -1. The caller optimises
    // the matrix first when a full matrix may hold a standard view.
    int GetStandardView() const;

private:
    std::vector<double> values_;
};
