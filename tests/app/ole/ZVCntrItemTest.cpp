// Embedded objects of a part: files embedded as packages and shown by their pictures, items made
// elsewhere kept byte for byte and shown by their stored presentation, load counting, and damaged
// objects shown by a placeholder without losing their bytes.
#include "tests/app/DesignFileFixture.h"
#include "tests/app/ZVLinkedFiles.h"
#include "tests/support/ZVFifoGuard.h"

#include "app/ole/ZVCntrItem.h"
#include "app/ole/ZVOleEditSession.h"
#include "app/ole/ZVOleObjectData.h"
#include "app/ole/ZVOlePaste.h"
#include "app/ole/ZVOlePlacement.h"
#include "entities/locations/ZVLocation.h"
#include "display/HBaseModel.h"
#include "display/ZVDisplayDB.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/references/ZVOleEntity.h"
#include "entities/structure/ZVLevel.h"
#include "platform/graphics/ZVGCamera.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "platform/storage/ZVStorage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QUrl>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

namespace {

// Placeholders write their names only with a GUI application's fonts; pictures need none.
class GuiApp : public ::testing::Environment {
public:
    // Chooses the offscreen platform unless one is set, so the tests run without a display. Qt
    // allows one application object per process, so an existing one is used as it is; app_ then
    // stays empty and TearDown destroys nothing.
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (QCoreApplication::instance()) return;
        // Static because QGuiApplication keeps a reference to argc and the argv pointer, and both
        // must stay valid for as long as the application lives, well past this function.
        static int argc = 1;
        static char name[] = "zv_app_ole_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    // Ends the application while the test program is still running, rather than during static
    // destruction.
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};
// Registered during static initialisation, before the tests are run. GoogleTest takes ownership of
// the environment, so it is not deleted here.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new GuiApp);

// Alpha is full in each, as QImage::pixel returns it for an RGB32 image, so pixels can be compared
// with == directly.
constexpr QRgb kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// Left half red, right half blue.
QImage TwoColours(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kRed);
    // Starts at w / 2: an image 40 wide is red in columns 0 to 19 and blue in columns 20 to 39.
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x) image.setPixel(x, y, kBlue);
    return image;
}

// Null when the part has no item for the ID and also when the item is of another class, since
// dynamic_cast of a null pointer gives null.
ZVCntrItem* ItemOf(ZVPartDoc& part, std::uint32_t entityId) {
    ZVOleClientItem* item = part.FindOleItem(entityId);
    return dynamic_cast<ZVCntrItem*>(item);
}

// Places a new item on an entity of width x height centred at the origin of the part's active level.
ZVOleEntity* Place(ZVPartDoc& part, std::unique_ptr<ZVCntrItem> item, double width, double height) {
    // The ID is taken before the entity exists because the map's key and the entity must share it;
    // FindOleItem looks items up by entity ID.
    const std::uint32_t id = static_cast<std::uint32_t>(part.GetDatabase()->GetNewID());
    // The move below hands the object to the part's map and empties item, so the raw pointer is
    // the way to reach it afterwards. It is valid while the map holds the item.
    ZVCntrItem* raw = item.get();
    part.OleItems()[id] = std::move(item);
    ZVOleEntity* entity = raw->CreateOleEntity(width, height, nullptr, nullptr, 1, 1, nullptr, ZVEntityAttrib(),
                                               ZVMatrix(), part.GetActiveLevel(true), id);
    part.NoteState();
    return entity;
}

// Renders the part from straight above into 200 x 200 pixels. The square field matches the square
// image, so one unit covers 200 / field pixels, 25 for a field of 8, and the origin falls at pixel
// (100, 100).
QImage RenderTop(ZVDesignFileDoc& file, ZVPartDoc& part, double field) {
    EXPECT_TRUE(file.PostNewOpenInit(part));
    ZVGCamera camera;
    camera.position = {0, 0, 10};
    camera.target = {0, 0, 0};
    camera.fieldWidth = camera.fieldHeight = static_cast<float>(field);
    ZVGSoftwareRenderer renderer(200, 200);
    EXPECT_TRUE(renderer.Render(ZVDisplayDB::Get(), part.GetDisplayModel()->GetModelKey(), camera));
    return renderer.Image();
}

// Lower-case hex, the form Python's hexdigest prints, so the two can be compared as text.
std::string Sha1(const std::vector<std::uint8_t>& bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha1)
        .toHex()
        .toStdString();
}

}  // namespace

