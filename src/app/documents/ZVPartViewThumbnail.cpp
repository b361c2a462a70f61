// The preview picture of a design file taken from a part view: what the view shows through its own
// camera, drawn off-screen into 128 x 128 pixels and stored in the file's summary information as a
// bitmap whose rows run from the top down, each pixel blue, green, red.
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVPartThumbnail.h"
#include "app/views/ZVPartViewCore.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <QImage>

#include <cstdint>
#include <vector>

namespace {

constexpr int kSize = ZVPartThumbnail::kSize;
constexpr unsigned kNotStored = 10515;

}  // namespace

std::vector<uint8_t> ZVPartViewCore::TakeThumbnail() {
    if (!hview_ || hview_->GetViewKey() == 0) return {};
    ZVGraphicsDB& gdb = ZVDisplayDB::Get();
    // The view's own window: its colours, its scene and the scene's camera, as the viewport shows it.
    ZVGCamera camera;
    if (const auto r = gdb.NetRendition(hview_->GetSceneKey()); r && r->camera) camera = *r->camera;
    ZVGSoftwareRenderer renderer(kSize, kSize);
    if (!renderer.Render(gdb, hview_->GetViewKey(), camera)) return {};
    return ZVPartThumbnail::ToDib(renderer.Image().scaled(kSize, kSize));
}

bool ZVPartViewCore::SaveThumbnail() {
    ZVDesignFileDoc* file = document_ ? document_->GetParentDoc() : nullptr;
    if (!file || !hview_ || hview_->GetViewKey() == 0) return false;
    const std::vector<uint8_t> dib = TakeThumbnail();
    if (dib.empty()) {
        ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kNotStored);
        return false;
    }
    if (!file->StoreThumbnail(dib).ok()) {
        ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kNotStored);
        return false;
    }
    return true;
}
