#pragma once
// The program's numbered result values: verify texts publish each value they show under its line
// number, and macros read them back as "@1", "@2", ... (ZVMLSystemVars). Numbers are 1-based;
// number 0 is never stored. The values are the program's, not a part's: one user-interface thread
// writes and reads them.
#include <vector>

class ZVNumberedValues {
public:
    // Grows the values as needed (the new ones between read 0); number 0 is ignored.
    static void Set(unsigned number, double value);
    // Stores the values as numbers 1, 2, ...; higher numbers keep their values.
    static void SetFirst(const std::vector<double>& values);
    static double Get(unsigned number);  // 0 for a number never set (and for 0)
    static bool Has(unsigned number);    // 1..Count()
    static unsigned Count();
    static void Clear();

private:
    static std::vector<double>& Values();
};
