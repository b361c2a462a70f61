// The render records of solids: render options, textures and texture images. Their setters and
// what undo brings back, their streams in every version with damaged records, and the texture
// images a part shares by file name.
#include "entities/solids/ZVRenderOptions.h"

#include <QImage>
#include <QTemporaryDir>

#include <unordered_map>

#include "entities/document/database/ZVDatabase.h"
#include "entities/document/solids/ZVPartSolids.h"
#include "entities/solids/ZVSolid.h"
#include "display/ZVDisplayDB.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "platform/graphics/ZVGAttributes.h"
#include "platform/graphics/ZVGGeometry.h"
#include "platform/objstore/ZVStore.h"
#include "tests/support/ZVPartFixture.h"

namespace {

const std::uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

// Writes the fields of a record by hand, in the stream's own encoding.
struct RecordWriter {
    explicit RecordWriter(ZVStore& store) : out(g_stream::file, g_encoding::binary, &store) {}
    template <typename T>
    RecordWriter& operator()(T v) {
        out << v;
        return *this;
    }
    RecordWriter& Doubles(std::vector<double> v) {
        out.stream_array(v, 1000);
        return *this;
    }
    RecordWriter& Ints(std::vector<std::int32_t> v) {
        g_array<std::int32_t> a(v.begin(), v.end());
        a.stream(out);
        return *this;
    }
    RecordWriter& Bytes(std::vector<std::uint8_t> v) {
        g_array<std::uint8_t> a(v.begin(), v.end());
        a.stream(out);
        return *this;
    }
    RecordWriter& Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return (*this)(r)(g)(b); }
    const std::string& bytes() const { return out.buffer(); }
    g_stream out;
};

class ZVRenderOptionsTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        (void)doc.GetDatabase()->SetActiveLevel(level);
        doc.NoteState(true);
    }
    // A record read from bytes as a record of that version.
    template <typename T>
    bool Read(T& into, const std::string& bytes, std::uint16_t version) {
        const std::unordered_map<const g_type*, std::uint16_t> versions{{&T::Type, version}};
        g_stream in(g_stream::file, g_encoding::binary, &store(), Bytes(bytes), bytes.size());
        in.set_stored_versions(&versions);
        into.stream(in);
        return in.ok();
    }
    // A picture of w x h pixels in the scratch folder; its path.
    std::string Picture(const char* name, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(40 * x, 60 * y, 200));
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path.toStdString();
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(ZVRenderOptionsTest, ColourAndMaterialSettersKeepWhatTheOwnerReadsBack) {
    auto* ro = store().create<ZVRenderOptions>();
    int r, g, b;
    ro->SetColor(300, 2, 3);  // low bytes
    ro->GetColor(r, g, b);
    EXPECT_TRUE(ro->HasColor());
    EXPECT_EQ(r, 44);
    ro->SetColor(-1, 7, 7);
    ro->GetColor(r, g, b);
    EXPECT_FALSE(ro->HasColor());
    EXPECT_EQ(r + g + b, 0) << "clearing the colour clears its bytes";

    auto* texture = store().create<ZVTexture>(nullptr, 1.f, 2.f, 1, 0.f);
    const int colour[3] = {10, 20, 30}, ambient[3] = {1, 2, 3}, diffuse[3] = {4, 5, 6},
              specular[3] = {7, 8, 9};
    ro->SetMaterial(texture, colour, ambient, diffuse, specular, 40, 12, "brass");
    doc.NoteState(true);

    ro->RemoveMaterial();
    EXPECT_FALSE(ro->HasColor());
    EXPECT_FALSE(ro->HasTexture());
    EXPECT_EQ(ro->GetTransparency(), 0);
    ro->GetColor(r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{10, 20, 30})) << "the colour bytes stay";
    EXPECT_EQ(ro->GetMaterialName(), "brass");

    // The removal is one undo step of its own, like every other change.
    doc.NoteState(true);
    ASSERT_TRUE(doc.Undo());
    ZVTexture* back = nullptr;
    int c[3], a[3], d[3], s[3], transmission = 0, gloss = 0;
    std::string name;
    ro->GetMaterial(back, c, a, d, s, transmission, gloss, name);
    EXPECT_TRUE(ro->HasColor());
    EXPECT_EQ(back, texture);
    EXPECT_EQ((std::vector<int>{a[0], a[1], a[2], d[2], s[2]}), (std::vector<int>{1, 2, 3, 6, 9}));
    EXPECT_EQ(transmission, 40);
    EXPECT_EQ(gloss, 12);
}

