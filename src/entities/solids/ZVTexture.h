#pragma once
// How a picture is laid onto faces: its image (shared, ZVTextureImage) and the mapping values the
// solid face's texture-parameter scaling reads. Map type 1 repeats the picture U times across
// the face's u range and V times across v; 2 fits it to the face keeping its proportions; any
// other tiles one picture over U by V model units. The rotation is in degrees about (0.5, 0.5).
// Version 1 records held an unused int after the image and the map type as a bool.
#include <cstdint>
#include <string>

#include "entities/solids/ZVTextureImage.h"
#include "platform/objstore/g_ptr_base.h"
#include "platform/objstore/zv_stored.h"

class ZVTexture : public zv_stored<ZVTexture, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVTexture", "TEX", 2};

    ZVTexture() = default;  // no image, all values 0
    ZVTexture(ZVTextureImage* image, float u, float v, int mapType, float rotate);
    // The same image and values; the graphics texture is defined again for the copy.
    ZVTexture(const ZVTexture& other);

    void stream(g_stream& s) override;

    ZVTextureImage* GetImage() const { return image_.get(); }
    float GetUNumber() const { return u_; }
    float GetVNumber() const { return v_; }
    int GetMapType() const { return mapType_; }
    float GetRotate() const { return rotate_; }

    // The image's file name, height and width; empty and 0 without an image.
    std::string GetFileName() const;
    int GetHeight() const;
    int GetWidth() const;

    // "tx" and the store serial at full width (see ZVTextureImage::GetName).
    std::string GetName() const;
    bool OnCleanObject(std::string& /*message*/) { return true; }

    // Makes the picture a graphics image (ZVTextureImage::CreateHoopsImage) once a run; false
    // without an image or pixels.
    bool CreateHoopsTexture() const;
    // The picture as the colour of the faces of the open segment; faces keep their colour when
    // the picture cannot be defined.
    void SetColor() const;

    // Equal mapping values and images of the same file and pixels (in any store).
    bool SameAs(const ZVTexture& other) const;

private:
    // Several textures share one image, which the database's list keeps: the link does not own it.
    g_ptr<ZVTextureImage> image_{kPtrDependency};
    float u_ = 0;
    float v_ = 0;
    std::int32_t mapType_ = 0;
    float rotate_ = 0;
    mutable bool defined_ = false;  // not stored: false after construction, copying and reading
};

// A float as the stream holds it: a double, which reads back to the same float.
void ZVStreamFloat(g_stream& s, float& value);
