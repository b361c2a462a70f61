/*
 * Shows a cutting-plane line in a small graphics window. The constructor makes a segment for the
 * picture and either draws the line into it or includes the segment the line already has on
 * display. drawnHere_ keeps which of the two was done, and both Refresh and the destructor depend
 * on it. Refresh updates the line, follows it into a new segment if it has moved to one, and
 * replaces the cross before fitting the view.
 */
#include "dialog/detailing/sections/ZVCuttingPlaneLinePreview.h"

#include "core/ZVMatrix.h"
#include "dialog/controls/ZVHoopsWnd.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "platform/graphics/ZVGraphicsDB.h"

#include <QApplication>
#include <QPalette>

#include <cstdint>
#include <string>

ZVCuttingPlaneLinePreview::ZVCuttingPlaneLinePreview(ZVCuttingPlaneLine& line, bool editing, QWidget* parent)
    : line_(line), editing_(editing) {
    window_ = new ZVHoopsWnd(parent);
    window_->Create(parent, QRect(0, 0, 280, 140), QStringLiteral("CPL"));
    window_->setMinimumSize(280, 140);
    // The picture looks along the line's own axes, so that the line shows in its plane.
    ZVMatrix toWorld;
    line_.ToWorld(toWorld);
    window_->SetOrientation(toWorld);
    // The object's address goes into the name so that two previews alive at once get separate
    // segments.
    const std::string name = "/preview geometry/CPL " + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    ZVOpenSegment open(name.c_str());
    // segment_ stays 0 on this path, which tells Refresh and the destructor that there is no
    // picture segment.
    if (open.Key() == kZVGFailed) return;
    segment_ = open.Key();
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // What is drawn here (a template line, the cross) in the page's text colour.
    const QColor ink = QApplication::palette().color(QPalette::ButtonText);
    db.SetColorByValue("geometry, text", static_cast<float>(ink.redF()), static_cast<float>(ink.greenF()),
                       static_cast<float>(ink.blueF()));
    db.SetRenderingOptions("attribute lock = color");
    if (editing_) {
        db.SetVisibility("markers=on");
        db.SetMarkerSymbol("X");
        db.SetMarkerSize(2.0F);
    }
    // This runs while the picture's segment is still open, which is what puts a template line
    // inside it.
    if (line_.GetSegmentKey(false) == 0) {
        drawnHere_ = true;
        (void)line_.AddToHDB(false);
    }
    window_->IncludeKey(segment_);
    // A line on display shows as it is drawn.
    included_ = drawnHere_ ? 0 : line_.GetSegmentKey(false);
    if (included_ != 0) window_->IncludeKey(included_);
}

ZVCuttingPlaneLinePreview::~ZVCuttingPlaneLinePreview() {
    if (segment_ == 0) return;
    // The line is taken out before its surrounding segment is deleted. A line that was only
    // included keeps its own display.
    if (drawnHere_) line_.RemoveFromHDB(false);
    ZVDisplayDB::Get().DeleteByKey(segment_);
}

void ZVCuttingPlaneLinePreview::Refresh(std::ptrdiff_t selected) {
    line_.OnUpdate();
    // A line on display may be drawn into a new segment: the picture shows the one it has now.
    if (!drawnHere_ && window_->IsWindow() && line_.GetSegmentKey(false) != included_) {
        {
            // The inner scope closes the scene before new includes are made. The flush drops the
            // picture's own include as well, so both are put back below.
            ZVOpenSegment scene(window_->GetSceneKey());
            ZVDisplayDB::Get().FlushContents(".", "includes");
        }
        if (segment_ != 0) window_->IncludeKey(segment_);
        included_ = line_.GetSegmentKey(false);
        if (included_ != 0) window_->IncludeKey(included_);
    }
    if (segment_ != 0 && editing_) {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        ZVOpenSegment open(segment_);
        // The old cross goes first and its key is zeroed, so with no valid selection no cross
        // remains and no dead key is deleted again later.
        if (marker_ != 0) db.DeleteByKey(marker_);
        marker_ = 0;
        if (selected >= 0 && static_cast<unsigned>(selected) < line_.GetNumPositions()) {
            ZVCoord at = line_.GetCoord(static_cast<unsigned>(selected));
            line_.ToWorld(at);
            marker_ = db.InsertMarker(ZVGPoint{static_cast<float>(at.x()), static_cast<float>(at.y()),
                                               static_cast<float>(at.z())});
        }
    }
    window_->FitWorld();
    window_->update();
}
