#pragma once
// The two questions a print from a part view asks in the model: the entities to print (when the
// print setup's Select was chosen) and where the paper goes (a rubber-band box the size of the
// paper follows the cursor, held at the configuration's anchor).
#include "app/frame/ZVInputEvent.h"
#include "core/ZVCoord.h"
#include "core/zv_ptr_set.h"
#include "platform/graphics/ZVGPoint.h"

class ZVEntity;
class ZVPartDoc;
class ZVPartViewCore;

namespace ZVPrintPrompts {

constexpr unsigned kPlacePrompt = 10053, kNothingSelected = 10055;
constexpr int kPaperRubberband = 7;
constexpr unsigned long kPlaceButtons = 0x51FF;
constexpr unsigned long kSelectFlags = 118;

// The rubber band's justification that holds the box at the paper's anchor (0 top left .. 8 bottom
// right, row by row); the rubber band numbers its justifications from the top centre.
int PaperJustification(int anchor);

// Where the paper goes: 1-9 with the position in `picked` (display coordinates), 11 accepted
// without one, else the ending event (13 back to the setup). `method` in and out as GetPos has it.
Events AskPaperPosition(ZVPartDoc& doc, int& method, double paperWidth, double paperHeight, int anchor,
                        ZVCoord& picked);

// The entities to print: 0 with them (an empty choice is told and asked again), else the ending
// event (13 back to the setup).
Events AskSelection(ZVPartDoc& doc, zv_ptr_set<ZVEntity>& chosen);

// While the paper is placed: the view shows the print area (the paper's field widened by a tenth
// around `target`, seen from `position`) with the printed area's outline, centred on `centre` and
// `halfWidth` by `halfHeight` (world centre, half sizes along the display axes), drawn as a dashed frame. The
// outline goes and the view's camera comes back when the scope ends, whichever way it ends.
class PaperOnScreen {
public:
    PaperOnScreen(ZVPartViewCore& view, const HPoint& target, const HPoint& position, double paperWidth,
                  double paperHeight, const HPoint& centre, double halfWidth, double halfHeight);
    ~PaperOnScreen();
    PaperOnScreen(const PaperOnScreen&) = delete;
    PaperOnScreen& operator=(const PaperOnScreen&) = delete;

    long OutlineKey() const { return outline_; }

private:
    ZVPartViewCore& view_;
    HPoint target_, position_, field_, up_;
    long outline_ = 0;
};

}  // namespace ZVPrintPrompts
