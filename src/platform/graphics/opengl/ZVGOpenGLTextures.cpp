/*
 * Keeps one texture per normalised image name and makes it again when the image's stamp changes. A
 * frame runs BeginFrame, then Texture for the names its faces show, then EndFrame, which drops
 * what is stale or long unused. The cache reaches OpenGL only through the store passed to each
 * call, so a texture must be deleted through a store of the context that made it. Images larger
 * than the store allows are resampled before they are uploaded.
 */
#include "platform/graphics/opengl/ZVGOpenGLTextures.h"

#include "platform/graphics/ZVGOptions.h"
#include "platform/graphics/ZVGraphicsDB.h"

#include <QOpenGLFunctions>

#include <algorithm>

namespace {

// Whether an image's pixels are all there: an image read from a damaged file may say otherwise.
bool Usable(const ZVGGeometry* image)
{
    // Later code reads width * height * 3 bytes without further checks, so the size must match
    // exactly: a 2 x 2 image needs 12 bytes. The factors are widened first so that the product
    // does not overflow an int.
    return image && image->kind == zvg::GeomKind::Image && image->width > 0 && image->height > 0 &&
           image->pixels.size() == static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 3;
}

}  // namespace

std::pair<int, int> ZVGTextureExtent(int width, int height, int maxSize)
{
    // A limit of at least 1 keeps the bounds of clamp in order. With a limit of 4096, 5000 x 100
    // becomes 4096 x 100: the proportions are not kept.
    const int limit = std::max(1, maxSize);
    return {std::clamp(width, 1, limit), std::clamp(height, 1, limit)};
}

std::vector<uint8_t> ZVGResampleImage(const ZVGGeometry& image, int width, int height)
{
    std::vector<uint8_t> out;
    if (!Usable(&image) || width <= 0 || height <= 0) return out;
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    // Source columns are worked out once and reused for each row. Column x takes the pixel under
    // its centre, (2x + 1) * image.width / (2 * width): shrinking 5 columns to 2 picks columns 1
    // and 3. The 64-bit products keep large sizes from overflowing.
    std::vector<size_t> column(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        column[static_cast<size_t>(x)] =
            static_cast<size_t>(std::min<int64_t>(image.width - 1, (int64_t{2} * x + 1) * image.width / (int64_t{2} * width)));
    uint8_t* to = out.data();
    for (int y = 0; y < height; ++y) {
        const int64_t row = std::min<int64_t>(image.height - 1, (int64_t{2} * y + 1) * image.height / (int64_t{2} * height));
        const uint8_t* from = image.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(image.width) * 3;
        for (int x = 0; x < width; ++x, to += 3) std::copy_n(from + column[static_cast<size_t>(x)] * 3, 3, to);
    }
    return out;
}

// rgb must hold width * height * 3 bytes. Leaves unit 0 active with no 2D texture bound.
unsigned ZVGOpenGLTextureStore::Make(int width, int height, const uint8_t* rgb)
{
    // What went wrong before is not this texture's fault (bounded: a lost context may keep saying so).
    for (int i = 0; i < 16 && gl_.glGetError() != GL_NO_ERROR; ++i) {
    }
    GLuint texture = 0;
    gl_.glGenTextures(1, &texture);
    if (texture == 0) return 0;
    gl_.glActiveTexture(GL_TEXTURE0);
    gl_.glBindTexture(GL_TEXTURE_2D, texture);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A picture repeats across parameters beyond 0..1 (a face tiled U by V times).
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Rows of three bytes a pixel are packed, not padded to four bytes.
    GLint alignment = 4;
    // The caller's alignment is read and put back below, so other uploads are not affected.
    gl_.glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    // glTexImage2D returns nothing, so the error queue is the only sign of failure; that is why it
    // was emptied above.
    const bool failed = gl_.glGetError() != GL_NO_ERROR;  // out of memory, or a size refused after all
    gl_.glBindTexture(GL_TEXTURE_2D, 0);
    if (failed) {
        gl_.glDeleteTextures(1, &texture);
        return 0;
    }
    return texture;
}

void ZVGOpenGLTextureStore::Delete(unsigned texture)
{
    const GLuint t = texture;
    // 0 stands for no texture: the cache passes it for entries that are new or whose texture could
    // not be made.
    if (t != 0) gl_.glDeleteTextures(1, &t);
}

int ZVGOpenGLTextureStore::MaxSize() const
{
    // The driver is asked once per store; the answer is at least 64, so 0 can mean not asked yet.
    if (maxSize_ <= 0) {
        GLint size = 0;
        gl_.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        // Every OpenGL takes 64; a driver that answers nothing gets that.
        maxSize_ = std::max(64, static_cast<int>(size));
    }
    return maxSize_;
}

bool ZVGTextureCache::Current(const ZVGraphicsDB& db, const std::string& name, const Entry& e)
{
    return Usable(db.FindNamedImage(name)) && db.NamedImageStamp(name) == e.stamp;
}

void ZVGTextureCache::BeginFrame(const ZVGraphicsDB& db, ZVGTextureStore& store)
{
    // Stamps and names mean something only within one database, so a change of database empties
    // the cache. Databases are told apart by address.
    if (db_ != &db) Release(store);
    db_ = &db;
    ++frame_;
}

unsigned ZVGTextureCache::Texture(const ZVGraphicsDB& db, const std::string& name, ZVGTextureStore& store)
{
    // The same switch as in BeginFrame, so that a call for another database never gets a texture
    // of the previous one.
    if (db_ != &db) {
        Release(store);
        db_ = &db;
    }
    const std::string key = ZVGNormaliseName(name);
    const ZVGGeometry* image = db.FindNamedImage(key);
    const auto it = entries_.find(key);
    if (!Usable(image)) {
        if (it != entries_.end()) {
            store.Delete(it->second.texture);
            entries_.erase(it);
        }
        return 0;
    }
    const uint64_t stamp = db.NamedImageStamp(key);
    // An entry whose texture is 0 matches here too, which is what stops a failed image from being
    // tried again each frame.
    if (it != entries_.end() && it->second.stamp == stamp) {
        it->second.used = frame_;
        return it->second.texture;
    }
    // A new name gets an entry with texture 0; a redefined one still holds its old texture, which
    // must be deleted before the entry is overwritten.
    Entry& e = entries_[key];
    store.Delete(e.texture);
    e = Entry{0, stamp, frame_};
    ++made_;
    const auto [w, h] = ZVGTextureExtent(image->width, image->height, store.MaxSize());
    if (w == image->width && h == image->height) {
        e.texture = store.Make(w, h, image->pixels.data());
    } else {
        const std::vector<uint8_t> fitted = ZVGResampleImage(*image, w, h);
        e.texture = store.Make(w, h, fitted.data());
    }
    return e.texture;
}

void ZVGTextureCache::EndFrame(const ZVGraphicsDB& db, ZVGTextureStore& store, uint64_t keptFrames)
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        // With keptFrames at 2, a texture last used in frame 5 survives the end of frame 7 and
        // goes at the end of frame 8. The unsigned difference cannot wrap, as used is copied from
        // frame_, which only grows.
        if (frame_ - it->second.used > keptFrames || !Current(db, it->first, it->second)) {
            store.Delete(it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void ZVGTextureCache::Release(ZVGTextureStore& store)
{
    for (const auto& [name, e] : entries_) store.Delete(e.texture);
    Forget();
}

// frame_ and made_ run on; only the entries and the database are dropped.
void ZVGTextureCache::Forget()
{
    entries_.clear();
    db_ = nullptr;
}