// Render options with a texture on a picture and a shadow mesh taken from a face, written into a
// part's objects and read back in another store: every field comes back.
TEST_F(ZVRenderOptionsTest, TheThreeRecordsWriteAndReadBackEqual) {
    const auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = doc.InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    ZVSolidFace* face = solid->GetFaces().front();
    ASSERT_FALSE(face->GetFacetPoints().empty());

    std::unique_ptr<ZVTexture> made =
        doc.GetDatabase()->GetTexture(Picture("wood.png", 3, 2), 2.f, 3.5f, 2, 45.f);
    ASSERT_NE(made, nullptr);
    auto* texture = static_cast<ZVTexture*>(store().adopt(std::move(made)));
    ASSERT_EQ(texture->GetWidth(), 3);
    auto* ro = store().create<ZVRenderOptions>();
    const int colour[3] = {10, 20, 30}, ambient[3] = {1, 2, 3}, diffuse[3] = {4, 5, 6},
              specular[3] = {7, 8, 9};
    ro->SetMaterial(texture, colour, ambient, diffuse, specular, 40, 12, "oak \"light\"");
    ro->InitShadows(face);
    const std::size_t n = ro->GetShadowPoints().size() / 3;
    ro->SetLightNumber(2);
    ro->GetShadows().assign(2 * n, 1);
    ro->GetShadows()[1] = 0;
    ro->GetVertexColors() = {0.25f, 0.5f};
    ASSERT_EQ(ro->GetShadowFaces().size(), face->GetFacetFaces().size());

    const std::string bytes = store().write({ro}, g_encoding::binary);
    ZVStore other;
    const auto read = other.read(bytes);
    ASSERT_TRUE(read.ok()) << read.error().message;
    ZVRenderOptions* back = nullptr;
    for (GAtom* a : other.live_atoms())
        if (auto* r = ZVRenderOptions::downcast(a)) back = r;
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetTexture(), nullptr);
    EXPECT_NE(back->GetTexture(), texture);
    EXPECT_TRUE(back->GetTexture()->SameAs(*texture));
    EXPECT_EQ(back->GetTexture()->GetImage()->GetPixels().size(), 18u);
    EXPECT_TRUE(back->SameAs(*ro));
    EXPECT_TRUE(back->Shadows());
}

TEST_F(ZVRenderOptionsTest, OlderRecordsReadWithTheirMissingFieldsAtTheirDefaults) {
    // Version 1: the colour and the texture only.
    RecordWriter v1(store());
    v1(true).Rgb(10, 20, 30)(std::uint64_t{0});
    ZVRenderOptions ro1;
    ASSERT_TRUE(Read(ro1, v1.bytes(), 1));
    int r, g, b;
    ro1.GetColor(r, g, b);
    EXPECT_TRUE(ro1.HasColor());
    EXPECT_EQ(b, 30);
    EXPECT_FALSE(ro1.Shadows());
    EXPECT_TRUE(ro1.GetShadowFaces().empty());
    EXPECT_EQ(ro1.GetTransparency(), 0);
    EXPECT_EQ(ro1.GetMaterialName(), "");

    // Version 2: all but the material name.
    RecordWriter v2(store());
    v2(false)
        .Rgb(1, 2, 3)(std::uint64_t{0})
        .Rgb(4, 5, 6)
        .Rgb(0, 0, 0)
        .Rgb(0, 0, 0)(std::int32_t{50})(std::int32_t{0});
    v2.Doubles({}).Doubles({0, 0, 0, 1, 0, 0, 0, 1, 0}).Ints({3, 0, 1, 2}).Doubles({}).Doubles({}).Bytes({});
    v2(std::int32_t{0});
    ZVRenderOptions ro2;
    ASSERT_TRUE(Read(ro2, v2.bytes(), 2));
    EXPECT_EQ(ro2.GetTransparency(), 50);
    EXPECT_EQ(ro2.GetShadowPoints().size(), 9u);
    EXPECT_EQ(ro2.GetMaterialName(), "");

    // Texture version 1: an unused int after the image, the map type as a bool.
    RecordWriter t1(store());
    t1(std::uint64_t{0})(std::int32_t{77})(2.0)(3.0)(true)(90.0);
    ZVTexture tex;
    ASSERT_TRUE(Read(tex, t1.bytes(), 1));
    EXPECT_EQ(tex.GetMapType(), 1);
    EXPECT_EQ(tex.GetUNumber(), 2.f);
    EXPECT_EQ(tex.GetVNumber(), 3.f);
    EXPECT_EQ(tex.GetRotate(), 90.f);

    // Image version 1: one more int after the pixels.
    RecordWriter i1(store());
    i1(std::string("a.png"))(std::int32_t{1})(std::int32_t{2}).Bytes({1, 2, 3, 4, 5, 6})(std::int32_t{9});
    ZVTextureImage image;
    ASSERT_TRUE(Read(image, i1.bytes(), 1));
    EXPECT_EQ(image.GetFileName(), "a.png");
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetPixels().size(), 6u);
}

