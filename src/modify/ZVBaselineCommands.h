#pragma once
// The changes of baseline dimension sets already in the part, one handler for six commands. Each
// asks for a dimension of a set (recorded under BaseDim) and then:
// - 41318 adds dimensions to the set (a child picked stands for its base): a measured point each
//   (P), and where the set's style places texts one by one, the text (locText) while the new
//   dimension follows the cursor. Each addition is one undo step and records
//   ADDBASEDIM BaseDim, P, , locText; backing up from the text leaves the set as it was.
// - 41319 gives the set another spacing (Offset); a set whose texts are staggered keeps no spacing
//   and refuses it (10269). Records BASEDIMSET BaseDim, "OFFSET", Offset.
// - 41324 deletes a dimension that carries no others (a base with children is refused, 10267).
// - 41325 realigns the set's texts, which then hang on no location.
// - 41332 moves a child to a new measured point, its text placed again as for an addition
//   (a base is refused, 10267). Records MOVEBASEDIM id, P, locText.
// - 41333 makes a child the base of its set (a base, a set of one among them, is refused, 10267).
// 41325 records BASEDIMSET BaseDim, "ALIGN"; 41324 and 41333 BASEDIMSET id, "DELETE" ("MAKEBASE").
// A pick finds the set; the member whose point lies nearest the click along the axis is the one
// meant, and the changes of one member name it by its entity ID. The command then asks for the
// next dimension until the user leaves.
class ZVBaseLinearDim;
class ZVDBController;
class ZVPartDoc;

class ZVBaselineCommands {
public:
    static constexpr unsigned kAdd = 41318, kSetOffset = 41319, kDelete = 41324, kAlign = 41325,
                              kMove = 41332, kMakeBase = 41333;
    // Prompts and messages (catalog ids).
    static constexpr unsigned kPickPrompt = 10265, kDeletePrompt = 10266, kMakeBasePrompt = 10285,
                              kOffsetPrompt = 10268, kPointPrompt = 10051, kTextPrompt = 10046;
    static constexpr unsigned kUnusable = 866, kWrongKind = 869, kNotApplicable = 10267,
                              kOffsetRefused = 10269;

    static void Install();
    static void Uninstall();

    static bool OnSetOffset(ZVDBController& controller);
    // Any of the six ids.
    static bool OnBaselineModify(ZVDBController& controller, unsigned id);

    // The one-step changes: true when the part changed (one undo step noted); a refusal shows
    // its message.
    static bool DeleteBaselineDim(ZVDBController& controller, ZVBaseLinearDim& dim);
    static bool AlignBaselineTexts(ZVDBController& controller, ZVBaseLinearDim& dim);
    static bool MakeBaselineBase(ZVDBController& controller, ZVBaseLinearDim& dim);

    // The base of the set `dim` belongs to.
    static ZVBaseLinearDim* RootOf(ZVBaseLinearDim& dim);

    // The position methods of the measured point and of the text (kept between runs).
    static int s_pointMethod;
    static int s_textMethod;
};
