#pragma once
// What the drawing-sheet window tests share: the sheet of a layout frame drawn on the display and by
// the software renderer from the same camera, and the checks that the two agree.
#include "entities/drawing/ZVLayout.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/ui/ZVPartWindowFixture.h"
#include "ui/ZVLayoutFrame.h"
#include "ui/ZVLayoutView.h"

#include <gtest/gtest.h>

#include <string>

struct ZVSheetPictures {
    QImage shown, software;
};

// Shows the layout frame maximised in a window of 1500 x 1100, fits the sheet, waits for a paint and
// grabs it, then renders the same camera in software. Writes NAME.png, NAME-software.png and
// NAME-window.png into the screenshots.
inline void DrawSheetPictures(QWidget& window, ZVLayoutFrame& layoutFrame, ZVLayoutView& sheetView,
                              const std::string& name, ZVSheetPictures& out) {
    window.resize(1500, 1100);
    layoutFrame.showMaximized();
    ASSERT_TRUE(sheetView.GetHView()->FitWorld());
    const int before = sheetView.PaintsDrawn();
    sheetView.GetHView()->Update(true, true);
    for (QWidget* surface : sheetView.findChildren<QWidget*>()) surface->update();
    ASSERT_TRUE(ZVWaitFor([&] { return sheetView.PaintsDrawn() > before; }));

    out.shown = sheetView.GrabPicture().convertToFormat(QImage::Format_RGB32);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVGSoftwareRenderer renderer(out.shown.width(), out.shown.height());
    ASSERT_TRUE(renderer.Render(db, sheetView.GetViewKey(), *db.Attributes(sheetView.GetSceneKey())->camera));
    out.software = renderer.Image().convertToFormat(QImage::Format_RGB32);
    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS) + "/" + QString::fromStdString(name);
    EXPECT_TRUE(out.shown.save(shots + ".png"));
    EXPECT_TRUE(out.software.save(shots + "-software.png"));
    EXPECT_TRUE(window.grab().toImage().save(shots + "-window.png"));
}

// The sheet's pixel of a point on the paper.
inline QPoint SheetPixel(ZVLayoutView& sheetView, double x, double y) {
    ZVCoord p(x, y, 0);
    EXPECT_TRUE(sheetView.Core()->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, p));
    return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
}

// The two pictures differ in under 2% of their pixels and, since lines cover a small share of a
// sheet and a blank picture would pass that too, each inked pixel of either finds ink within a
// pixel in the other, inside the paper's dotted outline (the two renderers start its dashes a
// pixel or two apart). Each picture has more than `leastInk` inked pixels there.
inline void ExpectSheetsAlike(ZVLayoutView& sheetView, const ZVLayout& sheet, const ZVSheetPictures& p,
                              int leastInk) {
    const zv_test::ImageDifference d = zv_test::CompareImages(p.shown, p.software, 64);
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
    const QRect inside = QRect(SheetPixel(sheetView, 0.25, 0.25),
                               SheetPixel(sheetView, sheet.GetPaperXSize() - 0.25, sheet.GetPaperYSize() - 0.25))
                             .normalized();
    ASSERT_GT(inside.width(), p.shown.width() / 2);
    int inkedShown = 0, inkedSoftware = 0;
    EXPECT_LT(zv_test::UnmatchedInk(p.shown, p.software, inside, inkedShown), 0.02)
        << "shown ink the renderer has not";
    EXPECT_LT(zv_test::UnmatchedInk(p.software, p.shown, inside, inkedSoftware), 0.02)
        << "the renderer's ink missing from the view";
    EXPECT_GT(inkedShown, leastInk) << "the views are drawn";
    EXPECT_GT(inkedSoftware, leastInk);
}