// A shadow mesh whose arrays do not fit together, or an image whose pixels do not fill its size,
// would be drawn from beyond the stored values: the record loads without them and keeps the rest.
// A count beyond the bytes refuses the record.
TEST_F(ZVRenderOptionsTest, DamagedRecordsLoadWithoutTheirBrokenArraysOrAreRefused) {
    struct Shadow {
        const char* what;
        std::vector<double> points, normals, params;
        std::vector<std::int32_t> faces;
        std::vector<std::uint8_t> flags;
        std::int32_t lights;
        bool keeps;
    };
    const std::vector<double> tri = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const Shadow cases[] = {
        {"a sound mesh", tri, tri, tri, {3, 0, 1, 2}, {1, 0, 1, 1, 1, 0}, 2, true},
        {"points not in threes", {0, 0, 0, 1}, {}, {}, {}, {}, 0, false},
        {"normals of another count", tri, {0, 0, 1}, {}, {3, 0, 1, 2}, {}, 0, false},
        {"parameters of another count", tri, {}, {0, 0, 1, 1}, {3, 0, 1, 2}, {}, 0, false},
        {"flags not one a vertex and light", tri, {}, {}, {3, 0, 1, 2}, {1, 1, 1}, 2, false},
        {"a face naming a missing vertex", tri, {}, {}, {3, 0, 1, 3}, {}, 0, false},
        {"a face running past the list", tri, {}, {}, {4, 0, 1, 2}, {}, 0, false},
        {"a negative light number", tri, {}, {}, {3, 0, 1, 2}, {}, -1, false},
    };
    for (const Shadow& c : cases) {
        RecordWriter w(store());
        w(true)
            .Rgb(9, 8, 7)(std::uint64_t{0})
            .Rgb(0, 0, 0)
            .Rgb(0, 0, 0)
            .Rgb(0, 0, 0)(std::int32_t{0})(std::int32_t{0});
        w.Doubles({}).Doubles(c.points).Ints(c.faces).Doubles(c.normals).Doubles(c.params).Bytes(c.flags);
        w(c.lights)(std::string("steel"));
        ZVRenderOptions ro;
        ASSERT_TRUE(Read(ro, w.bytes(), 3)) << c.what;
        EXPECT_EQ(ro.Shadows(), c.keeps) << c.what;
        EXPECT_EQ(ro.GetShadowFaces().empty(), !c.keeps) << c.what;
        EXPECT_EQ(ro.GetShadows().empty(), !c.keeps || c.flags.empty()) << c.what;
        EXPECT_EQ(ro.GetMaterialName(), "steel") << c.what;
        EXPECT_TRUE(ro.HasColor()) << c.what;
    }

    RecordWriter badImage(store());
    badImage(std::string("b.png"))(std::int32_t{2})(std::int32_t{2}).Bytes({1, 2, 3, 4, 5, 6});
    ZVTextureImage image;
    ASSERT_TRUE(Read(image, badImage.bytes(), 2));
    EXPECT_EQ(image.GetFileName(), "b.png");
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_TRUE(image.GetPixels().empty());

    // A shadow array that claims more values than the record holds.
    RecordWriter cut(store());
    cut(true)
        .Rgb(9, 8, 7)(std::uint64_t{0})
        .Rgb(0, 0, 0)
        .Rgb(0, 0, 0)
        .Rgb(0, 0, 0)(std::int32_t{0})(std::int32_t{0});
    cut.Doubles({})(std::uint32_t{1000});
    ZVRenderOptions refused;
    EXPECT_FALSE(Read(refused, cut.bytes(), 3));
    RecordWriter cutImage(store());
    cutImage(std::string("c.png"))(std::int32_t{100})(std::int32_t{100})(std::uint32_t{30000});
    ZVTextureImage refusedImage;
    EXPECT_FALSE(Read(refusedImage, cutImage.bytes(), 2));
}

