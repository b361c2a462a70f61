// The copies of a view's scene: the scene built anew inside another driver segment (printing, the
// clipboard, metafiles), and the clipboard and metafile copy drawn from it.
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVUserIndex.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGPictureCopy.h"
#include "services/ZVSolidsSettings.h"
#include "services/ZVWinApp.h"
#include "ui/CHoopsView.h"

#include <QApplication>
#include <QCursor>

namespace {

// The segment a copy of the view draws through while it is made.
constexpr const char* kClipboardDriver = "/driver/msw/clipboard";
// Debug bits of that copy: the copy does not draw through OpenGL.
constexpr long kCopyDebugBits = 0x80010;
constexpr long kNotOpenGLBit = 0x80000;

// The wait cursor for as long as a copy is made.
class WaitCursor {
public:
    WaitCursor() {
        if (qApp) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor() {
        if (qApp) QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

std::vector<ZVGRgb> CHoopsView::PartColorMap(const ZVPartDoc& document) {
    std::vector<ZVGRgb> map(ZVGraphicsStartup::kColorMapSize);
    for (int i = 0; i < ZVGraphicsStartup::kColorMapSize; ++i) {
        const unsigned long c = document.GetColorValue(static_cast<unsigned char>(i));
        map[i] = ZVGRgb{(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f};
    }
    return map;
}

void CHoopsView::SetVisibilityByKey(long key, const char* options) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (!options || db.KindOf(key) != ZVGKeyKind::Segment) return;
    ZVGOpenSegment open(db, key);
    db.SetVisibility(options);
}

// The segment of what the part shows: its active layout's in layout mode, else its model segment.
long CHoopsView::ActiveModeKey() const {
    if (document_ && document_->InLayoutMode()) {
        const ZVLayout* layout = document_->GetActiveLayout();
        return layout ? layout->GetSegmentKey() : 0;
    }
    if (document_ && document_->GetDisplayModel()) return document_->GetDisplayModel()->GetModelKey();
    return hview_ ? hview_->GetModelKey() : 0;
}

void CHoopsView::IncludeScene(long driverKey, long sceneKey, long debugBits,
                              weak_ptr_set<ZVEntity>* entities) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (db.KindOf(driverKey) != ZVGKeyKind::Segment || db.KindOf(sceneKey) != ZVGKeyKind::Segment) return;
    {
        ZVGOpenSegment driver(db, driverKey);
        std::string options =
            "disable input, update interrupts = off, subscreen stretching, subscreen = (-1.0, 1.0, -1.0, "
            "1.0)";
        if (debugBits != 0) options += ", debug = " + std::to_string(static_cast<unsigned>(debugBits));
        db.SetDriverOptions(options);
        db.SetWindowFrame("off");
        if (document_) db.SetColorMap(PartColorMap(*document_));
    }
    {
        ZVGOpenSegment scene(db, sceneKey);
        if (!entities || entities->empty()) {
            if (const long model = ActiveModeKey(); model != 0 && db.KindOf(model) == ZVGKeyKind::Segment)
                db.IncludeSegmentByKey(model);
        } else {
            for (auto it = entities->begin(); it != entities->end(); ++it) {
                const ZVEntity* entity = ZVEntity::downcast(*it);
                if (!entity) continue;
                const long child = zv_entity_graphics::CreateSegmentForChild(entity, nullptr, nullptr);
                if (child == kZVGFailed || db.KindOf(child) != ZVGKeyKind::Segment) continue;
                ZVGOpenSegment open(db, child);
                // An entity drawn as geometry of its level's segment is drawn here again; one with
                // a segment of its own is included.
                if (entity->GetGeometryKey(false) != 0)
                    entity->AddToHDB();
                else if (const long own = entity->GetSegmentKey(false);
                         own != 0 && db.KindOf(own) == ZVGKeyKind::Segment)
                    db.IncludeSegmentByKey(own);
            }
            db.SetUserIndex(ZVUserIndex::kTangentEdges,
                            ZVGUserValue::Int(ZVSolidsSettings::CfgVars().DrawTangentLines));
        }
    }
    long light = 0;
    {
        ZVGOpenSegment driver(db, driverKey);
        light = db.InsertDistantLight({0.0f, 0.0f, 5.0f});
    }
    if (hview_)
        hview_->CopySettings(true, false, true, driverKey, sceneKey, light,
                             hview_->IsOpenGL() && (debugBits & kNotOpenGLBit) == 0);
    ZVGOpenSegment scene(db, sceneKey);
    db.SetCamera(PrintCamera());
    const bool layout = document_ && document_->InLayoutMode();
    long long dispView = -1;
    if (!layout && hview_)
        if (const std::optional<ZVGRendition> net = db.NetRendition(hview_->GetSceneKey()))
            if (const std::optional<ZVGUserValue> v = net->UserIndex(ZVUserIndex::kViewDispView))
                dispView = v->AsInt();
    db.SetUserIndex(ZVUserIndex::kViewDispView, ZVGUserValue::Int(dispView));
}

bool CHoopsView::CopyClipBoard(float halfWidth, float halfHeight, int turn, bool keepColours,
                               weak_ptr_set<ZVEntity>* entities, const char* path) {
    if (!hview_ || hview_->GetViewKey() == 0) return false;
    WaitCursor wait;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // A copy left by an earlier one that failed half-way goes first.
    if (db.FindSegment(kClipboardDriver) != kZVGNoKey) db.DeleteSegment(kClipboardDriver);
    const ZVGKey driver = db.CreateSegment(kClipboardDriver);
    if (driver == kZVGFailed) return false;
    IncludeScene(driver, driver, kCopyDebugBits, entities);
    // The print camera, or what the view shows while none is set.
    const bool printCamera = printField_.x > 0 && printField_.y > 0 && !(printPosition_ == printTarget_);
    const ZVGCamera camera = printCamera ? PrintCamera() : ViewCamera();
    {
        ZVGOpenSegment open(db, driver);
        const int mode = hview_->GetRenderMode();
        if (mode != 2 && mode != 3)
            for (const char* name : {"hsr algorithm", "hsra"}) db.UnsetRenderingOptions(name);
        db.UnsetRenderingOptions("technology");
        db.SetUserIndex(ZVUserIndex::kOutputKind, ZVGUserValue::Int(ZVUserIndex::kOutputPrint));
        // The copy frames and turns the camera itself: it goes from the scene to the request.
        db.UnsetCamera();
    }
    ZVGCopyRequest request;
    request.scene = driver;
    request.camera = camera;
    request.viewWidth = width();
    request.viewHeight = height();
    request.halfWidth = halfWidth;
    request.halfHeight = halfHeight;
    request.turn = turn;
    request.keepColours = keepColours;
    const bool copied = path && *path ? ZVGPictureCopy::CopyToFile(db, request, QString::fromUtf8(path))
                                      : ZVGPictureCopy::CopyToClipboard(db, request);
    db.DeleteByKey(driver);
    return copied;
}
