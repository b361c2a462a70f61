// The part's rubber-band stack. Drawing the outlines comes with the rubber bands themselves; until
// then the stack keeps its records and draws nothing.
#include "entities/document/ZVPartDoc.h"

void ZVPartDoc::StartRubberband(int /*type*/, const std::vector<ZVCoord>* /*points*/, int /*value*/) {
    rubberbands_.insert(rubberbands_.begin(), RbCtrl{});
}

void ZVPartDoc::UpdateRubberband(ZVPartView* /*view*/, const ZVCoord& /*cursor*/) {}

void ZVPartDoc::StopRubberband() {
    if (!rubberbands_.empty()) rubberbands_.erase(rubberbands_.begin());
}
