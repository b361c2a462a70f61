#pragma once
// The pixels of one picture file, shared by every texture of a part that uses that file (the
// part database's texture-image list finds it by file name, ZVDatabase::GetTexture). Not an
// entity: no parent, no document, no segment of its own.
// Version 1 records carry one more int after the pixels, read and dropped.
#include <cstdint>
#include <string>

#include "platform/objstore/g_array.h"
#include "platform/objstore/zv_stored.h"

class ZVTextureImage : public zv_stored<ZVTextureImage, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVTextureImage", "TI", 2};

    ZVTextureImage() = default;  // no name, 0 x 0, no pixels
    // Reads the picture (read-only). A missing or unreadable file, or one with more pixels than a
    // texture may have, leaves the image 0 x 0 without pixels; LoadError then says why.
    explicit ZVTextureImage(const std::string& fileName);

    void stream(g_stream& s) override;

    const std::string& GetFileName() const { return fileName_; }
    int GetHeight() const { return height_; }
    int GetWidth() const { return width_; }
    // Three bytes a pixel (red, green, blue), rows from the top: height x width x 3 bytes.
    const g_array<std::uint8_t>& GetPixels() const { return pixels_; }
    // Why the picture could not be read; empty when it was (or when there was no name). Not stored.
    const std::string& LoadError() const { return loadError_; }

    // "im" and the store serial at full width: unique among the images of a store and stable
    // between runs, for the graphics image defined from it.
    std::string GetName() const;
    bool OnCleanObject(std::string& /*message*/) { return true; }

    // Defines the picture as a named graphics image in "?Include Library/Solids", which faces take
    // as their texture by that name. An image already defined under the name with the same pixels
    // is kept, so that textures sharing the picture define it once. False for an image without
    // pixels (nothing is defined).
    bool CreateHoopsImage() const;

private:
    std::string fileName_;
    std::int32_t height_ = 0;
    std::int32_t width_ = 0;
    g_array<std::uint8_t> pixels_;
    std::string loadError_;
};