TEST_F(DesignFileTest, AnEmbeddedPngSavedAndReopenedShowsItsPictureOnItsRectangle) {
    const std::string png = Path("two.png");
    ASSERT_TRUE(TwoColours(40, 20).save(QString::fromStdString(png), "PNG"));
    std::uint32_t entityId = 0;
    {
        // The block ends the first document's life before the file is opened again, so everything
        // checked afterwards has to come from disk.
        auto file = ZVDesignFileDoc::OnNewDocument();
        auto part = file->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate);
        ASSERT_TRUE(part.ok());
        auto item = std::make_unique<ZVCntrItem>(**part);
        ASSERT_TRUE(item->CreateFromFile(png).ok());
        EXPECT_EQ(item->Width(), 40);
        EXPECT_EQ(item->Height(), 20);
        ZVOleEntity* entity = Place(**part, std::move(item), 4.0, 2.0);
        ASSERT_TRUE(entity);
        entityId = entity->GetID();
        ASSERT_TRUE(file->SaveAs(Path("ole.zvd")).ok());
    }
    auto file = OpenFile(Path("ole.zvd"));
    ASSERT_TRUE(file);
    auto part = file->OnOpenPart("P1");
    ASSERT_TRUE(part.ok()) << part.error().message;
    ZVCntrItem* item = ItemOf(**part, entityId);
    ASSERT_TRUE(item) << "the stored item is back under its entity's ID";
    // The kind and the name are read between LoadItem and UnloadItem. The rendering further down
    // happens with the object unloaded, so the picture must not depend on a held load.
    ASSERT_TRUE(item->LoadItem());
    EXPECT_EQ(item->ContentKind(), ZVCntrItem::Kind::Picture);
    EXPECT_EQ(item->ContentName(), "two.png");
    item->UnloadItem();
    // The rectangle (-2, -1) .. (2, 1) seen from above in a field 8 wide: red left, blue right.
    const QImage seen = RenderTop(*file, **part, 8.0);
    // The image is left in the working directory for a person to look at; no check reads it.
    QDir().mkpath("pictures");
    seen.save("pictures/ole_png_reopened.png", "PNG");
    // At 25 pixels a unit, 30 pixels are 1.2 units, inside the half width of 2 on either side. The
    // 40 pixels upwards are 1.6 units, beyond the half height of 1, so the background shows there.
    EXPECT_EQ(seen.pixel(100 - 30, 100), kRed);
    EXPECT_EQ(seen.pixel(100 + 30, 100), kBlue);
    EXPECT_EQ(seen.pixel(100, 100 - 40), kWhite) << "nothing above the rectangle";
}

TEST_F(DesignFileTest, AnItemMadeElsewhereIsShownByItsPresentationAndSavedBackByteForByte) {
    // Two objects of another program: one with a bitmap presentation, one with only its type.
    const QImage presented = TwoColours(30, 10);
    const std::vector<std::uint8_t> compObj = ZVOleObjectData::CompObj("Acme Sheet", "Acme.Sheet.1");
    const std::vector<std::uint8_t> pres = ZVOleObjectData::Presentation(presented, 794, 265);
    // These bytes only have to come back unchanged, including the zero at the end.
    const std::vector<std::uint8_t> contents = {0xD0, 0xCF, 0x11, 0xE0, 1, 2, 3, 0};
    std::uint32_t ids[2] = {0, 0};
    {
        auto file = ZVDesignFileDoc::OnNewDocument();
        auto part = file->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate);
        ASSERT_TRUE(part.ok());
        ZVStorage& root = *file->File().Root().OpenStorage("P1", true).value();
        // The entries and storages are written by hand and not through ZVCntrItem, so the reader
        // meets them as another program's data. Item numbers 3 and 5 leave gaps, so a storage has
        // to be found by its number and not by its position.
        for (int i = 0; i < 2; ++i) {
            ZVOleEntity* e = (*part)->GetGDoc(false).create<ZVOleEntity>(ZVEntityAttrib(), 0, ZVMatrix(), nullptr,
                                                                         3.0, 1.0);
            (*part)->GetActiveLevel(true)->add_entity(e);
            ids[i] = e->GetID();
            ZVPartRecord::StoredOleItem entry;
            entry.schema = 1;
            entry.entityId = ids[i];
            entry.width = 30;
            entry.height = 10;
            entry.itemNumber = i == 0 ? 3 : 5;
            // Appends six 32-bit values, low byte first: 30 becomes 1E 00 00 00. These 24 bytes
            // and the six added after the loop make a field block of 30 bytes.
            for (std::uint32_t v : {ids[i], 30u, 10u, 256u, entry.itemNumber, 0u})
                for (int b = 0; b < 4; ++b) entry.fields.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
            entry.fields.insert(entry.fields.end(), {0, 0, 1, 0, 0, 0});
            (*part)->Record().oleItems.push_back(entry);
            // The number at the end of the name ties the storage to its entry in the part's
            // record; both have to use the same item number.
            auto s = root.OpenStorage("Embedding " + std::to_string(entry.itemNumber), true).value();
            s->SetClassId({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
            (*s->CreateStream("\001CompObj"))->bytes = compObj;
            (*s->CreateStream("CONTENTS"))->bytes = contents;
            // Only the first object gets a presentation. The second has nothing but its type name
            // to show, which leads to the placeholder.
            if (i == 0) (*s->CreateStream("\002OlePres000"))->bytes = pres;
        }
        (*part)->NoteState();
        ASSERT_TRUE(file->SaveAs(Path("foreign.zvd")).ok());
    }
    {
        auto file = OpenFile(Path("foreign.zvd"));
        ASSERT_TRUE(file);
        auto part = file->OnOpenPart("P1");
        ASSERT_TRUE(part.ok()) << part.error().message;
        ZVCntrItem* shown = ItemOf(**part, ids[0]);
        ZVCntrItem* typed = ItemOf(**part, ids[1]);
        ASSERT_TRUE(shown && typed);
        // Entity aspect 3 and item 30 x 10: the picture is the presentation itself.
        EXPECT_EQ(shown->LastPicture().size(), QSize(30, 10));
        EXPECT_EQ(shown->LastPicture().pixel(5, 5), kRed);
        EXPECT_EQ(shown->LastPicture().pixel(25, 5), kBlue);
        ASSERT_TRUE(typed->LoadItem());
        EXPECT_EQ(typed->ContentKind(), ZVCntrItem::Kind::Foreign);
        EXPECT_EQ(typed->ContentName(), "Acme Sheet");
        typed->UnloadItem();
        EXPECT_NE(typed->LastPicture().pixel(15, 5), kRed) << "a placeholder, not a picture";
        // Changes the part itself, so Save has something new to write while the two objects have
        // to come through unchanged.
        AddLines(**part, 2, 1);
        ASSERT_TRUE(file->Save().ok());
    }
    // An independent reader finds the objects' storages as they were written.
    const std::string script =
        "import olefile,hashlib,sys\n"
        "f=olefile.OleFileIO(sys.argv[1])\n"
        "for n in ('P1/Embedding 3','P1/Embedding 5'):\n"
        "  print(n, f.getclsid(n))\n"
        "  for s in sorted(e[-1] for e in f.listdir() if '/'.join(e[:-1])==n):\n"
        "    print(repr(s), hashlib.sha1(f.openstream(n+'/'+s).read()).hexdigest())\n";
    std::ofstream(Path("read.py")) << script;
    // Needs python3 at this path with the olefile module; without them the exit status is not 0
    // and the test fails. Standard error goes into the same file, so a traceback is kept there
    // too.
    const std::string command = "/usr/bin/python3 " + Path("read.py") + " " + Path("foreign.zvd") + " > " +
                                Path("read.out") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(Path("read.out"));
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first three groups of a class ID are little-endian numbers, so bytes 01 02 03 04 print
    // as 04030201 and 05 06 as 0605. The last eight bytes print in stored order.
    const std::string clsid = "04030201-0605-0807-090A-0B0C0D0E0F10";
    // The script sorts by stream name, and control characters sort before letters, which gives
    // CompObj, OlePres000, CONTENTS. A stream added by the save would print a line of its own and
    // fail the comparison as well.
    const std::string want = "P1/Embedding 3 " + clsid + "\n'\\x01CompObj' " + Sha1(compObj) + "\n'\\x02OlePres000' " +
                             Sha1(pres) + "\n'CONTENTS' " + Sha1(contents) + "\nP1/Embedding 5 " + clsid +
                             "\n'\\x01CompObj' " + Sha1(compObj) + "\n'CONTENTS' " + Sha1(contents) + "\n";
    EXPECT_EQ(got, want);
}

TEST_F(DesignFileTest, NestedLoadsLoadOnceAndTheLastUnloadReleases) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok());
    // Never placed in the part, so no map entry or entity touches its counts: each load counted
    // here is one this test asked for.
    ZVCntrItem item(**part);
    ASSERT_TRUE(item.CreateFromImage(TwoColours(8, 8), "pasted.png").ok());
    ASSERT_TRUE(item.LoadItem());
    // The second load joins the first: LoadCount rises to 2 while DecodeCount stays at 1, since
    // the content is already decoded.
    ASSERT_TRUE(item.LoadItem(true));
    EXPECT_EQ(item.DecodeCount(), 1);
    EXPECT_EQ(item.LoadCount(), 2);
    item.UnloadItem();
    EXPECT_TRUE(item.IsLoaded()) << "an inner unload keeps the object";
    item.UnloadItem();
    EXPECT_FALSE(item.IsLoaded());
    item.UnloadItem();  // one too many changes nothing
    EXPECT_EQ(item.LoadCount(), 0);
    // The count was back at 0 and the object released, so this load has to decode again. A
    // DecodeCount of 2 shows that nothing was kept from the first round.
    ASSERT_TRUE(item.LoadItem());
    EXPECT_EQ(item.DecodeCount(), 2);
    // Called with one load still held, it has to answer false and leave that load in place.
    EXPECT_FALSE(item.ReleaseForAbort()) << "a loaded object stays, counted once";
    EXPECT_EQ(item.LoadCount(), 1);
}

