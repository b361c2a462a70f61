/*
 * Puts the print questions to the user through the document's GetPos and GenSel and hands back the
 * event that ended them, with the answer in an output argument. PaperOnScreen changes the view for
 * as long as it lives: its constructor saves the old camera and draws the frame, and its
 * destructor deletes the frame and restores the camera. It therefore has to stay in scope until
 * the placing is over.
 */
#include "app/views/ZVPrintPrompts.h"

#include "app/views/ZVPartViewCore.h"
#include "core/ZVMatrix.h"
#include "display/ZVDisplayDB.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "services/ZVWinApp.h"

#include <string>
#include <vector>

namespace ZVPrintPrompts {

int PaperJustification(int anchor) {
    // Anchor 0 1 2 / 3 4 5 / 6 7 8 against the rubber band's 8 0 1 / 2 3 4 / 5 6 7.
    if (anchor < 0 || anchor > 8) anchor = 4;
    // Anchor 0 gives 8, 1 gives 0 and the centre 4 gives 3; adding 8 instead of subtracting 1
    // keeps the remainder from going negative.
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
        // Cleared on each round, so that nothing from the caller or an earlier round is left in
        // the set.
        chosen.clear();
        const Events e = doc.GenSel(nullptr, chosen, kSelectFlags);
        if (e != EvNone) return e;
        if (!chosen.empty()) return EvNone;
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kNothingSelected);
    }
}

PaperOnScreen::PaperOnScreen(ZVPartViewCore& view, const HPoint& target, const HPoint& position,
                             double paperWidth, double paperHeight, const HPoint& centre, double halfWidth,
                             double halfHeight)
    : view_(view) {
    view_.GetCamera(&target_, &position_, &field_, &up_);
    const HPoint shown(float(paperWidth * 1.1), float(paperHeight * 1.1), 0);
    view_.SetCamera(&target, &position, &shown, nullptr);
    const long coordinates = view_.GetConstructionKey();
    if (coordinates != 0) {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        ZVGOpenSegment host(db, coordinates);
        ZVGOpenSegment open(db, "print outline");
        outline_ = open.Key();
        db.SetVisibility("everything = off, edges = on");
        db.SetSelectability("everything = off");
        db.SetColorByIndex("edges", 66);
        db.SetEdgePattern("----");
        ZVMatrix display;
        // Read after SetCamera, so that the half sizes run along the axes of the new view, not the
        // saved one.
        view_.GetDisplayMatrix(display);
        // The frame lies in the display plane through the centre.
        ZVCoord c(centre.x, centre.y, centre.z);
        display.Divide(c);
        std::vector<ZVGPoint> corners;
        // The signs go round the rectangle, so the polygon does not cross itself: half sizes 4 and
        // 3 give (-4,-3), (4,-3), (4,3), (-4,3) about the centre.
        for (const auto& [dx, dy] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
            ZVCoord p(c.x() + dx * halfWidth, c.y() + dy * halfHeight, c.z());
            display.Multiply(p);
            corners.push_back({float(p.x()), float(p.y()), float(p.z())});
        }
        (void)db.InsertPolygon(corners);
    }
    view_.Update();
}

PaperOnScreen::~PaperOnScreen() {
    // The key stays 0 when the view had no construction key, and then there is nothing to delete.
    if (outline_ != 0 && outline_ != kZVGFailed) ZVDisplayDB::Get().DeleteByKey(outline_);
    view_.SetCamera(&target_, &position_, &field_, &up_);
    view_.Update();
}

}  // namespace ZVPrintPrompts
