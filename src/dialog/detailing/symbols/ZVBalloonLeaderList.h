#pragma once
// The balloon page's leader list: five entries (none, one leader, several leaders, two leaders,
// stacked), of which the fourth is taken out for the balloon types 6 to 9. The entries stand for
// the balloon's leader type codes, in their own order.
namespace ZVBalloonLeaderList {

// How many entries the list has for a balloon type.
int Entries(int balloonType);
// The leader type code of an entry (0 for an entry the list does not have).
int Code(int entry, int entries);
// The entry that shows a leader type code (0, no leader, for a code the list does not offer).
int Entry(int code, int entries);

}  // namespace ZVBalloonLeaderList