// The picture takes the entity's proportions by adding white, not by stretching. Red of 300 x 100
// on a square entity becomes 300 x 300 with the red in rows 100 to 199; on 12 x 2 it becomes 600 x
// 100 with the red in columns 150 to 449.
TEST_F(DesignFileTest, APictureIsWidenedToItsEntitysProportionsWithTheObjectCentred) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok());
    QImage red(300, 100, QImage::Format_RGB32);
    red.fill(kRed);
    struct Case {
        const char* what;
        double width, height;
        QSize want;
        QPoint inside, outside;
    };
    const Case cases[] = {
        {"aspect 1: the middle third", 5, 5, {300, 300}, {150, 150}, {150, 50}},
        {"aspect 6: centred across", 12, 2, {600, 100}, {300, 50}, {100, 50}},
        {"the object's own aspect", 3, 1, {300, 100}, {10, 10}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto item = std::make_unique<ZVCntrItem>(**part);
        ASSERT_TRUE(item->CreateFromImage(red, "red.png").ok());
        ZVCntrItem* raw = item.get();
        ASSERT_TRUE(Place(**part, std::move(item), c.width, c.height));
        const QImage& picture = raw->LastPicture();
        EXPECT_EQ(picture.size(), c.want);
        EXPECT_EQ(picture.pixel(c.inside), kRed);
        // A negative x marks the row that gets no border. There is no outside point to test there,
        // and pixel() must not be asked for a position beyond the image.
        if (c.outside.x() >= 0) {
            EXPECT_EQ(picture.pixel(c.outside), kWhite);
        }
        EXPECT_EQ(picture.pixel(c.want.width() / 2, c.want.height() / 2), kRed);
        // The picture is also registered with the display database, under a name made from the
        // item's identity.
        EXPECT_TRUE(ZVDisplayDB::Get().FindNamedImage(ZVOleImageName(raw->Identity())));
    }
}

