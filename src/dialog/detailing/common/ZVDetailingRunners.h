#pragma once
// The detailing sheets as the commands and entities reach them: the centre-line sheet of the centre
// line command, the coordinate dimension sheet of the coordinate dimension command (placing) and of
// a placed coordinate dimension's Edit (editing), the point target sheet of the point target command,
// the balloon sheet of the balloon command and of a placed balloon's Edit, and the detail settings sheet
// of any other placed dimension's Edit. Registered once the main frame is made, with every other
// dialog (ZVDialogRunners in the window layer).
class ZVCoordinateDim;
class ZVPartDoc;
struct ZVCenterLineChoice;

namespace ZVDetailingRunners {

void Register();

// The sheets themselves, modal over the main window (tests call them with a timer that closes them).
bool RunCenterLine(ZVPartDoc& doc, ZVCenterLineChoice& choice);
bool EditCoordinateDim(ZVCoordinateDim& dim);
// The colour picker over the part's palette with its set-from-entity loop (prompt 10624): 1 with
// `colour` chosen or taken from the picked entity, 2 cancelled. A null part: no entity to pick.
int RunColourPicker(ZVPartDoc* doc, int& colour);

}  // namespace ZVDetailingRunners
