#pragma once
// The changes of baseline dimension sets already in the part. 41319 gives a set another spacing:
// the user picks any dimension of the set (a child stands for its base) and types the spacing,
// which every dimension of the set takes as one undo step; a set whose texts are staggered keeps
// no spacing and refuses it (10269). The command then asks for the next set until the user leaves.
// The pick records itself under BaseDim and the value under Offset; each change then records
// BASEDIMSET BaseDim, "OFFSET", Offset, which a replay applies to the set the pick names.
class ZVBaseLinearDim;
class ZVDBController;

class ZVBaselineCommands {
public:
    static constexpr unsigned kSetOffset = 41319;
    // Prompts and messages (catalog ids).
    static constexpr unsigned kPickPrompt = 10265, kOffsetPrompt = 10268, kOffsetRefused = 10269;

    static void Install();
    static void Uninstall();

    static bool OnSetOffset(ZVDBController& controller);

    // The base of the set `dim` belongs to.
    static ZVBaseLinearDim* RootOf(ZVBaseLinearDim& dim);
};