// Damaged objects keep their bytes and show a placeholder; nothing in them is trusted.
TEST_F(DesignFileTest, DamagedObjectsShowAPlaceholderAndKeepTheirBytes) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok());
    ZVCntrItem good(**part);
    ASSERT_TRUE(good.CreateFromImage(TwoColours(4, 4), "x.png").ok());
    // A well-formed package serves as the base, so each damaged row departs from good data only
    // where it means to.
    const std::vector<std::uint8_t> native = good.Storage()->FindStream("\001Ole10Native")->bytes;
    const std::vector<std::uint8_t> pres = ZVOleObjectData::Presentation(TwoColours(4, 4), 100, 100);
    // Overwrites four bytes from offset at with v, low byte first. The vector is taken by value,
    // so native and pres stay whole for the other rows. The caller must keep at + 4 within the
    // size, as nothing here checks it.
    auto with = [](std::vector<std::uint8_t> b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
        return b;
    };
    // The minimum keeps resize from growing a short input with zeros, so the result is never
    // longer than the original.
    auto cut = [](std::vector<std::uint8_t> b, std::size_t n) {
        b.resize(std::min(b.size(), n));
        return b;
    };
    struct Case {
        const char* what;
        const char* stream;
        std::vector<std::uint8_t> bytes;
        ZVCntrItem::Kind kind;
    };
    // The expected kind follows the stream and not the damage: a spoilt package is still a
    // Package, and an object with only a spoilt presentation is Foreign.
    const std::vector<Case> cases = {
        {"package cut short", "\001Ole10Native", cut(native, native.size() / 2), ZVCntrItem::Kind::Package},
        {"package claiming more than it holds", "\001Ole10Native", with(native, 0, 0x7FFFFFFF), ZVCntrItem::Kind::Package},
        {"package of a command line", "\001Ole10Native",
         [&] {
             auto b = native;
             // x.png and its closing zero take 6 bytes, so at is 18 and byte 20 is the one
             // changed. Another file name in CreateFromImage above would move this offset.
             const std::size_t at = 4 + 2 + 6 + 6;  // after the header and the two "x.png" names
             b[at + 2] = 1;
             return b;
         }(),
         ZVCntrItem::Kind::Package},
        {"image bytes that are no image", "\001Ole10Native", with(native, native.size() - 8, 0xDEADBEEF),
         ZVCntrItem::Kind::Package},
        {"presentation cut short", "\002OlePres000", cut(pres, 60), ZVCntrItem::Kind::Foreign},
        {"presentation claiming a gigapixel", "\002OlePres000", with(pres, 40 + 4, 100000), ZVCntrItem::Kind::Foreign},
        {"presentation of a metafile", "\002OlePres000", with(pres, 4, 3), ZVCntrItem::Kind::Foreign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from an empty item and writes its one stream directly, since the create methods
        // would produce well-formed data.
        auto item = std::make_unique<ZVCntrItem>(**part);
        (*item->Storage()->CreateStream(c.stream))->bytes = c.bytes;
        ZVCntrItem* raw = item.get();
        ASSERT_TRUE(Place(**part, std::move(item), 2, 2));
        // Loading succeeds even for damaged content; the damage shows in the picture, not as a
        // failed load.
        ASSERT_TRUE(raw->LoadItem());
        EXPECT_EQ(raw->ContentKind(), c.kind);
        raw->UnloadItem();
        EXPECT_EQ(raw->LastPicture().size(), QSize(200, 200));
        EXPECT_NE(raw->LastPicture().pixel(1, 1), kRed) << "the placeholder's frame";
        EXPECT_EQ(raw->Storage()->FindStream(c.stream)->bytes, c.bytes) << "the bytes are kept";
    }
}

namespace {

// The files the opener was handed, and what it does with each.
struct TestOpener {
    std::vector<std::string> opened;
    std::function<void(const std::string&)> act;
    // Replaces the static opener with one that notes the path and reports success, so no desktop
    // program starts. The lambda captures this: the object must outlive the DoVerb calls and must
    // not be copied, and a second one alive at the same time would take over the opener.
    TestOpener() {
        ZVOleEditSession::SetOpener([this](const QUrl& url) {
            opened.push_back(url.toLocalFile().toStdString());
            // Optional reaction to an opening; when it is not set, the path is just recorded.
            if (act) act(opened.back());
            return true;
        });
    }
    ~TestOpener() { ZVOleEditSession::SetOpener(nullptr); }
};

// Reads in binary so the bytes arrive unchanged. A file that cannot be opened gives an empty
// string, so comparing with non-empty text also shows that the file exists.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(DesignFileTest, OpeningAnEmbeddedFileHandsAPrivateCopyToTheOpenerAndTakesChangesBack) {
    std::ofstream(Path("notes.txt")) << "first text\n";
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok());
    auto made = std::make_unique<ZVCntrItem>(**part);
    ASSERT_TRUE(made->CreateFromFile(Path("notes.txt")).ok());
    ZVCntrItem* item = made.get();
    ASSERT_TRUE(Place(**part, std::move(made), 2, 2));
    (*part)->SetModifiedFlag(false);

    TestOpener opener;
    ASSERT_TRUE(item->DoVerb().ok());
    ASSERT_EQ(opener.opened.size(), 1u);
    const std::string copy = opener.opened.front();
    EXPECT_NE(copy, Path("notes.txt")) << "a copy, never the original";
    EXPECT_EQ(std::filesystem::path(copy).filename(), "notes.txt");
    EXPECT_EQ(ReadAll(copy), "first text\n");
    const auto perms = std::filesystem::status(copy).permissions();
    // Exactly read and write for the owner. The mask drops the set-ID and sticky bits, so only the
    // nine permission bits are compared.
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::filesystem::status(std::filesystem::path(copy).parent_path()).permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none)
        << "the folder is private";

    // The desktop's program saves: the watcher takes the copy back.
    std::ofstream(copy, std::ios::trunc) << "second text, longer\n";
    // The change arrives through Qt's event loop, which the test has to run itself. It handles
    // events in slices of up to 50 ms, stops as soon as the part is modified and gives up after 5
    // seconds. The flag was cleared before the opening, so it can only have been set since.
    QElapsedTimer waited;
    waited.start();
    while (!(*part)->IsModified() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE((*part)->IsModified()) << "the watcher saw the change";
    ASSERT_TRUE(item->LoadItem());
    const auto package = item->ContentPackage();
    ASSERT_TRUE(package);
    // The native stream holds more than the file: dataOffset and dataSize mark where the file's
    // own bytes lie in it.
    const auto& bytes = item->Storage()->FindStream(ZVOleObjectData::kNativeStream)->bytes;
    // The new text has 20 characters and the old one 11, so a size left over from the old content
    // would cut it short.
    EXPECT_EQ(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(package->dataOffset),
                          bytes.begin() + static_cast<std::ptrdiff_t>(package->dataOffset + package->dataSize)),
              "second text, longer\n");
    EXPECT_EQ(package->sourcePath, Path("notes.txt")) << "the copy's path is not recorded";
    item->UnloadItem();
    EXPECT_EQ(ReadAll(Path("notes.txt")), "first text\n") << "the original file is never touched";
}

