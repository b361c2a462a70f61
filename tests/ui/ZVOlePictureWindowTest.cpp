// An embedded picture in a part window on a real display: a PNG embedded in a new part and placed
// on its rectangle shows in the model frame's viewport, drawn through OpenGL, as the software
// back end draws the same camera.
#include "app/ole/ZVCntrItem.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/references/ZVOleEntity.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVStandardViews.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVAppFixture.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/support/ZVQtTestApp.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVModelView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs during static initialization, before the test main starts, so the environment is registered
// in time. GoogleTest owns the object and deletes it; the pointer exists only to make the
// initializer run.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_ui_ole_picture_tests"));

// Pumps the event loop in slices of at most 20 ms until `done` holds or `ms` runs out. `done` is
// called many times, so it must have no side effects. The last call settles the result, so a
// condition met in the final slice still counts.
bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class OlePictureWindow : public ZVAppFixture {
protected:
    void SetUp() override {
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVStandardViews::Build();
        ZVCallbackLists::RegisterCallbacks();
        auto texts = std::make_unique<ZVLanguageCatalog>();
        // A fatal failure here skips the test body, but TearDown still runs, so it must cope with
        // `file` and `area` being null.
        ASSERT_TRUE(texts->Load(ZV_TEST_CATALOG));
        host.SetLanguageTexts(std::move(texts));
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
    }
    void TearDown() override {
        area.reset();  // the frames go before the part
        file.reset();
        ZVCallbackLists::DeregisterCallbacks();
        ZVStandardViews::Release();
        HBaseView::ResetStatics();
    }

    // Declared before `area`, so plain member destruction also drops the frames first.
    std::unique_ptr<ZVDesignFileDoc> file;
    std::unique_ptr<QMdiArea> area;
};

}  // namespace

TEST_F(OlePictureWindow, AnEmbeddedPngShowsInTheModelViewportAsTheSoftwarePicture) {
    // Left half red, right half blue, a green stripe along the top: the picture's orientation shows.
    QImage png(60, 30, QImage::Format_RGB32);
    // Rows 0 to 5 are green; below them columns 0 to 29 are red and 30 to 59 blue. The pure
    // colours let the check at the end match pixels exactly.
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            png.setPixel(x, y, y < 6 ? 0xFF00FF00u : x < png.width() / 2 ? 0xFFFF0000u : 0xFF0000FFu);
    const std::string path = dir / "picture.png";
    ASSERT_TRUE(png.save(QString::fromStdString(path), "PNG"));

    file = ZVDesignFileDoc::OnNewDocument();
    auto opened = file->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(opened.ok());
    ZVPartDoc& part = **opened;
    auto item = std::make_unique<ZVCntrItem>(part);
    ASSERT_TRUE(item->CreateFromFile(path).ok());
    const std::uint32_t id = static_cast<std::uint32_t>(part.GetDatabase()->GetNewID());
    // Taken before the move below, which leaves `item` null.
    ZVCntrItem* raw = item.get();
    part.OleItems()[id] = std::move(item);
    // 6.0 by 3.0 keeps the 2:1 proportion of the 60 by 30 picture. The id is the one the item is
    // filed under in OleItems().
    ASSERT_TRUE(raw->CreateOleEntity(6.0, 3.0, nullptr, nullptr, 1, 1, nullptr, ZVEntityAttrib(), ZVMatrix(),
                                     part.GetActiveLevel(true), id));

    area = std::make_unique<QMdiArea>();
    area->resize(800, 600);
    area->show();
    ZVModelFrame* frame = ZVModelFrame::OpenPart(*area, part, nullptr);
    ASSERT_NE(frame, nullptr);
    unsigned layout = 0;
    int width = 0;
    ZVModelView* views[4] = {};
    frame->GetVPLayout(layout, views, width);
    ZVModelView* view = views[0];
    ASSERT_NE(view, nullptr);
    // Read before anything asks for a repaint, so the wait below ends only on a later paint.
    const int paints = view->PaintsDrawn();
    ASSERT_TRUE(view->GetHView()->FitWorld());
    view->GetHView()->Update(true, true);
    // update() merely queues a paint; it happens while WaitFor processes events.
    for (QWidget* surface : view->findChildren<QWidget*>()) surface->update();
    ASSERT_TRUE(WaitFor([&] { return view->PaintsDrawn() > paints; })) << "the viewport was not painted";
    // The count rises at the first paint; these rounds let paints still queued finish before the
    // grab.
    for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);

    const QImage mine = view->GrabPicture().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(mine.isNull());
    const ZVGraphicsDB& db = ZVDisplayDB::Get();
    // Sized like the grab, so the two pictures compare pixel for pixel.
    ZVGSoftwareRenderer software(mine.width(), mine.height());
    ASSERT_TRUE(software.Render(db, view->GetViewKey(), *db.Attributes(view->GetSceneKey())->camera));
    const QImage reference = software.Image().convertToFormat(QImage::Format_RGB32);
    const QString base = QStringLiteral(ZV_TEST_SCREENSHOTS) + "/gl-textured-ole";
    // Saved ahead of the checks, so the pictures are there to look at when one fails.
    mine.save(base + ".png");
    reference.save(base + "-software.png");
    const zv_test::ImageDifference d = zv_test::CompareImages(mine, reference, 48);
    d.map.save(base + "-difference.png");
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;

    // The picture the right way round: red left of blue, green above both.
    auto centreOf = [&](uint32_t rgb) {
        // Averages the positions of pixels exactly equal to `rgb`, ignoring alpha; blended edge
        // pixels don't count. In the PNG's own pixels red would centre on (14.5, 17.5) and blue on
        // (44.5, 17.5).
        double x = 0, y = 0;
        int n = 0;
        for (int py = 0; py < mine.height(); ++py)
            for (int px = 0; px < mine.width(); ++px)
                if ((mine.pixel(px, py) & 0xFFFFFFu) == rgb) x += px, y += py, ++n;
        // EXPECT rather than ASSERT, since the lambda returns a value. It carries on with no
        // matches, hence the guard against dividing by zero below.
        EXPECT_GT(n, 200) << std::hex << rgb;
        return std::make_pair(n ? x / n : 0, n ? y / n : 0);
    };
    const auto red = centreOf(0xFF0000u), blue = centreOf(0x0000FFu), green = centreOf(0x00FF00u);
    EXPECT_LT(red.first, blue.first);
    EXPECT_LT(green.second, red.second) << "rows run from the top";
}
