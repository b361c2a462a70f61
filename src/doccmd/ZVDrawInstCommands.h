#pragma once
// The drawing-view commands of a layout: freeze (41779), make a view the active one (41696),
// scale several views by a factor (41771), a view's scale (41778) and rotation (41765), the
// sheet border (41680), hide model entities in one view and show them again (41810, 41812), tag sheet
// entities to a view and untag them (41730, 41731), the rendering of views (41782), a view's border (41768)
// and the model point at its centre (41781), the direction it looks along (41780), a point of a view lined up
// with another point horizontally, vertically or at an angle (41766, 41769, 41764) or on a line
// (41767, turning the view too with 41770), a view lined up with another (41763), and the sheet
// or chosen entities of a view turned into plain sheet geometry (41748, 41811), and a new view
// made in the drawing-view sheet and placed on the sheet (41746) or moved by a drag (41762). Each picks its
// views on the layout shown, refuses section views (10617) and frozen views (867) and asks again, and notes
// one undo step per change; the work after the input is ZVLayoutInstanceOps'.
#include "entities/object/ZVS.h"

#include <functional>
#include <optional>
#include <vector>

class ZVDrawInst;
class ZVPartController;
class ZVPartDoc;

class ZVDrawInstCommands {
public:
    static constexpr unsigned kBorder = 41680, kSetActive = 41696, kRotate = 41765, kScaleMany = 41771,
                              kScale = 41778, kFreeze = 41779, kBlank = 41810, kUnblank = 41812, kTag = 41730,
                              kUntag = 41731, kRendering = 41782, kBorderSize = 41768, kViewCentre = 41781,
                              kAlignAngle = 41764, kAlignHorizontal = 41766, kAlignVertical = 41769,
                              kDirection = 41780, kAlignOnLine = 41767, kAlignTurnOnLine = 41770,
                              kAlignWithView = 41763, kModelizeSheet = 41748, kModelizeEntities = 41811,
                              kNewView = 41746, kMove = 41762, kInstanceGeometry = 41792;
    // A new view whose border cannot be fitted (10461).
    static constexpr unsigned kCannotFit = 10461;
    static constexpr unsigned char kGeometryColour = 66;
    // The direction list's lines (347: number and name), tagged entities to be deleted (10697),
    // the reference view (924), scales that differ (926), the line's points (930, 931) and the
    // points of the view on it (932, 933).
    static constexpr unsigned kViewLine = 347, kDeleteTagged = 10697, kReferenceView = 924,
                              kScalesDiffer = 926, kLineStart = 930, kLineEnd = 931, kOnLinePoint = 932,
                              kTurnPoint = 933;
    // Texts: the rendering list (10821, its lines separated by "|"), the border prompt (10092,
    // menu 15003), the centre prompt (10032, menu 673), the points of an alignment (927, 928, the
    // angle 929, the placement 10040), the view to align (925) and a view gone meanwhile (10462).
    static constexpr unsigned kRenderingLines = 10821, kBorderPrompt = 10092, kBorderMenu = 15003,
                              kCentrePrompt = 10032, kCentreMenu = 673, kReferencePoint = 927,
                              kViewPoint = 928, kAlignAnglePrompt = 929, kPlacement = 10040,
                              kViewToAlign = 925, kViewGone = 10462;
    // Prompts: "Pick the <what>" (10012) with the drawing view (323) or the view to make active
    // (882); selecting views (10945 with 422); the angle (10039), the scale (10090, its menu 15049
    // with automatic scale on button 1) and the factor (10167).
    static constexpr unsigned kPickFormat = 10012, kDrawingView = 323, kActiveView = 882,
                              kSelectFormat = 10945, kViews = 422, kAnglePrompt = 10039, kScalePrompt = 10090,
                              kScaleMenu = 15049, kFactorPrompt = 10167;

    static void Install();
    static void Uninstall();

    // What the drawing-view sheet starts a new view from, remembered between runs ("Defaults":
    // NewInstRender, NewInstThreadRender, NewInstCurveRes, NewInstPHLV5Display, NewInstPHLV5,
    // NewInstModelDetails, NewInstDrawBorder, NewInstTangentLines); OK writes the choices back. The
    // command remembers the scale of the last view made beside them (NewInstScale): the sheet's
    // preset scale, the drawing sheet's own until a view was made.
    struct NewViewDefaults {
        int rendering = 0;
        int threadRendering = 0;
        int curveResolution = 24;
        bool preciseDisplay = false;
        bool preciseOutput = false;
        bool modelDetails = false;
        bool drawBorder = false;
        bool tangentLines = true;
    };
    // The drawing-view sheet for a new view (the dialog layer registers it): nothing for anything
    // but OK; else the view it built (null when no view was chosen) with the defaults updated.
    using NewViewSheet =
        std::function<std::optional<ZVDrawInst*>(ZVPartDoc&, NewViewDefaults&, double scale)>;
    static void SetNewViewSheet(NewViewSheet sheet);
    static bool HasNewViewSheet();

    // One drawing view of the layout shown (mask type 22): 0 with it (null when what was picked is
    // no drawing view), else the ending event (13 to 17) as it came.
    static Events PickInstance(ZVPartDoc& doc, ZVDrawInst*& inst, unsigned promptId);
    // Drawing views by the general selection: 0 with them, else the ending event.
    static Events SelectInstances(ZVPartDoc& doc, std::vector<ZVDrawInst*>& out, unsigned promptId);

    static void OnBorder(ZVPartController& controller, unsigned id);
    static void OnSetActive(ZVPartController& controller, unsigned id);
    static void OnFreeze(ZVPartController& controller, unsigned id);
    static void OnRotate(ZVPartController& controller, unsigned id);
    static void OnScale(ZVPartController& controller, unsigned id);
    static void OnScaleMany(ZVPartController& controller, unsigned id);
    static void OnBlank(ZVPartController& controller, unsigned id);
    static void OnUnblank(ZVPartController& controller, unsigned id);
    static void OnTag(ZVPartController& controller, unsigned id);
    static void OnUntag(ZVPartController& controller, unsigned id);
    static void OnRendering(ZVPartController& controller, unsigned id);
    static void OnBorderSize(ZVPartController& controller, unsigned id);
    static void OnViewCentre(ZVPartController& controller, unsigned id);
    static void OnAlignPoint(ZVPartController& controller, unsigned id);
    static void OnDirection(ZVPartController& controller, unsigned id);
    static void OnAlignOnLine(ZVPartController& controller, unsigned id);
    static void OnAlignWithView(ZVPartController& controller, unsigned id);
    static void OnModelizeSheet(ZVPartController& controller, unsigned id);
    // Shows the views' geometry highlighted in colour 66, and back; no undo step.
    static void OnInstanceGeometry(ZVPartController& controller, unsigned id);
    static void OnModelizeEntities(ZVPartController& controller, unsigned id);
    static void OnNewView(ZVPartController& controller, unsigned id);
    static void OnMove(ZVPartController& controller, unsigned id);
    // A view's own move (ZVDrawInst::Move): one prompt (10040) from the view's origin, the view
    // following the cursor.
    static Events DragView(ZVDrawInst& inst);
    // The kinds of sheet entity that may be tagged to a view.
    static std::vector<ZVMaskTypes> TagTypes();
};