TEST_F(DesignFileTest, ProgramsDesktopEntriesAndForeignObjectsAreNeverOpened) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok());
    TestOpener opener;
    struct Case {
        const char* what;
        std::string name, content;
    };
    // readme.txt and picture.png have ordinary names and run.sh has ordinary content, so the
    // checks by content and by name each have to refuse without the other's help.
    const Case cases[] = {
        {"desktop entry", "start.desktop", "[Desktop Entry]\nExec=rm -rf ~\n"},
        {"script by its first line", "readme.txt", "#!/bin/sh\nrm -rf ~\n"},
        {"program by its header", "picture.png", std::string("\x7f" "ELF\x02\x01\x01", 7)},
        {"script by name", "run.sh", "echo hi\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(Path(c.name), std::ios::binary) << c.content;
        auto item = std::make_unique<ZVCntrItem>(**part);
        // Embedding such a file is allowed; only opening it is refused, and the stored bytes stay
        // in the item.
        ASSERT_TRUE(item->CreateFromFile(Path(c.name)).ok());
        EXPECT_FALSE(item->DoVerb().ok());
        EXPECT_EQ(item->Storage()->FindStream(ZVOleObjectData::kNativeStream)->bytes.empty(), false) << "kept";
    }
    // Holds only a type name and no package, so there is no file that could be handed over.
    auto foreign = std::make_unique<ZVCntrItem>(**part);
    (*foreign->Storage()->CreateStream("\001CompObj"))->bytes = ZVOleObjectData::CompObj("Acme Sheet", "Acme.1");
    const ZVStatus refused = foreign->DoVerb();
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("cannot be edited on this system"), std::string::npos);
    // Asked once at the end, for the four files and the foreign object together.
    EXPECT_TRUE(opener.opened.empty());
}

