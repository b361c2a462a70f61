// ZVDatabase: textures on the part's shared pictures.
#include "entities/document/database/ZVDatabase.h"

#include "platform/objstore/ZVStore.h"

// Textures made from the same file share one ZVTextureImage, and the caller owns only the
// ZVTexture that refers to it. Names are compared as spelled, so two spellings of one path give
// two pictures.
std::unique_ptr<ZVTexture> ZVDatabase::GetTexture(const std::string& file, float u, float v, int mapType,
                                                  float rotate) {
    if (file.empty()) return nullptr;
    for (ZVTextureImage* image : textures_.elements())
        if (image->GetFileName() == file) return std::make_unique<ZVTexture>(image, u, v, mapType, rotate);
    ZVStore& store = ZVStore::home_of(this);
    auto* image = static_cast<ZVTextureImage*>(store.adopt(std::make_unique<ZVTextureImage>(file)));
    add_textureimage(image);
    return std::make_unique<ZVTexture>(image, u, v, mapType, rotate);
}
