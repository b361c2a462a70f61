// On a real display: the feature control frame sheet placing a tolerance. A characteristic chosen
// and a datum letter typed on frame 1 reach the template at once, the frame's own controls follow
// (the secondary datum opens only after the primary), and the options page's preview draws the
// symbol. Screenshots of the frame page and the options page with the preview.
#include "dialog/controls/ZVHoopsWnd.h"
#include "dialog/detailing/ZVGeoTolSheet.h"
#include "display/ZVGraphicsStartup.h"
#include "entities/annotations/ZVGeoTol.h"
#include "services/ZVWinApp.h"
#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString Shots() {
    const QString folder = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(folder);
    return folder;
}

class GeoTolSheetWindow : public ZVDetailingFixture {
protected:
    void SetUp() override {
        ZVDetailingFixture::SetUp();
        ZVWinApp::Settings()->PutInt("Misc", "GraphicsType", 2, 1);  // pictures, as the software renderer draws
        ZVGraphicsStartup::InitHoops();
    }
};

}  // namespace

TEST_F(GeoTolSheetWindow, FrameChoicesReachTheSymbolAndThePreviewDrawsIt) {
    ZVTextAttrib a;
    doc.HandleTextAttrib(a, nullptr, true);
    auto* templ = ZVStore::scratch().create<ZVGeoTol>(nullptr, a, 0.0, 0.0, ZVMatrix(), nullptr);
    {
        ZVGeoTolSheet sheet(*templ, false);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        QComboBox* symbol = sheet.SymbolBox(0);
        symbol->setFocus();
        symbol->setCurrentIndex(9);
        emit symbol->activated(9);  // position
        QLineEdit* secondary = sheet.DatumField(0, 2);
        EXPECT_FALSE(secondary->isEnabled()) << "no secondary datum before the primary";
        QLineEdit* primary = sheet.DatumField(0, 0);
        primary->setFocus();
        QTest::keyClicks(primary, QStringLiteral("A"));
        EXPECT_TRUE(secondary->isEnabled());
        FeatureControlFrame f;
        ASSERT_EQ(templ->GetFrame(f, 0), 0);
        EXPECT_EQ(f.GetSymbolType(), 33);
        ASSERT_EQ(f.GetNumDatums(), 1u);
        EXPECT_TRUE(sheet.grab().save(Shots() + "/geotol-sheet-frame1.png"));

        auto* tabs = sheet.findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentIndex(3);
        QTest::qWait(50);
        ZVHoopsWnd* preview = sheet.Preview();
        ASSERT_NE(preview, nullptr);
        preview->FitWorld();
        preview->repaint();
        QTest::qWait(50);
        const QImage picture = preview->GrabPicture().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        // Something is drawn: not every pixel has the background's colour.
        const QRgb background = picture.pixel(0, 0);
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != background) ++drawn;
        EXPECT_GT(drawn, 50) << "the preview shows the symbol";
        EXPECT_TRUE(sheet.grab().save(Shots() + "/geotol-sheet-options.png"));
        picture.save(Shots() + "/geotol-sheet-preview.png");
        sheet.reject();
    }
    g_forget(templ);
}
