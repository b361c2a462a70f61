#pragma once
// The commands on placed part references: hide (41829), suppress (41836) and explode (41842) the
// references selected, each toggling its own state; place a picked reference on a picked plane
// (41827), which it then follows; and update every reference (41830), which asks first when the
// part's undo history would be discarded, reads again the design files changed on disk, applies
// the units' ratios again and leaves no undo history. Move (41834) and rotate (41838) drag a picked
// reference with the cursor (an exploded one collapsed) until a position is given, which it then
// keeps following when associative; backing up picks again, and every way out leaves it as it was.
// Edit in context (41835) begins editing the part a picked reference shows, or the part of a
// picked entity seen through references (the whole chain of references leading to it); 43659
// ends the edit. Rename (41826) gives a picked reference a new name (blanks around it trimmed, a
// blank name refused); delete (41833) deletes the references selected that allow it; the
// exploded position (41845) places a picked reference's exploded part at a position and explodes
// it. Replace (41844) makes a picked reference show a part of another design file, chosen by file
// and part; the path is kept relative to this part's design file when the user says so (asked
// only when that file has a path). Each change is one undo step. The
// selections and picks are recorded by their prompts; no statement of their own.
class ZVDBController;

// Each command's remembered position method.
struct ZVPartRefMethods {
    static int move, rotate, exploded;
};

class ZVPartRefCommands {
public:
    static constexpr unsigned kSetPlane = 41827, kHide = 41829, kUpdate = 41830, kMove = 41834,
                              kSuppress = 41836, kRotate = 41838, kExplode = 41842, kEditInContext = 41835,
                              kEndInContext = 43659, kRename = 41826, kDelete = 41833, kExplodedPos = 41845,
                              kReplace = 41844, kOpen = 41828, kEdit = 41832;
    static constexpr unsigned kHidePrompt = 10095, kSuppressPrompt = 10096, kExplodePrompt = 10097,
                              kPickPrompt = 10636, kPositionPrompt = 10512, kRotationPrompt = 10513, kPickThe = 10012, kPlaneName = 330,
                              kDiscardQuestion = 10641, kInContextPrompt = 10565, kPickedInInstance = 10547,
                              kNotInReference = 10562, kRenamePrompt = 10639, kNewNamePrompt = 10640,
                              kDeletePrompt = 10637, kExplodedPickPrompt = 10891, kExplodedPosPrompt = 10782,
                              kReplaceTitle = 296, kRelativeQuestion = 11095, kEditPrompt = 10638,
                              kOpenPrompt = 10820;

    static void Install();
    static void Uninstall();

    static bool OnToggle(ZVDBController& controller, unsigned id);
    static bool OnSetPlane(ZVDBController& controller);
    static bool OnMove(ZVDBController& controller, unsigned id);
    // 41828: the parts the selected references show open in windows of their own.
    static bool OnOpen(ZVDBController& controller);
    // 41832: a picked reference's attributes in the entity's sheet, one after another.
    static bool OnEdit(ZVDBController& controller);
    static bool OnEditInContext(ZVDBController& controller);
    static bool OnEndInContext(ZVDBController& controller);
    static bool OnRename(ZVDBController& controller);
    static bool OnDelete(ZVDBController& controller);
    static bool OnExplodedPos(ZVDBController& controller);
    static bool OnReplace(ZVDBController& controller);
    static bool OnUpdate(ZVDBController& controller);
};
