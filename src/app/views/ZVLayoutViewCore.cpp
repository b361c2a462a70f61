/*
 * Shows one sheet in a view's scene by including the layout's segment there, and stores and
 * restores the camera that looks at it. InitialUpdate rebuilds the scene and then calls
 * ShowLayout; SetLayout swaps sheets by way of Unshow and ShowLayout. Both paths share
 * includeKey_, where 0 means no sheet is included and anything else makes ShowLayout return at
 * once. WriteRecord and ReadRecord must agree on the order of the eleven floats.
 */
#include "app/views/ZVLayoutViewCore.h"

#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "platform/graphics/ZVGCamera.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/storage/ZVArchive.h"

#include <array>
#include <bit>
#include <cmath>

ZVLayoutViewCore::ZVLayoutViewCore(ZVPartDoc* document, ZVMainFrameCore* frame)
    : ZVPartViewCore(Kind::Layout, document, frame) {
    if (document) document->AddView(this);
}

ZVLayoutViewCore::~ZVLayoutViewCore() {
    if (ZVPartDoc* part = document_.Get()) part->RemoveView(this);
}

void ZVLayoutViewCore::InitialUpdate() {
    if (!hview_ || hview_->GetViewKey() == 0) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    {
        ZVOpenSegment view(hview_->GetViewKey());
        db.SetUserIndex(0, ZVGUserValue::Int(-1));  // no display view
    }
    hview_->Init(false, true);
    hview_->UpdateDefaultLight();
    {
        // A sheet shows itself and the grid, never the part's model.
        ZVOpenSegment scene(hview_->GetSceneKey());
        db.FlushContents(".", "includes");
        hview_->SetModelKey(0);
        if (const HBaseModel* model = hview_->GetModel()) {
            if (model->GetGridKey() != 0) db.IncludeSegmentByKey(model->GetGridKey());
            if (model->GetSnapKey() != 0) db.IncludeSegmentByKey(model->GetSnapKey());
        }
        ZVGCamera camera;  // from (0, 0, 5) down on the origin, y up
        db.SetCamera(camera);
    }
    // The flush above removed the sheet's include along with the others, so the old key is stale;
    // left non-zero, it would make ShowLayout return early.
    includeKey_ = 0;
    InitSegment();
    ShowLayout();
}

void ZVLayoutViewCore::SetLayout(ZVLayout* layout) {
    if (!hview_) {
        // Only remembered here; InitialUpdate shows it once there is a view object.
        layout_ = layout;
        return;
    }
    if (layout == layout_) return;
    // Must come before ShowLayout, which does nothing while includeKey_ is still set.
    Unshow();
    layout_ = layout;
    ShowLayout();
}

void ZVLayoutViewCore::ShowLayout() {
    if (!layout_ || !hview_ || hview_->GetSceneKey() == 0 || includeKey_ != 0) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (layout_->GetSegmentKey() == 0 && layout_->molecule()) {
        // A sheet of the part that nothing showed yet draws itself, apart from the model.
        ZVOpenSegment sheets("/sheets");
        layout_->AddToHDB(false);
    }
    const long segment = layout_->GetSegmentKey();
    if (segment == 0 || db.KindOf(segment) != ZVGKeyKind::Segment) return;
    {
        ZVOpenSegment scene(hview_->GetSceneKey());
        includeKey_ = db.IncludeSegmentByKey(segment);
    }
    // A failed include is stored as 0, so a later ShowLayout tries again and Unshow has nothing to
    // delete.
    if (includeKey_ == kZVGFailed) includeKey_ = 0;
    if (includeKey_ != 0) hview_->SetModelKey(segment);
    Update();
}

void ZVLayoutViewCore::RemoveLayout() {
    Unshow();
}

void ZVLayoutViewCore::Unshow() {
    if (!hview_) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // The key is that of the include, not of the layout's segment, and its kind is checked first
    // in case the include is already gone.
    if (includeKey_ != 0 && db.KindOf(includeKey_) == ZVGKeyKind::Include) db.DeleteByKey(includeKey_);
    includeKey_ = 0;
    hview_->SetModelKey(0);
}

void ZVLayoutViewCore::WriteRecord(ZVArchive& ar) const {
    const ZVGCamera camera = SceneCamera().value_or(ZVGCamera{});
    const std::array<float, 11> values{camera.position.x, camera.position.y, camera.position.z,
                                       camera.target.x,   camera.target.y,   camera.target.z,
                                       camera.up.x,       camera.up.y,       camera.up.z,
                                       camera.fieldWidth, camera.fieldHeight};
    for (const float v : values) ar.WriteDWord(std::bit_cast<std::uint32_t>(v));
}

bool ZVLayoutViewCore::ReadRecord(ZVArchive& ar) {
    std::array<float, 11> v{};
    // All eleven values are read before any check, and the camera is set only after every check
    // has passed.
    for (float& f : v) f = std::bit_cast<float>(ar.ReadDWord());
    if (ar.Failed()) return false;
    for (const float f : v)
        if (!std::isfinite(f)) return false;
    ZVGCamera camera;
    // Straight down on the stored target, from the stored height above it (an eye stored below
    // the sheet would look up at its back, mirrored: it is put as far above instead).
    camera.target = {v[3], v[4], v[5]};
    // Stored eye x and y and the up vector are dropped. With target height 5, an eye at 2 becomes
    // 5 + (5 - 2) = 8, while an eye at 9 stays at 9.
    camera.position = {v[3], v[4], v[2] >= v[5] ? v[2] : v[5] + (v[5] - v[2])};
    camera.up = {0.0f, 1.0f, 0.0f};
    camera.fieldWidth = v[9];
    camera.fieldHeight = v[10];
    camera.perspective = false;
    if (!(camera.fieldWidth > 0.0f) || !(camera.fieldHeight > 0.0f) || camera.position == camera.target)
        return false;
    // Without a scene a valid record still counts as read, but its camera is not kept.
    if (!hview_ || hview_->GetSceneKey() == 0) return true;
    if (!PutSceneCamera(camera)) return false;
    hview_->Update(true, true);
    Update();
    return true;
}

void ZVLayoutViewCore::SetSilhouette(bool on) {
    ZVPartViewCore::SetSilhouette(on);
    if (hview_) hview_->Update(false, false);
}
