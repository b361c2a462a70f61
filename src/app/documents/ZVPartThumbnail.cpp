/*
 * Turns a part's displayed geometry into the bytes of a small bitmap. Render hands Draw the
 * segment the part already has on the display; without one it adds the part to a scratch segment,
 * draws that and takes it away again. Draw aims a camera by the segment's extents, renders
 * off-screen and passes the picture to ToDib. An empty vector from Draw or Render means there is
 * no picture.
 */
#include "app/documents/ZVPartThumbnail.h"

#include "display/ZVDisplayDB.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kScratch = "/zv thumbnail";

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 2; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> Draw(ZVGraphicsDB& gdb, ZVGKey root) {
    const auto box = gdb.Extents(root);
    if (!box || box->Empty()) return {};
    double centre[3], size = 0;
    for (int i = 0; i < 3; ++i) {
        centre[i] = (box->min[i] + box->max[i]) / 2;
        size = std::max(size, box->max[i] - box->min[i]);
    }
    // The box's diagonal bounds what any view direction can show of it.
    const double diagonal = std::sqrt(std::pow(box->max[0] - box->min[0], 2) + std::pow(box->max[1] - box->min[1], 2) +
                                      std::pow(box->max[2] - box->min[2], 2));
    // Five percent of margin is added: a 3 x 4 x 12 box has diagonal 13 and gets a field of 13.65.
    // A box without size falls back to 1, so the field is never zero.
    const double field = diagonal > 0 ? diagonal * 1.05 : 1.0;
    const double away = std::max(field, size) * 4 + 1;
    ZVGCamera camera;
    camera.target = {static_cast<float>(centre[0]), static_cast<float>(centre[1]), static_cast<float>(centre[2])};
    // An offset of d along each of three axes lies d * sqrt(3) from the centre, which is exactly
    // `away`.
    const double d = away / std::sqrt(3.0);
    camera.position = {static_cast<float>(centre[0] + d), static_cast<float>(centre[1] - d),
                       static_cast<float>(centre[2] + d)};
    camera.up = {0, 0, 1};
    camera.fieldWidth = camera.fieldHeight = static_cast<float>(field);
    ZVGSoftwareRenderer renderer(ZVPartThumbnail::kSize, ZVPartThumbnail::kSize);
    if (!renderer.Render(gdb, root, camera)) return {};
    return ZVPartThumbnail::ToDib(renderer.Image());
}

}  // namespace

std::vector<uint8_t> ZVPartThumbnail::ToDib(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    // Each row is filled up to a multiple of four bytes: 5 pixels take 15 bytes and one of
    // padding, 128 pixels take 384 and none.
    const int stride = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> dib;
    dib.reserve(40 + static_cast<size_t>(stride) * static_cast<size_t>(h));
    Put32(dib, 40);
    Put32(dib, static_cast<uint32_t>(w));
    Put32(dib, static_cast<uint32_t>(-h));  // negative: the top row comes first
    Put16(dib, 1);
    Put16(dib, 24);
    Put32(dib, 0);  // uncompressed
    Put32(dib, static_cast<uint32_t>(stride * h));
    Put32(dib, 0);
    Put32(dib, 0);
    Put32(dib, 0);
    Put32(dib, 0);
    for (int y = 0; y < h; ++y) {
        const uchar* row = rgb.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            dib.push_back(row[3 * x + 2]);
            dib.push_back(row[3 * x + 1]);
            dib.push_back(row[3 * x]);
        }
        for (int pad = w * 3; pad < stride; ++pad) dib.push_back(0);
    }
    return dib;
}

std::vector<uint8_t> ZVPartThumbnail::Render(ZVPartDoc& part) {
    ZVDatabase* db = part.GetDatabase();
    if (!db) return {};
    ZVGraphicsDB& gdb = ZVDisplayDB::Get();
    if (const long shown = db->GetSegmentKey(false); shown != 0) return Draw(gdb, shown);
    ZVGKey scratch = 0;
    {
        // The inner block ends the life of `open` before the scratch segment is drawn or deleted.
        ZVGOpenSegment open(gdb, kScratch);
        scratch = open.Key();
        if (scratch == kZVGFailed) return {};
        gdb.SetColor("window = white");
        db->AddToHDB(false);
    }
    std::vector<uint8_t> dib = Draw(gdb, scratch);
    // Runs even when Draw gave nothing, and takes the part out before the segment that holds it is
    // deleted.
    db->RemoveFromHDB(false);
    gdb.DeleteSegment(kScratch);
    return dib;
}
