// What the OpenGL back end keeps of named images: the texture cache against a store that only
// counts, so no display is needed, and the fitting of images to the largest texture.
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/opengl/ZVGOpenGLTextures.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

namespace {

// Hands out numbered textures and remembers what is alive; deleting a texture twice (or one it
// never made) is a fault.
class CountingStore : public ZVGTextureStore {
public:
    int maxSize = 64;
    bool fail = false;
    std::map<unsigned, std::pair<int, int>> alive;  // texture -> its size
    std::vector<uint8_t> lastPixels;
    int deletedTwice = 0;

    unsigned Make(int width, int height, const uint8_t* rgb) override
    {
        if (fail) return 0;
        lastPixels.assign(rgb, rgb + static_cast<size_t>(width) * height * 3);
        alive[++next_] = {width, height};
        return next_;
    }
    void Delete(unsigned texture) override
    {
        if (texture == 0) return;
        if (alive.erase(texture) == 0) ++deletedTwice;
    }
    int MaxSize() const override { return maxSize; }

private:
    unsigned next_ = 0;
};

std::vector<uint8_t> Filled(int width, int height, uint8_t value)
{
    return std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, value);
}

ZVGKey Define(ZVGraphicsDB& db, const char* name, int width, int height, uint8_t value = 7)
{
    ZVGOpenSegment lib(db, "/include library/pictures");
    return db.InsertImage({0, 0, 0}, width, height, Filled(width, height, value), std::string("rgb, name=") + name);
}

}  // namespace

TEST(ZVGOpenGLTextures, ImagesFitTheLargestTextureSideBySide)
{
    struct Case {
        int width, height, maxSize;
        std::pair<int, int> expected;
    } const cases[] = {
        {8, 6, 64, {8, 6}},
        {64, 64, 64, {64, 64}},
        {65, 10, 64, {64, 10}},
        {10, 100, 64, {10, 64}},
        {1 << 20, 3, 16384, {16384, 3}},
        {0, 5, 64, {1, 5}},   // no pixels: never asked for, but never a size of 0
        {5, 5, 0, {1, 1}},    // a driver that answers no size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " within " << c.maxSize);
        EXPECT_EQ(ZVGTextureExtent(c.width, c.height, c.maxSize), c.expected);
    }
}

// A texel shows the image pixel a face sampling the image at the texel's centre would show.
TEST(ZVGOpenGLTextures, ResamplingTakesThePixelUnderEachTexelCentre)
{
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{4, 2}, {7, 3}, {5, 5}, {3, 7}, {16385, 16384}}) {
        SCOPED_TRACE(testing::Message() << from << " -> " << to);
        ZVGGeometry image;
        image.kind = zvg::GeomKind::Image;
        image.width = from;
        image.height = 2;
        // Each pixel tells its column in red and green, its row in blue.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < from; ++x) image.pixels.insert(image.pixels.end(), {uint8_t(x & 0xFF), uint8_t(x >> 8), uint8_t(y)});
        const std::vector<uint8_t> out = ZVGResampleImage(image, to, 1);
        ASSERT_EQ(out.size(), static_cast<size_t>(to) * 3);
        for (int x = 0; x < to; ++x) {
            const int expected = std::min(from - 1, static_cast<int>((x + 0.5) / to * from));
            ASSERT_EQ(out[x * 3] | (out[x * 3 + 1] << 8), expected) << "texel " << x;
            ASSERT_EQ(out[x * 3 + 2], 1) << "the lower of two rows lies under the centre of one";
        }
    }
    ZVGGeometry damaged;
    damaged.kind = zvg::GeomKind::Image;
    damaged.width = damaged.height = 2;
    damaged.pixels = {1, 2, 3};  // fewer pixels than it says
    EXPECT_TRUE(ZVGResampleImage(damaged, 1, 1).empty());
}

