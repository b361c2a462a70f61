#pragma once
// The detailing sheets as the commands and entities reach them: the centre-line sheet of the centre
// line command, the coordinate dimension sheet of the coordinate dimension command (placing) and of
// a placed coordinate dimension's Edit (editing), and the detail settings sheet of any other placed
// dimension's Edit. Registered once the main frame is made.
class ZVCoordinateDim;
class ZVPartDoc;
struct ZVCenterLineChoice;

namespace ZVDetailingRunners {

void Register();

// The sheets themselves, modal over the main window (tests call them with a timer that closes them).
bool RunCenterLine(ZVPartDoc& doc, ZVCenterLineChoice& choice);
bool EditCoordinateDim(ZVCoordinateDim& dim);

}  // namespace ZVDetailingRunners
