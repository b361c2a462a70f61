#pragma once
// What the window tests read of a part window's viewports: the views its layout shows, the one
// that is active, their cameras, and a repaint of them all that waits until each has drawn.
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/graphics/ZVGCamera.h"
#include "tests/support/ZVQtTestApp.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVModelView.h"

#include <QWidget>

#include <utility>
#include <vector>

// The viewports of the frame's layout, in its order.
inline std::vector<ZVModelView*> ZVViewportsOf(ZVModelFrame& frame) {
    unsigned layout = 0;
    int width = 0;
    ZVModelView* v[4] = {};
    frame.GetVPLayout(layout, v, width);
    std::vector<ZVModelView*> out;
    for (ZVModelView* p : v)
        if (p) out.push_back(p);
    return out;
}

// The viewport whose view the part names active, else the first.
inline ZVModelView* ZVActiveViewport(ZVModelFrame& frame, ZVPartDoc& part) {
    const std::vector<ZVModelView*> views = ZVViewportsOf(frame);
    for (ZVModelView* v : views)
        if (part.GetPartView(-1) == v->ModelCore()) return v;
    return views.front();
}

inline ZVGCamera ZVCameraOf(const ZVModelView& v) {
    return *ZVDisplayDB::Get().Attributes(v.GetSceneKey())->camera;
}

// Every viewport drawn again, as after an expose; false when one was not painted in time.
inline bool ZVRepaintAll(const std::vector<ZVModelView*>& views) {
    std::vector<std::pair<ZVModelView*, int>> before;
    for (ZVModelView* v : views) {
        before.emplace_back(v, v->PaintsDrawn());
        v->GetHView()->Update(true, true);
        for (QWidget* surface : v->findChildren<QWidget*>()) surface->update();
        v->update();
    }
    for (auto [v, paints] : before)
        if (!ZVWaitFor([v = v, paints = paints] { return v->PaintsDrawn() > paints; })) return false;
    return true;
}