// One texture a name, made once and kept while its image stays; made again when the name is
// given a new image, whichever way; given back when the image goes, when nobody asked for it for
// a while, when another database is drawn and on release, each exactly once.
TEST(ZVGOpenGLTextures, CacheKeepsATextureWhileItsImageStays)
{
    ZVGraphicsDB db;
    CountingStore store;
    ZVGTextureCache cache;
    const ZVGKey sheet = Define(db, "Sheet", 4, 2);
    Define(db, "Other", 2, 2);

    cache.BeginFrame(db, store);
    const unsigned first = cache.Texture(db, "sheet", store);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(cache.Texture(db, "SHEET", store), first) << "names are case-blind";
    EXPECT_EQ(cache.Texture(db, "nothing", store), 0u);
    EXPECT_EQ(cache.Made(), 1u);
    cache.EndFrame(db, store, 5);
    for (int frame = 0; frame < 3; ++frame) {
        cache.BeginFrame(db, store);
        EXPECT_EQ(cache.Texture(db, "sheet", store), first);
        cache.EndFrame(db, store, 5);
    }
    EXPECT_EQ(cache.Made(), 1u);

    // Deleted and defined anew, as an embedded object's picture is rebuilt: the key may differ
    // or not, the image is another.
    db.DeleteByKey(sheet);
    Define(db, "sheet", 4, 2, 9);
    cache.BeginFrame(db, store);
    const unsigned second = cache.Texture(db, "sheet", store);
    EXPECT_NE(second, first);
    EXPECT_EQ(store.lastPixels, Filled(4, 2, 9));
    EXPECT_FALSE(store.alive.count(first));
    cache.EndFrame(db, store, 5);

    // An image defined over it while nobody asks: the frame's end gives the old texture back.
    Define(db, "sheet", 1, 1);
    cache.BeginFrame(db, store);
    cache.EndFrame(db, store, 5);
    EXPECT_FALSE(store.alive.count(second));
    EXPECT_EQ(cache.Size(), 0u);

    // Deleted: its texture goes, and the name gives none.
    cache.BeginFrame(db, store);
    const unsigned third = cache.Texture(db, "sheet", store);
    const unsigned other = cache.Texture(db, "other", store);
    cache.EndFrame(db, store, 5);
    db.DeleteByKey(db.FindNamedImage("sheet")->key);
    cache.BeginFrame(db, store);
    EXPECT_EQ(cache.Texture(db, "sheet", store), 0u);
    EXPECT_FALSE(store.alive.count(third));
    EXPECT_EQ(cache.Texture(db, "other", store), other);
    cache.EndFrame(db, store, 5);

    // Not asked for in more than the kept frames.
    for (int frame = 0; frame < 5; ++frame) {
        cache.BeginFrame(db, store);
        cache.EndFrame(db, store, 5);
        EXPECT_TRUE(store.alive.count(other)) << "frame " << frame;
    }
    cache.BeginFrame(db, store);
    cache.EndFrame(db, store, 5);
    EXPECT_FALSE(store.alive.count(other));

    // Another database: what was made from the first one goes.
    cache.BeginFrame(db, store);
    ASSERT_NE(cache.Texture(db, "other", store), 0u);
    ZVGraphicsDB second_db;
    Define(second_db, "other", 2, 2);
    cache.BeginFrame(second_db, store);
    EXPECT_TRUE(store.alive.empty());
    EXPECT_NE(cache.Texture(second_db, "other", store), 0u);

    // Forgetting (the context is gone) deletes nothing; releasing deletes what is left.
    cache.Forget();
    EXPECT_EQ(store.alive.size(), 1u);
    EXPECT_EQ(cache.Size(), 0u);
    store.alive.clear();
    cache.BeginFrame(second_db, store);
    EXPECT_NE(cache.Texture(second_db, "other", store), 0u);
    cache.Release(store);
    EXPECT_TRUE(store.alive.empty());
    EXPECT_EQ(store.deletedTwice, 0);
}

// A database made where another was (as a reopened part's may be) defines its images anew: the
// first image of a name there is not the first image of that name in the one before.
TEST(ZVGOpenGLTextures, ADatabaseInTheSamePlaceIsNotTakenForTheOldOne)
{
    CountingStore store;
    ZVGTextureCache cache;
    std::optional<ZVGraphicsDB> db;
    db.emplace();
    const ZVGraphicsDB* at = &*db;
    Define(*db, "picture", 2, 2, 1);
    cache.BeginFrame(*db, store);
    const unsigned first = cache.Texture(*db, "picture", store);
    cache.EndFrame(*db, store, 5);
    db.emplace();
    ASSERT_EQ(&*db, at);
    Define(*db, "picture", 2, 2, 2);
    cache.BeginFrame(*db, store);
    const unsigned second = cache.Texture(*db, "picture", store);
    EXPECT_NE(second, first);
    EXPECT_EQ(store.lastPixels, Filled(2, 2, 2));
    EXPECT_EQ(store.alive.size(), 1u);
    cache.Release(store);
    EXPECT_EQ(store.deletedTwice, 0);
}

// A texture the store cannot make leaves the faces plain and is not tried again every frame,
// only once the image changes; an image larger than the largest texture is made smaller.
TEST(ZVGOpenGLTextures, FailedAndOversizedImages)
{
    ZVGraphicsDB db;
    CountingStore store;
    ZVGTextureCache cache;
    Define(db, "big", 100, 3);
    store.fail = true;
    for (int frame = 0; frame < 3; ++frame) {
        cache.BeginFrame(db, store);
        EXPECT_EQ(cache.Texture(db, "big", store), 0u);
        cache.EndFrame(db, store, 5);
    }
    EXPECT_EQ(cache.Made(), 1u);
    store.fail = false;
    store.maxSize = 32;
    Define(db, "big", 100, 3, 200);
    cache.BeginFrame(db, store);
    const unsigned t = cache.Texture(db, "big", store);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(store.alive[t], std::make_pair(32, 3));
    EXPECT_EQ(store.lastPixels, Filled(32, 3, 200));
    cache.Release(store);
    EXPECT_EQ(store.deletedTwice, 0);
}
