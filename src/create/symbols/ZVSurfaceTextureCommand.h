#pragma once
// The surface texture command (41395), a symbol placing command: the surface texture sheet sets
// up a template symbol; its leader type decides the placing. Type 0: a leader point, the text
// position, then any number of further arrows until accept or back-up. Type 1: the symbol stands
// on a picked curve, turned towards the side it was picked from, following the cursor meanwhile.
// Type 2: a point, then a direction point or a typed angle (kept as "SideOrientationAngle").
// Each symbol, and each further arrow, is one undo step.
//
// While the recorder was on as the command started, type 0 records the symbol's own statement at
// the text position and one SURFTEXTADDARROW per arrow; types 1 and 2, whose placing no statement
// describes, record the placed symbol's export text, so that a replay builds each of them.
#include "app/commands/ZVTextAnim.h"
#include "app/frame/ZVInputEvent.h"
#include "core/ZVMatrix.h"
#include "create/symbols/ZVSymbolSheetPort.h"

#include <functional>
#include <memory>

class ZVDBController;
class ZVPartDoc;
class ZVSurfaceTexture;

using ZVSurfaceTextureSheetPort = ZVSymbolSheetPort;

// The drag of a symbol that stands on a curve: over a curve it stands on the point under the
// cursor, its y axis towards the cursor's side; over empty space it follows the cursor unturned.
class ZVAlignedSurfaceTextureAnim : public ZVTextAnim {
public:
    explicit ZVAlignedSurfaceTextureAnim(ZVSurfaceTexture* symbol);

    void OnEvent(Events event, const ZVCoord& cursor, const zv_ptr<ZVEntity>& entity,
                 const ZVDrawInst* instance, int segment, double parameter) override;
    void OnEvent(int event) override;

    // The symbol's frame standing at `onCurve` in the plane `cplane`, its y axis towards `side`.
    static ZVMatrix Aligned(const ZVMatrix& cplane, const ZVCoord& onCurve, const ZVCoord& side);

private:
    ZVSurfaceTexture* symbol_;
    bool placed_ = false;  // the last entity event set the frame
};

class ZVSurfaceTextureCommand {
public:
    static constexpr unsigned kId = 41395;
    static constexpr unsigned kLeaderPrompt = 10365, kTextPrompt = 10779, kMorePrompt = 10366,
                              kPointPrompt = 11000, kDirectionPrompt = 11001, kAnglePrompt = 11002,
                              kDirectionMenu = 20032, kNoPoint = 843;

    using SheetFactory =
        std::function<std::unique_ptr<ZVSurfaceTextureSheetPort>(ZVPartDoc&, ZVSurfaceTexture&)>;
    static void SetSheetFactory(SheetFactory factory);
    static bool HasSheetFactory();

    static void Install();
    static void Uninstall();

    static bool OnSurfaceTexture(ZVDBController& controller);

    // The orientation (radians, 0 to 2 pi) of a direction from `from` to `to`, both in
    // construction-plane coordinates; of a typed angle in degrees.
    static double DirectionAngle(const ZVCoord& from, const ZVCoord& to);
    static double TypedAngle(double degrees);

    static int s_method;
};