// Textures on one file share its image, which the part lists once; another file gets its own. A
// picture that cannot be read still gives a texture, on an empty image that says why.
TEST_F(ZVRenderOptionsTest, TexturesOfOneFileShareOneListedImage) {
    const std::string wood = Picture("wood.png", 4, 4), stone = Picture("stone.png", 2, 2);
    ZVDatabase* database = doc.GetDatabase();
    EXPECT_EQ(database->GetTexture("", 1, 1, 0, 0), nullptr);
    const auto a = database->GetTexture(wood, 1, 1, 1, 0);
    const auto b = database->GetTexture(wood, 2, 2, 2, 30);
    const auto c = database->GetTexture(stone, 1, 1, 1, 0);
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->GetImage(), b->GetImage());
    EXPECT_NE(a->GetImage(), c->GetImage());
    EXPECT_EQ(b->GetMapType(), 2);
    EXPECT_EQ(b->GetRotate(), 30.f);
    EXPECT_EQ(database->textureimage_list().size(), 2u);
    EXPECT_EQ(a->GetWidth(), 4);
    EXPECT_EQ(c->GetFileName(), stone);
    EXPECT_NE(a->GetImage()->GetName(), c->GetImage()->GetName());
    EXPECT_EQ(a->GetImage()->GetName().size(), 18u) << "im and sixteen hex digits";

    const auto missing = database->GetTexture(dir.filePath("none.png").toStdString(), 1, 1, 1, 0);
    ASSERT_NE(missing, nullptr);
    ASSERT_NE(missing->GetImage(), nullptr);
    EXPECT_EQ(missing->GetWidth(), 0);
    EXPECT_TRUE(missing->GetImage()->GetPixels().empty());
    EXPECT_FALSE(missing->GetImage()->LoadError().empty());
    EXPECT_EQ(database->textureimage_list().size(), 3u);
}

// The shadow mesh drawn as a shell: a vertex in the shadow of any light has no normal (lighting
// leaves it dark); without lights every normal stays. Texture parameters come along.
TEST_F(ZVRenderOptionsTest, TheShadowShellDarkensOnlyShadowedVertices) {
    struct Case {
        const char* what;
        int lights;
        std::vector<std::uint8_t> flags;
        std::vector<bool> dark;
    };
    const Case cases[] = {
        {"no lights", 0, {}, {false, false, false}},
        {"no lights, stale flags", 0, {0, 0, 0}, {false, false, false}},
        {"two lights", 2, {1, 1, 1, 0, 0, 0}, {false, true, true}},
        {"one light", 1, {0, 1, 1}, {true, false, false}},
    };
    for (const Case& c : cases) {
        auto* ro = store().create<ZVRenderOptions>();
        ro->GetShadowPoints() = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        ro->GetShadowFaces().assign({3, 0, 1, 2});
        ro->GetShadowNormals() = {0, 0, 1, 0, 0, 1, 0, 0, 1};
        ro->GetShadowParameters() = {0, 0, 1, 1, 0, 1, 0, 1, 1};
        ro->GetShadows().assign(c.flags.begin(), c.flags.end());
        ro->SetLightNumber(c.lights);
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        const long segment = OpenRoot();
        const long key = ro->InsertShell();
        db.CloseSegment();
        ASSERT_NE(key, 0) << c.what;
        const ZVGGeometry* shell = db.Geometry(key);
        ASSERT_NE(shell, nullptr) << c.what;
        ASSERT_EQ(shell->normals.size(), 3u) << c.what;
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ(shell->normals[v].z == 0.0f, c.dark[v]) << c.what << ": vertex " << v;
        EXPECT_EQ(shell->params.size(), 9u) << c.what;
        const ZVGAttributes* attributes = db.Attributes(segment);
        ASSERT_NE(attributes, nullptr);
        EXPECT_TRUE(attributes->renderingOptions.count("texture interpolation")) << c.what;
    }
    ZVRenderOptions none;
    EXPECT_EQ(none.InsertShell(), 0);
}

