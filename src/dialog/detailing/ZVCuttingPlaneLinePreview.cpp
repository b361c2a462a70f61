#include "dialog/detailing/ZVCuttingPlaneLinePreview.h"

#include "core/ZVMatrix.h"
#include "dialog/controls/ZVHoopsWnd.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVModellingMatrix.h"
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
    const std::string name = "/preview geometry/CPL " + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    ZVOpenSegment open(name.c_str());
    if (open.Key() == kZVGFailed) return;
    segment_ = open.Key();
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // The line in its own plane, in the page's text colour whatever its parts' colours are.
    ZVMatrix toLine;
    line_.FromWorld(toLine);
    AddToHDB(toLine);
    const QColor ink = QApplication::palette().color(QPalette::ButtonText);
    db.SetColorByValue("everything", static_cast<float>(ink.redF()), static_cast<float>(ink.greenF()),
                       static_cast<float>(ink.blueF()));
    db.SetRenderingOptions("attribute lock=color");
    if (editing_) db.SetMarkerSymbol("X");
    if (line_.GetSegmentKey(false) == 0) {
        drawnHere_ = true;
        (void)line_.AddToHDB(false);
    } else {
        (void)db.IncludeSegmentByKey(line_.GetSegmentKey(false));
    }
    window_->IncludeKey(segment_);
}

ZVCuttingPlaneLinePreview::~ZVCuttingPlaneLinePreview() {
    if (segment_ == 0) return;
    if (drawnHere_) line_.RemoveFromHDB(false);
    ZVDisplayDB::Get().DeleteByKey(segment_);
}

void ZVCuttingPlaneLinePreview::Refresh(std::ptrdiff_t selected) {
    line_.OnUpdate();
    if (segment_ != 0 && editing_) {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        ZVOpenSegment open(segment_);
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
