#pragma once
// Named images as OpenGL textures for the faces that show them. A texture is made on first need
// and kept by the image's name; it is made again when an image is defined anew under that name,
// and given back when the name's image is deleted or nobody asked for it for a while. The cache
// itself knows no OpenGL: a store makes and deletes the textures, so that what is kept and what
// is dropped can be checked without a display.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class QOpenGLFunctions;
class ZVGraphicsDB;
struct ZVGGeometry;

// The size a width x height image takes as a texture no side of which may exceed maxSize: each
// side on its own shrunk to fit (texture coordinates run 0..1 whatever the size), at least 1.
std::pair<int, int> ZVGTextureExtent(int width, int height, int maxSize);

// An image's pixels (RGB, rows from the top) resampled to width x height by the nearest pixel to
// each texel's centre: what a face sampling the image at that texel would show.
std::vector<uint8_t> ZVGResampleImage(const ZVGGeometry& image, int width, int height);

// Makes and deletes textures for ZVGTextureCache.
class ZVGTextureStore {
public:
    virtual ~ZVGTextureStore() = default;
    // A texture of width x height RGB pixels, rows from the top; 0 when none could be made.
    virtual unsigned Make(int width, int height, const uint8_t* rgb) = 0;
    virtual void Delete(unsigned texture) = 0;
    // The largest side a texture may have.
    virtual int MaxSize() const = 0;
};

// The OpenGL store of the current context: nearest sampling, repeated beyond the edges.
class ZVGOpenGLTextureStore : public ZVGTextureStore {
public:
    explicit ZVGOpenGLTextureStore(QOpenGLFunctions& gl) : gl_(gl) {}
    unsigned Make(int width, int height, const uint8_t* rgb) override;
    void Delete(unsigned texture) override;
    int MaxSize() const override;

private:
    QOpenGLFunctions& gl_;
    mutable int maxSize_ = 0;
};

class ZVGTextureCache {
public:
    // Starts a frame drawn from db: everything made from another database is deleted first.
    void BeginFrame(const ZVGraphicsDB& db, ZVGTextureStore& store);
    // The texture of the image a name defines, made when it is new or defined anew since; 0 when
    // the name defines no image, the image has no pixels or no texture could be made (its faces
    // then draw plain). A texture that could not be made is not tried again until the image
    // changes.
    unsigned Texture(const ZVGraphicsDB& db, const std::string& name, ZVGTextureStore& store);
    // Ends a frame: deletes the textures whose image was deleted or defined anew, and those not
    // asked for in the last keptFrames frames.
    void EndFrame(const ZVGraphicsDB& db, ZVGTextureStore& store, uint64_t keptFrames);
    // Deletes every texture (their context current).
    void Release(ZVGTextureStore& store);
    // Forgets every texture without deleting it: its context is gone.
    void Forget();

    size_t Size() const { return entries_.size(); }
    // Textures made in all (attempts that failed included): what the tests count.
    size_t Made() const { return made_; }

private:
    struct Entry {
        unsigned texture = 0;  // 0: the image could not be made into one
        uint64_t stamp = 0;    // of the image it was made from (ZVGraphicsDB::NamedImageStamp)
        uint64_t used = 0;     // frame it was last asked for
    };
    // Whether an entry still stands for the image its name defines in db.
    static bool Current(const ZVGraphicsDB& db, const std::string& name, const Entry& e);

    std::unordered_map<std::string, Entry> entries_;  // by normalised image name
    const ZVGraphicsDB* db_ = nullptr;
    uint64_t frame_ = 0;
    size_t made_ = 0;
};