// Two textures on one picture define its graphics image once; an image without pixels defines
// none.
TEST_F(ZVRenderOptionsTest, APictureIsDefinedOnceAsANamedImage) {
    ZVDatabase* database = doc.GetDatabase();
    const auto a = database->GetTexture(Picture("wood.png", 3, 2), 1, 1, 1, 0);
    const auto b = database->GetTexture(Picture("wood.png", 3, 2), 2, 2, 1, 0);
    ASSERT_TRUE(a && b);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const long library = db.CreateSegment("?Include Library/Solids");
    const std::size_t before = db.ShowContents(library, "image").size();
    EXPECT_TRUE(a->GetImage()->CreateHoopsImage());
    EXPECT_TRUE(b->GetImage()->CreateHoopsImage());
    EXPECT_EQ(db.ShowContents(library, "image").size(), before + 1);
    const ZVGGeometry* image = db.FindNamedImage(a->GetImage()->GetName());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);

    const auto missing = database->GetTexture(dir.filePath("none.png").toStdString(), 1, 1, 1, 0);
    EXPECT_FALSE(missing->GetImage()->CreateHoopsImage());
    EXPECT_EQ(db.FindNamedImage(missing->GetImage()->GetName()), nullptr);
}

// A texture colours the faces of the open segment with its picture; one whose picture cannot be
// read leaves them as they are.
TEST_F(ZVRenderOptionsTest, ATextureColoursTheFacesWithItsPicture) {
    ZVDatabase* database = doc.GetDatabase();
    const auto wood = database->GetTexture(Picture("wood.png", 3, 2), 1, 1, 1, 0);
    const auto missing = database->GetTexture(dir.filePath("none.png").toStdString(), 1, 1, 1, 0);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    for (const ZVTexture* texture : {wood.get(), missing.get()}) {
        const long segment = db.CreateSegment(texture == wood.get() ? "/model/wood" : "/model/missing");
        db.OpenSegmentByKey(segment);
        texture->SetColor();
        db.CloseSegment();
        const ZVGAttributes* attributes = db.Attributes(segment);
        const bool coloured = attributes && attributes->color[zvg::kFaces].has_value();
        EXPECT_EQ(coloured, texture == wood.get());
        if (coloured) {
            EXPECT_EQ(attributes->color[zvg::kFaces]->texture, texture->GetImage()->GetName());
        }
    }
    EXPECT_TRUE(wood->CreateHoopsTexture());
    EXPECT_FALSE(missing->CreateHoopsTexture());
    EXPECT_FALSE(ZVTexture().CreateHoopsTexture()) << "no image";
}

