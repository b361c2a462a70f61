#pragma once
// The chain offset command (41648): a copy of a chain of connected curves moved sideways in the
// construction plane by a distance and along its normal by a depth, its corners trimmed and extended,
// rounded or chamfered, optionally joined to the source chain by lines. The new entities go on the
// active level with the active attributes; the source curves stay as they are.
#include <functional>
#include <vector>

class ZVDBController;
class ZVEntity;

class ZVChainOffsetCommand {
public:
    static constexpr unsigned kId = 41648, kSidePrompt = 10187;

    // The dialog's values (the distance signed by the side when the build takes them).
    struct Options {
        int method = 0;
        double distance = 1.0;
        double angle = 0.0;
        double depth = 0.0;
        bool join = false;
        int cornering = 0;  // 0 trim and extend, 1 corner arc, 2 chamfer
        int representation = 0;
        double chordTolerance = 0.01;
    };
    // Shows the options dialog on `options`; false unless the user chose OK. src/dialog registers it.
    using DialogRunner = std::function<bool(Options& options)>;
    static void SetDialogRunner(DialogRunner runner);
    static bool HasDialogRunner();
    // The registered dialog on `options`; false without one.
    static bool RunDialog(Options& options);

    static void Install();
    static void Uninstall();

    static bool OnChainOffset(ZVDBController& controller, unsigned id);

    // Makes the offset of `chain` (in chain order) by the signed distance `distance` to the right of
    // the first element's direction, and returns the entities made, each already in the model. Lines,
    // polylines (each segment a line) and arcs are offset; conics and splines are sampled within the
    // chord tolerance and given as points, lines or one cubic spline by the representation. Corners
    // between lines and arcs are joined as the cornering says; corners next to a sampled offset or a
    // whole circle stay open.
    static std::vector<ZVEntity*> Build(ZVDBController& controller, const std::vector<ZVEntity*>& chain,
                                        double distance, const Options& options);
};
