#include "app/views/ZVPrintPrompts.h"

#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"

#include <string>
#include <vector>

namespace ZVPrintPrompts {

int PaperJustification(int anchor) {
    // Anchor 0 1 2 / 3 4 5 / 6 7 8 against the rubber band's 8 0 1 / 2 3 4 / 5 6 7.
    if (anchor < 0 || anchor > 8) anchor = 4;
    return (anchor + 8) % 9;
}

Events AskPaperPosition(ZVPartDoc& doc, int& method, double paperWidth, double paperHeight, int anchor,
                        ZVCoord& picked) {
    const std::string prompt = ZVWinApp::LoadString(kPlacePrompt);
    const std::vector<ZVCoord> size{ZVCoord(paperWidth, paperHeight, 0)};
    return doc.GetPos(prompt.c_str(), method, picked, nullptr, nullptr, kPaperRubberband, &size,
                      PaperJustification(anchor), nullptr, kPlaceButtons);
}

Events AskSelection(ZVPartDoc& doc, zv_ptr_set<ZVEntity>& chosen) {
    for (;;) {
        chosen.clear();
        const Events e = doc.GenSel(nullptr, chosen, kSelectFlags);
        if (e != EvNone) return e;
        if (!chosen.empty()) return EvNone;
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kNothingSelected);
    }
}

}  // namespace ZVPrintPrompts