// What the options write into the open segment: only the fields set, the transmission with its
// "SolTrans" callback (taken away again once the faces are opaque), and no face colour once the
// colour is cleared.
TEST_F(ZVRenderOptionsTest, TheOptionsWriteOnlyTheirSetFieldsIntoTheOpenSegment) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (!db.HasCallbackName("SolTrans")) db.DefineCallbackName("SolTrans", [](ZVGCallbackContext&) { return true; });
    const int none[3] = {0, 0, 0}, grey[3] = {128, 128, 128}, white[3] = {255, 255, 255};
    struct Case {
        const char* what;
        std::function<void(ZVRenderOptions&)> set;
        bool faceColour, ambient, diffuse, specular, gloss;
        double transmission;  // 0: none written
    };
    const Case cases[] = {
        {"transmission alone", [](ZVRenderOptions& o) { o.SetTransparency(50); }, false, false, false, false, false, 0.5},
        {"diffuse without ambient, no gloss",
         [&](ZVRenderOptions& o) { o.SetMaterial(nullptr, white, none, grey, none, 0, 0, "plastic"); }, true, false,
         true, false, false, 0},
        {"all of a material",
         [&](ZVRenderOptions& o) { o.SetMaterial(nullptr, white, grey, grey, white, 25, 8, "glass"); }, true, true,
         true, true, true, 0.25},
        {"a colour cleared", [](ZVRenderOptions& o) { o.SetColor(10, 20, 30), o.SetColor(-1, 0, 0); }, false, false,
         false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* ro = store().create<ZVRenderOptions>();
        c.set(*ro);
        const long segment = OpenRoot();
        db.SetCallback("draw segment = SolTrans");  // left by an earlier drawing
        ro->OnUpdate();
        db.CloseSegment();
        const ZVGAttributes* a = db.Attributes(segment);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->color[zvg::kFaces].has_value(), c.faceColour);
        EXPECT_EQ(a->material.ambient.has_value(), c.ambient);
        EXPECT_EQ(a->material.diffuse.has_value(), c.diffuse);
        EXPECT_EQ(a->material.specular.has_value(), c.specular);
        EXPECT_EQ(a->material.gloss.has_value(), c.gloss);
        EXPECT_EQ(a->material.transmission.has_value(), c.transmission > 0);
        if (c.transmission > 0) {
            EXPECT_FLOAT_EQ(a->material.transmission->r, c.transmission);
            EXPECT_FLOAT_EQ(a->material.transmission->b, c.transmission);
        }
        const auto callback = a->callbacks.find("draw segment");
        EXPECT_EQ(callback != a->callbacks.end(), c.transmission > 0);
        if (callback != a->callbacks.end()) {
            EXPECT_EQ(callback->second, "SolTrans");
        }
        if (c.diffuse) {
            EXPECT_NEAR(a->material.diffuse->g, 128 / 255.0, 1e-6);
        }
        db.DeleteByKey(segment);
    }
}

// A face's colour, material and transparency: kept in the part file and in undo (the face
// streamed none before), drawn in a subsegment of the face's own, reset by the solid.
TEST_F(ZVRenderOptionsTest, AFacesRenderSettingsAreStoredDrawnAndReset) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (!db.HasCallbackName("SolTrans")) db.DefineCallbackName("SolTrans", [](ZVGCallbackContext&) { return true; });
    const auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = doc.InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    const std::vector<ZVSolidFace*> faces = solid->GetFaces();
    ASSERT_EQ(faces.size(), 6u);
    ZVSolidFace* face = faces[0];
    doc.NoteState(true);
    face->SetColor(10, 20, 30);
    face->SetTransparency(50);
    doc.NoteState(true);

    // The part file keeps them.
    g_stream out(g_stream::file, g_encoding::binary, &store());
    face->stream(out);
    g_stream in(g_stream::file, g_encoding::binary, &store(), Bytes(out.buffer()), out.buffer().size());
    ZVSolidFace back;
    back.stream(in);
    ASSERT_TRUE(in.ok()) << in.error();
    ASSERT_NE(back.GetRenderOptions(), nullptr);
    int r = 0, g = 0, b = 0;
    back.GetColor(r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(back.GetRenderOptions()->GetTransparency(), 50);

    // Drawn in a subsegment of its own that carries them; the other faces stay plain.
    const long segment = OpenRoot();
    const long shell = face->AddToHDB();
    const long plain = faces[1]->AddToHDB();
    db.CloseSegment();
    ASSERT_NE(shell, 0);
    ASSERT_NE(plain, 0);
    const ZVGKey own = db.FindSegment("/model/rendered face " + std::to_string(face->GetKey()));
    (void)segment;
    const std::vector<ZVGContent> inOwn = db.ShowContents(own, "shell");
    EXPECT_EQ(inOwn.size(), 1u);
    const ZVGAttributes* a = db.Attributes(own);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->material.transmission.has_value());
    EXPECT_FLOAT_EQ(a->material.transmission->g, 0.5f);
    ASSERT_TRUE(a->color[zvg::kFaces].has_value());
    EXPECT_NEAR(a->color[zvg::kFaces]->rgb.b, 30 / 255.0, 1e-6);

    // Undo takes them away again.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(face->GetRenderOptions(), nullptr);
    ASSERT_TRUE(doc.Redo());
    ASSERT_NE(face->GetRenderOptions(), nullptr);

    // The solid colours every face; resetting drops the faces' options (they have no texture).
    solid->SetRGB(200, 100, 0);
    for (ZVSolidFace* f : solid->GetFaces()) {
        ASSERT_NE(f->GetRenderOptions(), nullptr);
        f->GetColor(r, g, b);
        EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{200, 100, 0}));
    }
    ASSERT_NE(solid->GetRenderOptions(), nullptr);
    solid->ResetFaceColors();
    for (ZVSolidFace* f : solid->GetFaces()) EXPECT_EQ(f->GetRenderOptions(), nullptr);
    EXPECT_NE(solid->GetRenderOptions(), nullptr) << "the solid keeps its own";
}

