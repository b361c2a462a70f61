// ZVTexture: a picture's mapping onto faces.
#include "entities/solids/ZVTexture.h"

#include <cstdio>

#include "entities/object/detail/ZVEntityGraphics.h"
#include "platform/objstore/g_stream.h"

// Works in both directions through one double. The value is assigned only when reading, so writing
// leaves it untouched.
void ZVStreamFloat(g_stream& s, float& value) {
    double wide = value;
    s << wide;
    if (s.is_reading()) value = static_cast<float>(wide);
}

ZVTexture::ZVTexture(ZVTextureImage* image, float u, float v, int mapType, float rotate)
    : image_(image, kPtrDependency), u_(u), v_(v), mapType_(mapType), rotate_(rotate) {}

// The defined_ flag is left out on purpose, so the copy starts with false.
ZVTexture::ZVTexture(const ZVTexture& other)
    : zv_stored(other),
      image_(other.image_),
      u_(other.u_),
      v_(other.v_),
      mapType_(other.mapType_),
      rotate_(other.rotate_) {}

void ZVTexture::stream(g_stream& s) {
    GAtom::stream(s);
    const std::uint16_t version = s.type_version(Type);
    if (s.is_reading() && version > Type.version()) return s.fail("ZVTexture: a record of a newer version");
    s << image_;
    // Old records keep the spare int before U and V and the bool after them, so each must be read
    // in its place. A true bool becomes map type 1, a false one 0.
    if (s.is_reading() && version < 2) {
        std::int32_t dropped = 0;
        bool tiled = false;
        s << dropped;
        ZVStreamFloat(s, u_);
        ZVStreamFloat(s, v_);
        s << tiled;
        mapType_ = tiled ? 1 : 0;
    } else {
        ZVStreamFloat(s, u_);
        ZVStreamFloat(s, v_);
        s << mapType_;
    }
    ZVStreamFloat(s, rotate_);
    if (s.is_reading()) defined_ = false;
}

bool ZVTexture::CreateHoopsTexture() const {
    const ZVTextureImage* image = GetImage();
    // The flag alone is not enough: the named image must still be in the graphics database, or it
    // is created again.
    if (defined_ && image && zv_entity_graphics::DB().FindNamedImage(image->GetName())) return true;
    if (!image || !image->CreateHoopsImage()) return false;
    defined_ = true;
    return true;
}

// The graphics layer takes a named image itself as a face texture; faces without a defined
// picture keep the colour they have rather than naming a texture that does not exist.
void ZVTexture::SetColor() const {
    if (!CreateHoopsTexture()) return;
    zv_entity_graphics::DB().SetColor(GetImage()->GetName());
}

std::string ZVTexture::GetFileName() const {
    const ZVTextureImage* image = GetImage();
    return image ? image->GetFileName() : std::string();
}

int ZVTexture::GetHeight() const {
    const ZVTextureImage* image = GetImage();
    return image ? image->GetHeight() : 0;
}

int ZVTexture::GetWidth() const {
    const ZVTextureImage* image = GetImage();
    return image ? image->GetWidth() : 0;
}

std::string ZVTexture::GetName() const {
    char buffer[24];
    // The prefix, 16 hex digits and the closing null take 19 of the 24 bytes.
    std::snprintf(buffer, sizeof buffer, "tx%016llX", static_cast<unsigned long long>(serial()));
    return buffer;
}

bool ZVTexture::SameAs(const ZVTexture& other) const {
    const ZVTextureImage* a = GetImage();
    const ZVTextureImage* b = other.GetImage();
    // Two textures without an image match, but one with and one without do not. The pixels are
    // compared last, after the cheaper tests.
    const bool sameImage =
        a == b || (a && b && a->GetFileName() == b->GetFileName() && a->GetHeight() == b->GetHeight() &&
                   a->GetWidth() == b->GetWidth() && a->GetPixels() == b->GetPixels());
    // The mapping values are compared exactly, without a tolerance.
    return sameImage && u_ == other.u_ && v_ == other.v_ && mapType_ == other.mapType_ &&
           rotate_ == other.rotate_;
}
