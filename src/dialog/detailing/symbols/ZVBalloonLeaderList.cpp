/*
 * Translates between leader list positions and leader type codes through two tables: entry 2 is
 * code 4 in both, while entry 3 is code 2 in the long list and code 3 in the short one.
 */
#include "dialog/detailing/symbols/ZVBalloonLeaderList.h"

namespace {

constexpr int kFive[] = {0, 1, 4, 2, 3};
constexpr int kFour[] = {0, 1, 4, 3};

}  // namespace

namespace ZVBalloonLeaderList {

int Entries(int balloonType) { return balloonType >= 6 && balloonType <= 9 ? 4 : 5; }

int Code(int entry, int entries) {
    if (entry < 0 || entry >= (entries == 4 ? 4 : 5)) return 0;
    return entries == 4 ? kFour[entry] : kFive[entry];
}

int Entry(int code, int entries) {
    const int n = entries == 4 ? 4 : 5;
    for (int entry = 0; entry < n; ++entry)
        if (Code(entry, n) == code) return entry;
    return 0;
}

}  // namespace ZVBalloonLeaderList