TEST(ZVOleEditSession, NamesCarriedByItemsStayInsideTheFolder) {
    struct Case {
        const char* label;
        const char* want;
    };
    const Case cases[] = {{"report.txt", "report.txt"},       {"../../etc/passwd", "passwd"},
                          {"C:\\Users\\x\\a.doc", "a.doc"},   {"..", "object"},
                          {"", "object"},                     {"/", "object"},
                          {".hidden", "hidden"},              {"a\nb\x01.txt", "ab.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ZVOleEditSession::SafeFileName(c.label), c.want);
    }
}

TEST_F(DesignFileTest, PastedImagesFilesAndLinksBecomeItemsAndOtherDataIsRefused) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok());
    const std::string png = Path("drop.png");
    ASSERT_TRUE(TwoColours(12, 6).save(QString::fromStdString(png), "PNG"));
    std::ofstream(Path("drop.txt")) << "dropped\n";

    QMimeData image;
    image.setImageData(TwoColours(20, 10));
    // The last argument chooses between embedding and linking; false embeds.
    auto pasted = ZVOlePaste::CreateItems(**part, image, false);
    ASSERT_TRUE(pasted.ok());
    ASSERT_EQ(pasted->size(), 1u);
    EXPECT_EQ((*pasted)[0]->Width(), 20) << "sizes come from the data's pixels";
    EXPECT_EQ((*pasted)[0]->Height(), 10);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(png)), QUrl::fromLocalFile(QString::fromStdString(Path("drop.txt")))});
    // Two URLs give two items in the same order: the 12 x 6 picture with its own width, and the
    // text file with the fixed width for new items.
    auto embedded = ZVOlePaste::CreateItems(**part, files, false);
    ASSERT_TRUE(embedded.ok());
    ASSERT_EQ(embedded->size(), 2u);
    EXPECT_EQ((*embedded)[0]->Width(), 12);
    EXPECT_EQ((*embedded)[1]->Width(), ZVCntrItem::kNewSize) << "a file that is no image shows a placeholder";

    // Ctrl with Shift yields Link, so the comparison is true and the same two files come back as
    // links instead of copies.
    auto linked = ZVOlePaste::CreateItems(**part, files, ZVOlePaste::EffectOf(Qt::ControlModifier | Qt::ShiftModifier) ==
                                                             ZVOlePaste::Effect::Link);
    ASSERT_TRUE(linked.ok());
    // Points into linked, which owns the item, so linked must stay alive until the last use of
    // link.
    ZVCntrItem* link = (*linked)[0].get();
    EXPECT_TRUE(link->IsLinked());
    ASSERT_TRUE(link->LoadItem());
    EXPECT_EQ(link->ContentKind(), ZVCntrItem::Kind::Link);
    link->UnloadItem();
    // The link follows the file: a changed file shows at the next load.
    ASSERT_TRUE(QImage(30, 3, QImage::Format_RGB32).save(QString::fromStdString(png), "PNG"));
    // The file was replaced by a picture of 30 x 3 after the link was unloaded. UpdateSize answers
    // 1, and the width goes from 12 to 30.
    EXPECT_EQ(link->UpdateSize(), 1);
    EXPECT_EQ(link->Width(), 30);

    QMimeData text;
    text.setText("just words");
    auto refused = ZVOlePaste::CreateItems(**part, text, false);
    ASSERT_FALSE(refused.ok());
    // Text alone makes no item. CanCreateFromData has to give the same answer as CreateItems, so a
    // caller can ask beforehand.
    EXPECT_EQ(refused.error().code, 363);
    EXPECT_FALSE(ZVOlePaste::CanCreateFromData(text));
    // The same image data with three choices: 3 is answered with code 362, while 0 and 5 are
    // answered with 363.
    EXPECT_EQ(ZVOlePaste::PasteSpecial(**part, image, 3).error().code, 362);
    EXPECT_EQ(ZVOlePaste::PasteSpecial(**part, image, 0).error().code, 363);
    EXPECT_EQ(ZVOlePaste::PasteSpecial(**part, image, 5).error().code, 363);
    // Together with Ctrl and Shift giving Link above, these fix the choice by modifier keys: Ctrl
    // alone copies, no key moves.
    EXPECT_EQ(ZVOlePaste::EffectOf(Qt::ControlModifier), ZVOlePaste::Effect::Copy);
    EXPECT_EQ(ZVOlePaste::EffectOf(Qt::NoModifier), ZVOlePaste::Effect::Move);
}

TEST_F(DesignFileTest, ATransformedCopyGetsItsOwnItemAndTheSourceItemIsUntouched) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok());
    auto made = std::make_unique<ZVCntrItem>(**part);
    ASSERT_TRUE(made->CreateFromImage(TwoColours(8, 4), "pic.png").ok());
    ZVCntrItem* source = made.get();
    ZVOleEntity* entity = Place(**part, std::move(made), 2, 1);
    ASSERT_TRUE(entity);
    // Taken before the copy is made, as the copy's stream is compared with it at the end.
    const std::vector<std::uint8_t> before = source->Storage()->FindStream(ZVOleObjectData::kNativeStream)->bytes;
    ZVMatrix move;
    move.TranslateLocal(5, 0, 0);
    ZVEntity* copy = nullptr;
    // Returns 0 on success and hands the new entity back through copy.
    ASSERT_EQ(entity->XFormCopyEntity(move, ZVS::Rigid, copy, nullptr, nullptr), 0);
    ASSERT_TRUE(copy);
    ASSERT_NE(copy->GetID(), entity->GetID());
    // Looked up by the copy's own entity ID, so the copying must have entered a second item in the
    // part's map.
    ZVCntrItem* copied = ItemOf(**part, copy->GetID());
    ASSERT_TRUE(copied);
    EXPECT_NE(copied, source);
    // The identity names the picture in the display database, and the item number names the
    // storage. A value shared by both items would make them share those as well.
    EXPECT_NE(copied->Identity(), source->Identity());
    EXPECT_NE(copied->ItemNumber(), source->ItemNumber());
    EXPECT_EQ(copied->LoadCount(), 0) << "the copy's load ended";
    EXPECT_EQ(copied->LastPicture().pixel(1, 1), kRed);
    EXPECT_EQ(ItemOf(**part, entity->GetID()), source);
    // The bytes are equal but the storages differ, so the content was duplicated and a later
    // change to one item does not reach the other.
    EXPECT_EQ(copied->Storage()->FindStream(ZVOleObjectData::kNativeStream)->bytes, before);
    EXPECT_NE(copied->Storage(), source->Storage()) << "a storage of its own";
}

TEST_F(DesignFileTest, TwoCornersPlaceTheObjectBetweenThemOnTheActiveLevel) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok());
    auto item = std::make_unique<ZVCntrItem>(**part);
    ASSERT_TRUE(item->CreateFromImage(TwoColours(8, 4), "pic.png").ok());
    ZVCntrItem* raw = item.get();
    // Plain locations: only their points count.
    ZVLocation first(ZVCoord(1, 1, 0), nullptr, nullptr), second(ZVCoord(5, -1, 0), nullptr, nullptr);
    // item is passed by reference and comes back empty once the object is placed; raw, taken
    // before the call, still reaches it.
    ASSERT_EQ(ZVOlePlacement::CreateFromCorners(**part, item, &first, &second, nullptr), 0);
    EXPECT_FALSE(item) << "the part's map owns the placed item";
    auto* entity = dynamic_cast<ZVOleEntity*>((*part)->GetDatabase()->entity_lookup(raw->EntityId()));
    ASSERT_TRUE(entity);
    EXPECT_EQ((*part)->FindOleItem(entity->GetID()), raw);
    // From corners (1, 1) and (5, -1) the width is 5 - 1 = 4, the height 1 - (-1) = 2 and the
    // centre (3, 0). The second corner lies below the first, so the height must not come out
    // negative.
    EXPECT_NEAR(entity->GetWidth(), 4.0, 1e-12);
    EXPECT_NEAR(entity->GetHeight(), 2.0, 1e-12);
    EXPECT_NEAR(entity->GetCoord().x(), 3.0, 1e-12);
    EXPECT_NEAR(entity->GetCoord().y(), 0.0, 1e-12);
    EXPECT_EQ(entity->GetFirstLocation(), nullptr) << "a plain location is not kept";
    EXPECT_EQ(entity->GetLevel(), (*part)->GetActiveLevel(true));
    // The record entry and the storage both exist as soon as the object is placed, without a save
    // in between.
    EXPECT_EQ((*part)->Record().oleItems.size(), 1u);
    EXPECT_TRUE(file->File().Root().FindStorage("P1")->FindStorage(raw->StorageName())) << "its storage is the part's";
}

