// The preview picture of a design file taken from a part view: what the view shows through its own
// camera, drawn off-screen into 128 x 128 pixels and stored in the file's summary information as a
// bitmap whose rows run from the top down, each pixel blue, green, red.
#include "app/documents/ZVDesignFileDoc.h"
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

constexpr int kSize = 128;
constexpr unsigned kNotStored = 10515;

void Put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A 40-byte bitmap header of height -128 (top row first), 24 bits, then the rows (384 bytes each,
// no padding needed) in blue-green-red order.
std::vector<uint8_t> TopDownDib(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888).scaled(kSize, kSize);
    std::vector<uint8_t> dib;
    dib.reserve(40 + kSize * kSize * 3);
    Put(dib, 40, 4);
    Put(dib, kSize, 4);
    Put(dib, static_cast<uint32_t>(-kSize), 4);
    Put(dib, 1, 2);
    Put(dib, 24, 2);
    Put(dib, 0, 4);  // uncompressed
    Put(dib, kSize * kSize * 3, 4);
    for (int i = 0; i < 4; ++i) Put(dib, 0, 4);
    for (int y = 0; y < kSize; ++y) {
        const uchar* row = rgb.constScanLine(y);
        for (int x = 0; x < kSize; ++x) {
            dib.push_back(row[3 * x + 2]);
            dib.push_back(row[3 * x + 1]);
            dib.push_back(row[3 * x]);
        }
    }
    return dib;
}

}  // namespace

std::vector<uint8_t> ZVPartViewCore::TakeThumbnail() {
    if (!hview_ || hview_->GetViewKey() == 0) return {};
    ZVGraphicsDB& gdb = ZVDisplayDB::Get();
    // The view's own window: its colours, its scene and the scene's camera, as the viewport shows it.
    ZVGCamera camera;
    if (const auto r = gdb.NetRendition(hview_->GetSceneKey()); r && r->camera) camera = *r->camera;
    ZVGSoftwareRenderer renderer(kSize, kSize);
    if (!renderer.Render(gdb, hview_->GetViewKey(), camera)) return {};
    return TopDownDib(renderer.Image());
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
