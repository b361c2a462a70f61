#pragma once
// The cutting-plane line command (41477) and the section view command (41488), one handler. Each
// pass: in a layout a drawing view is picked first; the sheet edits a template line (and, for
// 41488, the view's choices); the line's positions are taken one by one; then 41477 places the
// title notes (or none) and goes on with the next line, while 41488 asks for the solids to cut
// (and, on request, others to show whole), cuts them and drags the view into place. In a model the
// finished view becomes plain model entities. Every finished line or view is one undo step.
//
// Positions are taken for the straight kinds of line (0 and 1 along the axes, 2 auxiliary), with or
// without elbows; this command does not offer an aligned line (3).
#include "app/frame/ZVInputEvent.h"
#include "entities/settings/ZVTextAttrib.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZVCuttingPlaneLine;
class ZVDBController;
class ZVLevel;
class ZVPartDoc;
class ZVSectionView;
class ZVSolid;

// What the sheet offers and what it hands back on OK.
struct ZVSectionViewChoices {
    unsigned char lineType = 0;  // 0, 1 or 2
    bool elbows = false;
    std::string label = "A";
    bool showTitle = true;
    std::string title = "SECTION";
    // 41488 only.
    bool selectOthers = false;
    bool drawHLR = true;
    bool drawHatches = true;
    bool partial = false;
    bool projected = true;
    bool flatten = true;
    // The section view page's reprocess choice (0 or 1): it starts from the part's kind (1 in a
    // model, 0 on a sheet unless stored otherwise) and is never stored back.
    int reprocess = 1;
    bool tangentLines = true;
    double hatchSpacing = 0.25;
    double scale = 1.0;          // of a view that does not take its drawing view's scale
    bool drawBreakLines = false;  // kept between runs only
    // Of new lines: where the label sits and whether arrowheads are filled.
    unsigned char textPlacement = 0;
    bool filledArrowHead = true;
    ZVLevel* level = nullptr;  // null: the active level
    // What the sheet hands back after OK: the formats of the title's first and second notes. Without
    // them (`noteFormats` false) the notes take the part's active note format, the second at twice
    // its height.
    bool noteFormats = false;
    ZVNoteAttrib firstNote, secondNote;
};

class ZVSectionViewSheetPort {
public:
    virtual ~ZVSectionViewSheetPort() = default;
    // 1 OK; anything else ends the command.
    virtual int Show() = 0;
    virtual ZVSectionViewChoices Choices() const = 0;
};

class ZVSectionViewCommand {
public:
    static constexpr unsigned kLineId = 41477, kViewId = 41488;
    static constexpr unsigned kSolidsPrompt = 10614, kOtherSolidsPrompt = 10615, kViewPrompt = 10616,
                              kNotHere = 10617, kCentrePrompt = 10618, kPlanePrompt = 10619, kFirstEndPrompt = 10620,
                              kElbowPrompt = 10621, kLastEndPrompt = 10622, kPlacePrompt = 10623,
                              kNoSolids = 4516;

    // The sheet, registered by the dialog layer (tests set their own): it gets the part, the
    // template line, the section view of the pass, whether the command is 41477, and what it is to
    // offer. Without one the command leaves as after Cancel. What the sheet leaves on the template
    // line (its labels' format, standard and the attributes of its parts) goes to the line drawn, and
    // the attributes of the view's parts to the view made.
    using SheetFactory = std::function<std::unique_ptr<ZVSectionViewSheetPort>(
        ZVPartDoc&, ZVCuttingPlaneLine&, ZVSectionView&, bool lineCommand,
        const ZVSectionViewChoices& offered)>;
    static void SetSheetFactory(SheetFactory factory);
    static bool HasSheetFactory();

    static void Install();
    static void Uninstall();

    static bool OnSectionView(ZVDBController& controller, unsigned id);

    // The solids prompt of the commands, for the pages that pick a view's solids again: 10615 for
    // the other solids, else 10614; solids in `locked` are not taken. 0 with at least one solid
    // (a selection without any says 4516 and asks again), else the event that ended the prompt.
    // On a sheet the solids are picked through the section's drawing view (its primary view, else
    // the view its cutting-plane line lies in), which becomes the sheet's active view.
    static int PickSolids(ZVPartDoc& doc, const ZVSectionView& view, bool others, std::vector<ZVSolid*>& solids,
                          const std::vector<ZVSolid*>& locked);

    // What the next pass offers: kept from pass to pass while the program runs.
    static ZVSectionViewChoices& Offered();
    static int s_method;  // the position method of the prompts
};