// A linked file that is now a FIFO, a device, a folder or gone: the part opens at once, each such
// item shows its placeholder, the open names the part, the file and the reason, and Open Object
// refuses with the reason. The path comes from the file, so nothing about it is trusted.
TEST_F(DesignFileTest, ALinkToAFifoADeviceOrAFolderNeverBlocksTheReader) {
    // FIFO and folder get names ending in .png, so the refusal has to come from what the path is
    // and not from its ending.
    const std::string fifo = Path("now a fifo.png"), folder = Path("now a folder.png");
    const std::string png = Path("still a picture.png");
    ASSERT_TRUE(TwoColours(12, 6).save(QString::fromStdString(png), "PNG"));
    struct Case {
        std::string target;
        const char* reason;  // empty: no warning
    };
    const std::vector<Case> cases = {
        {fifo, "it is not a regular file"},
        {"/dev/zero", "it is not a regular file"},
        {folder, "it is a folder"},
        {Path("gone.png"), "No such file or directory"},
        {png, ""},
    };
    std::vector<std::string> targets;
    for (const Case& c : cases) targets.push_back(c.target);
    // The document is saved before the FIFO and the folder are made, so both take the place of an
    // already linked path. ids runs parallel to cases.
    const std::vector<std::uint32_t> ids = SaveFileLinkingTo(Path("links.zvd"), Path("scratch.txt"), targets);
    ASSERT_EQ(ids.size(), cases.size());
    // Has to stand before OpenFile, since opening the part is what could wait on the FIFO.
    ZVFifoGuard guard(fifo);
    ASSERT_TRUE(guard.Made());
    std::filesystem::create_directory(folder);
    auto file = OpenFile(Path("links.zvd"));
    ASSERT_TRUE(file);
    auto part = file->OnOpenPart("P1");
    ASSERT_TRUE(part.ok()) << part.error().message;
    EXPECT_FALSE(guard.Released()) << "the reader waited for a writer on the FIFO";
    std::string warnings;
    // All warnings are joined into one text, so each row can search for its own without relying on
    // their order.
    for (const std::string& w : file->Warnings()) warnings += w + "\n";
    TestOpener opener;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.target);
        ZVCntrItem* item = ItemOf(**part, ids[i]);
        ASSERT_TRUE(item);
        const std::string said =
            "part \"P1\": the linked file \"" + c.target + "\" is not shown: " + c.reason;
        // Tests the first character: an empty reason marks the ordinary picture, which must give
        // no warning and show its current width of 12.
        if (*c.reason) {
            EXPECT_NE(warnings.find(said), std::string::npos) << warnings;
            EXPECT_EQ(item->LastPicture().size(), QSize(200, 200)) << "the placeholder";
            // The verb is asked for as well as the opening, and both messages have to end with the
            // same reason.
            const ZVStatus opened = item->DoVerb();
            ASSERT_FALSE(opened.ok());
            EXPECT_EQ(opened.error().message,
                      "the linked file \"" + c.target + "\" cannot be opened: " + c.reason);
        } else {
            EXPECT_EQ(warnings.find(c.target), std::string::npos) << warnings;
            EXPECT_EQ(item->UpdateSize(), 1);
            EXPECT_EQ(item->Width(), 12) << "the picture as the file is now";
        }
    }
    // The path of any of the four refused links would fail this check.
    EXPECT_TRUE(opener.opened.empty() || opener.opened == std::vector<std::string>{png});
    // Asked once more because DoVerb and UpdateSize also deal with the linked paths after the part
    // was opened.
    EXPECT_FALSE(guard.Released());
}