// A texture on a face: it is faceted again with its surface parameters scaled to the texture;
// clearing the colour keeps the texture under the face's palette colour; RemoveTexture on the
// solid takes it off with the parameters.
TEST_F(ZVRenderOptionsTest, ATexturedFaceKeepsItsTextureWhenItsColourIsCleared) {
    const auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = doc.InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    ZVSolidFace* face = solid->GetFaces()[0];
    auto made = doc.GetDatabase()->GetTexture(Picture("wood.png", 4, 4), 2, 3, 1, 0);
    ASSERT_NE(made, nullptr);
    auto* texture = static_cast<ZVTexture*>(store().adopt(std::move(made)));
    face->SetColor(1, 2, 3);
    face->SetTexture(texture);
    ASSERT_EQ(face->GetTexture(), texture);
    const std::vector<float>& p = face->GetFacetParameters();
    ASSERT_FALSE(p.empty());
    ASSERT_EQ(p.size(), face->GetFacetPoints().size());
    float hi[2] = {-1e9f, -1e9f}, lo[2] = {1e9f, 1e9f};
    for (std::size_t i = 0; i + 2 < p.size(); i += 3)
        for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], p[i + k]), hi[k] = std::max(hi[k], p[i + k]);
    EXPECT_NEAR(lo[0], 0, 1e-6);
    EXPECT_NEAR(hi[0], 2, 1e-5) << "map type 1: U number across the face";
    EXPECT_NEAR(hi[1], 3, 1e-5);

    face->SetColor(-1, -1, -1);
    ASSERT_NE(face->GetRenderOptions(), nullptr);
    EXPECT_EQ(face->GetTexture(), texture);
    EXPECT_TRUE(face->GetRenderOptions()->HasColor()) << "the palette colour under the texture";

    solid->RemoveTexture();
    EXPECT_EQ(face->GetTexture(), nullptr);
    EXPECT_TRUE(face->GetFacetParameters().empty());
}

// Colours by a law over the surface parameters: zero everywhere is green; otherwise the largest
// positive value is blue and the most negative red.
TEST_F(ZVRenderOptionsTest, AColourLawColoursTheNodesFromRedThroughGreenToBlue) {
    const auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = doc.InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    ZVSolidFace* face = solid->GetFaces()[0];
    face->SetColorByLaw([](double, double) { return 0.0; });
    ASSERT_NE(face->GetRenderOptions(), nullptr);
    const std::vector<float>& zero = face->GetRenderOptions()->ReadVertexColors();
    ASSERT_FALSE(zero.empty());
    ASSERT_EQ(zero.size(), face->GetFacetPoints().size());
    for (std::size_t i = 0; i + 2 < zero.size(); i += 3)
        EXPECT_EQ((std::vector<float>{zero[i], zero[i + 1], zero[i + 2]}), (std::vector<float>{0, 1, 0}));

    face->SetColorByLaw([](double u, double) { return u; });
    const std::vector<float>& c = face->GetRenderOptions()->ReadVertexColors();
    const std::vector<float>& p = face->GetFacetParameters();
    float most = -1e9f;
    for (std::size_t i = 0; i + 2 < p.size(); i += 3) most = std::max(most, std::fabs(p[i]));
    for (std::size_t i = 0; i + 2 < c.size(); i += 3) {
        if (std::fabs(p[i]) != most) continue;
        EXPECT_FLOAT_EQ(p[i] > 0 ? c[i + 2] : c[i], 1.0f) << "the extreme node is pure blue or red";
    }
    // The drawn shell carries them, a colour a vertex.
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    OpenRoot();
    const long shell = face->AddToHDB();
    db.CloseSegment();
    ASSERT_NE(shell, 0);
    ASSERT_NE(db.Geometry(shell), nullptr);
    EXPECT_EQ(db.Geometry(shell)->colors, c);
    face->SetColorByLaw({});
    EXPECT_TRUE(face->GetRenderOptions()->ReadVertexColors().empty());
}
