// ZVTextureImage: a picture's pixels, loaded once and stored with the part.
#include "entities/solids/ZVTextureImage.h"

#include <algorithm>
#include <cstdio>

#include "entities/object/detail/ZVEntityGraphics.h"
#include "platform/graphics/ZVGGeometry.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/picture/ZVGPictureReader.h"

ZVTextureImage::ZVTextureImage(const std::string& fileName) : fileName_(fileName) {
    if (fileName.empty()) return;
    ZVGPicture picture;
    if (!ZVGReadPicture(fileName, picture, loadError_)) return;
    height_ = picture.height;
    width_ = picture.width;
    pixels_.assign(picture.rgb.begin(), picture.rgb.end());
}

void ZVTextureImage::stream(g_stream& s) {
    GAtom::stream(s);
    const std::uint16_t version = s.type_version(Type);
    if (s.is_reading() && version > Type.version())
        return s.fail("ZVTextureImage: a record of a newer version");
    s << fileName_ << height_ << width_ << pixels_;
    if (s.is_reading() && version < 2) {
        std::int32_t dropped = 0;
        s << dropped;
    }
    if (!s.is_reading() || !s.ok()) return;
    // Pixels that do not fill the stated size would be read past by the graphics image: such an
    // image loads as 0 x 0 (it keeps its name, so that the faces stay textured by name only).
    const std::uint64_t want = height_ > 0 && width_ > 0 ? static_cast<std::uint64_t>(height_) *
                                                               static_cast<std::uint64_t>(width_) * 3
                                                         : 0;
    if (want == 0 || pixels_.size() != want) {
        height_ = 0, width_ = 0;
        pixels_.clear();
    }
}

std::string ZVTextureImage::GetName() const {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "im%016llX", static_cast<unsigned long long>(serial()));
    return buffer;
}

bool ZVTextureImage::CreateHoopsImage() const {
    if (height_ <= 0 || width_ <= 0 ||
        pixels_.size() != static_cast<std::size_t>(height_) * static_cast<std::size_t>(width_) * 3)
        return false;
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    const std::string name = GetName();
    // Names come from serials, which another part's store may also have given: an image of the
    // name with other pixels is replaced (the latest image of a name wins).
    if (const ZVGGeometry* defined = db.FindNamedImage(name);
        defined && defined->width == width_ && defined->height == height_ &&
        std::equal(defined->pixels.begin(), defined->pixels.end(), pixels_.begin(), pixels_.end()))
        return true;
    ZVGOpenSegment library(db, "?Include Library/Solids");
    const std::vector<std::uint8_t> rgb(pixels_.begin(), pixels_.end());
    return db.InsertImage(ZVGPoint(0, 0, 0), width_, height_, rgb, "RGB, name=" + name) != kZVGFailed;
}
