#pragma once
// Stand-in for the macro runtime's numbered result values until the macro interpreter lands (its
// ZVMLSystemVars replaces this file): verify commands publish each shown value here, and macros
// read them back by number.
#include <vector>

class ZVMLSystemVars {
public:
    // Index is 1-based; the array grows as needed. Index 0 is ignored.
    static void SetNumberedValue(unsigned index, double value);
    static double GetNumberedValue(unsigned index);  // 0 for a value never set
    static unsigned NumberedValueCount();
    static void ClearNumberedValues();

private:
    static std::vector<double>& Values();
};
