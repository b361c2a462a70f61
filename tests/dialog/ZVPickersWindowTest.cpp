// The attribute samples and pickers on a real display: a strip of every sample, enabled and
// disabled, saved as a picture to look at.
#include "dialog/ZVDrawItem.h"

#include "tests/support/ZVQtTestApp.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The variable exists only so that the registration runs before main starts the tests. GoogleTest
// owns the environment and deletes it, so nothing here may do so.
const auto* const kEnv =
    ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_pickers_window_tests"));

// The macro has to be a string literal given by the build. mkpath also creates missing parent
// folders and succeeds when the folder is already there.
QString Shots() {
    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(shots);
    return shots;
}

TEST(ZVPickersWindowTest, StripOfEverySample) {
    constexpr int kCellW = 80, kCellH = 20, kRows = 9;
    constexpr int kColumns = 14;
    // Each cell takes 84 by 24 pixels with its gap, so the picture is 1176 by 216.
    QImage strip(kColumns * (kCellW + 4), kRows * (kCellH + 4), QImage::Format_RGB32);
    strip.fill(Qt::darkGray);
    QPainter painter(&strip);
    for (int row = 0; row < kRows; ++row) {
        auto cell = [&](int column) {
            return QRect(column * (kCellW + 4) + 2, row * (kCellH + 4) + 2, kCellW, kCellH);
        };
        for (int disabled = 0; disabled < 2; ++disabled) {
            // The seven enabled samples fill columns 0 to 6 and the disabled ones 7 to 13; an
            // eighth sample needs both this step and kColumns changed.
            const int base = disabled * 7;
            DrawArrowheadItem(painter, cell(base + 0), ArrowheadTypeAt(row), disabled, false);
            // Rows past a sample's last index pass -1 instead.
            DrawLeaderItem(painter, cell(base + 1), row < 8 ? row : -1, disabled, row == 8);
            DrawWitnessItem(painter, cell(base + 2), row < 4 ? row : -1, disabled, false);
            DrawStyleItem(painter, cell(base + 3), row < 4 ? row : -1, disabled, false, row % 2, nullptr);
            DrawWidthItem(painter, cell(base + 4), row < 8 ? row : -1, disabled, false, false, nullptr);
            DrawPenItem(painter, cell(base + 5), row < 8 ? row : -1, disabled, false, nullptr);
            // One colour for each row: raising kRows without adding entries would read past the
            // end.
            const QColor colours[] = {Qt::red,           Qt::green,  Qt::blue,  QColor(128, 128, 255),
                                      QColor(129, 0, 0), Qt::yellow, Qt::black, Qt::white,
                                      Qt::cyan};
            const QRect c = cell(base + 6);
            DrawColorCell(painter, QRect(c.left(), c.top(), 30, c.height()), row == 2, disabled, colours[row],
                          row);
            // The colour cell and the arrow share one column: 30 wide, a gap of 4, then 46, which
            // makes 80.
            DrawComboArrow(painter, QRect(c.left() + 34, c.top(), 46, c.height()));
        }
    }
    // Painting has to be finished before the image is saved.
    painter.end();
    EXPECT_TRUE(strip.save(Shots() + "/attribute-samples.png"));
}

}  // namespace
