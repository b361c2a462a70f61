// The print preview: it draws the page through the print path it is given, and its Print prints
// at once through the direct print, then closes.
#include "dialog/printing/ZVPreviewView.h"

#include "tests/support/ZVPartFixture.h"

#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class PreviewViewTest : public ZVPartTestFixture {};

TEST_F(PreviewViewTest, PrintPrintsDirectOnceAndCloses) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    int painted = 0, printed = 0;
    ZVPreviewView view(
        printer,
        [&](QPrinter* p) {
            QPainter painter(p);
            painter.drawLine(0, 0, 100, 100);
            ++painted;
        },
        [&] { ++printed; });
    view.show();
    view.Preview()->updatePreview();
    EXPECT_GE(painted, 1) << "the page is drawn for the preview";
    view.PrintButton()->click();
    EXPECT_EQ(printed, 1);
    EXPECT_FALSE(view.isVisible()) << "the preview closes after printing";
}

}  // namespace