// Open Object hands the desktop only documents and pictures of the allow list whose first bytes
// agree with their names; programs, scripts and desktop entries are refused; anything else is
// offered as a read-only copy in a private folder, and only the folder is shown.
TEST(ZVOleEditSession, OnlyDocumentsAndPicturesOfTheAllowListAreOpened) {
    using H = ZVOleEditSession::Handling;
    // Lengths are given where a head contains zero bytes, which would otherwise end the string
    // early.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), pdf = "%PDF-1.7\n",
                                                                zip("PK\x03\x04\x14\0", 6);
    // Split after \x7f because E is a hex digit and would be read as part of the escape.
    const std::string elf(
        "\x7f"
        "ELF\x02\x01\x01",
        7),
        ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    struct Case {
        const char* name;
        std::string head;
        H handling;
    };
    // Name and first bytes are judged together. picture.png is opened with a PNG head, as
    // drawing.png shows, but only offered with an HTML head and refused with a program's head, so
    // a refusal by content outranks the ending. An empty text file has nothing that contradicts
    // its name and is opened.
    const Case cases[] = {
        {"drawing.png", png, H::Open},
        {"Drawing.PNG", png, H::Open},
        {"photo.jpeg", "\xFF\xD8\xFF\xE0", H::Open},
        {"scan.tif", std::string("II*\0", 4), H::Open},
        {"anim.gif", "GIF89a", H::Open},
        {"image.webp", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), H::Open},
        {"drawing.pdf", pdf, H::Open},
        {"notes.txt", "bolt sizes\n", H::Open},
        {"empty.txt", "", H::Open},
        {"table.csv", "a,b\n1,2\n", H::Open},
        {"report.docx", zip, H::Open},
        {"sheet.ods", zip, H::Open},
        {"old.doc", ole, H::Open},
        {"letter.rtf", "{\\rtf1\\ansi", H::Open},
        // The names of the issue and their kin: none of them is handed to the desktop.
        {"run.zsh", "echo hi\n", H::Offer},
        {"app.jnlp", "<?xml version=\"1.0\"?><jnlp>", H::Offer},
        {"tool.pyw", "import os\n", H::Offer},
        {"page.html", "<html><script>", H::Offer},
        {"prog.x86_64", std::string("\0\0\0\0", 4), H::Offer},
        {"image.svg", "<svg", H::Offer},
        {"archive.zip", zip, H::Offer},
        {"no ending", "plain", H::Offer},
        // Names the content contradicts.
        {"picture.png", "<html>", H::Offer},
        {"drawing.pdf", "PK\x03\x04", H::Offer},
        {"notes.txt", std::string("a\0b", 3), H::Offer},
        {"report.docx", pdf, H::Offer},
        // Programs, scripts and desktop entries, by content or by name.
        {"picture.png", elf, H::Refuse},
        {"notes.txt", "#!/bin/sh\nrm -rf ~\n", H::Refuse},
        {"notes.txt", "[Desktop Entry]\nExec=x\n", H::Refuse},
        {"setup.pdf", "MZ\x90\0", H::Refuse},
        {"start.desktop", "", H::Refuse},
        {"run.sh", "echo hi\n", H::Refuse},
        {"tool.exe", "", H::Refuse},
        {"lib.so", "", H::Refuse},
    };
    for (const Case& c : cases) {
        // The same name occurs in several rows, so the first 8 characters of the head are added to
        // tell them apart; substr accepts shorter heads.
        SCOPED_TRACE(c.name + std::string(" ") + c.head.substr(0, 8));
        // The size goes along with the pointer, so zero bytes count as content and an empty head
        // is passed as size 0.
        EXPECT_EQ(ZVOleEditSession::Classify(c.name, reinterpret_cast<const std::uint8_t*>(c.head.data()),
                                             c.head.size()),
                  c.handling);
    }
}

TEST_F(DesignFileTest, AFileOfAnotherTypeIsOfferedAsAReadOnlyCopyAndOnlyItsFolderIsShown) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok());
    std::ofstream(Path("page.html")) << "<html><script>alert(1)</script></html>\n";
    auto made = std::make_unique<ZVCntrItem>(**part);
    ASSERT_TRUE(made->CreateFromFile(Path("page.html")).ok());
    ZVCntrItem* item = made.get();
    ASSERT_TRUE(Place(**part, std::move(made), 2, 2));
    (*part)->SetModifiedFlag(false);

    TestOpener opener;
    // The verb succeeds although the file itself is not opened: offering the copy counts as
    // handling the request.
    ASSERT_TRUE(item->DoVerb().ok());
    ASSERT_NE(item->EditSession(), nullptr);
    // The path is taken from the session because the opener is told only the folder.
    const std::string copy = item->EditSession()->FilePath();
    const std::string folder = std::filesystem::path(copy).parent_path().string();
    EXPECT_EQ(opener.opened, std::vector<std::string>{folder}) << "the folder, never the file";
    EXPECT_TRUE(item->EditSession()->IsReadOnlyCopy());
    EXPECT_EQ(
        item->EditSession()->Note(),
        "\"page.html\" is not a document or picture that is opened from a part: a read-only copy is in " +
            folder);
    EXPECT_EQ(ReadAll(copy), "<html><script>alert(1)</script></html>\n");
    // Only the owner's read bit is set, in contrast to the read and write copy of a text file
    // above. The part stays unmodified, as making the copy changes nothing in it.
    EXPECT_EQ(std::filesystem::status(copy).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read);
    EXPECT_FALSE((*part)->IsModified());

    // A linked file of such a type is left where it lies.
    const std::vector<std::uint32_t> ids =
        SaveFileLinkingTo(Path("linked.zvd"), Path("scratch.txt"), {Path("page.html")});
    // The linked case is refused where the embedded one was offered: the file already exists
    // outside the document, so DoVerb fails with the reason instead of making a copy.
    auto linked = OpenFile(Path("linked.zvd"));
    ASSERT_TRUE(linked);
    auto linkedPart = linked->OnOpenPart("P1");
    ASSERT_TRUE(linkedPart.ok());
    ZVCntrItem* link = ItemOf(**linkedPart, ids.at(0));
    ASSERT_TRUE(link);
    const ZVStatus refused = link->DoVerb();
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("is not a document or picture that is opened from a part"),
              std::string::npos)
        << refused.error().message;
    // Still the one folder from the embedded file, so the refused link opened neither a file nor a
    // folder.
    EXPECT_EQ(opener.opened.size(), 1u);
}
