// The attribute samples and pickers on a real display: a strip of every sample, enabled and
// disabled, saved as a picture to look at.
#include "dialog/controls/ZVDrawItem.h"

#include "app/frame/ZVAttributeBar.h"
#include "dialog/controls/ZVAttrPickers.h"
#include "dialog/controls/ZVToolbarButtonClass.h"
#include "display/ZVFontManager.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVRes.h"
#include "tests/dialog/ZVTestFontList.h"
#include "tests/support/ZVQtTestApp.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFormLayout>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Paints the attribute samples and operates the pickers that show them. The first test calls the
// drawing functions directly on an image, with no widget involved. The second builds toolbar
// pickers through the factories registered by id, puts dialog pickers in a form beside them, and
// follows a click in a drop-down list through the combo's index to the choice held by
// ZVAttributeBar. That choice and the current text catalogue are shared by the whole process, so
// the test sets them up and clears them again.
const auto* const kEnv =
    ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_pickers_window_tests"));

QString Shots() {
    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(shots);
    return shots;
}

TEST(ZVPickersWindowTest, StripOfEverySample) {
    // Fourteen columns of 84 pixels and nine rows of 24 make a strip of 1176 by 216.
    constexpr int kCellW = 80, kCellH = 20, kRows = 9;
    constexpr int kColumns = 14;
    QImage strip(kColumns * (kCellW + 4), kRows * (kCellH + 4), QImage::Format_RGB32);
    strip.fill(Qt::darkGray);
    QPainter painter(&strip);
    for (int row = 0; row < kRows; ++row) {
        auto cell = [&](int column) {
            // The 2 pixel inset leaves a 4 pixel gap between neighbours: column 1 of row 0 starts
            // at (86, 2).
            return QRect(column * (kCellW + 4) + 2, row * (kCellH + 4) + 2, kCellW, kCellH);
        };
        for (int disabled = 0; disabled < 2; ++disabled) {
            // Enabled samples take columns 0 to 6, disabled ones 7 to 13.
            const int base = disabled * 7;
            DrawArrowheadItem(painter, cell(base + 0), ArrowheadTypeAt(row), disabled, false);
            // Rows beyond the indexes tried for a kind pass -1, so the drawing without a valid
            // index is in the strip too; for the leader that is row 8.
            DrawLeaderItem(painter, cell(base + 1), row < 8 ? row : -1, disabled, row == 8);
            DrawWitnessItem(painter, cell(base + 2), row < 4 ? row : -1, disabled, false);
            DrawStyleItem(painter, cell(base + 3), row < 4 ? row : -1, disabled, false, row % 2, nullptr);
            DrawWidthItem(painter, cell(base + 4), row < 8 ? row : -1, disabled, false, false, nullptr);
            DrawPenItem(painter, cell(base + 5), row < 8 ? row : -1, disabled, false, nullptr);
            // One colour per row: raising kRows needs more entries here, or colours[row] reads
            // past the end.
            const QColor colours[] = {Qt::red,           Qt::green,  Qt::blue,  QColor(128, 128, 255),
                                      QColor(129, 0, 0), Qt::yellow, Qt::black, Qt::white,
                                      Qt::cyan};
            const QRect c = cell(base + 6);
            // The 80 pixel cell is shared out as 30 for the colour, a gap of 4 and 46 for the
            // arrow.
            DrawColorCell(painter, QRect(c.left(), c.top(), 30, c.height()), row == 2, disabled, colours[row],
                          row);
            DrawComboArrow(painter, QRect(c.left() + 34, c.top(), 46, c.height()));
        }
    }
    painter.end();
    EXPECT_TRUE(strip.save(Shots() + "/attribute-samples.png"));
}

// Looks for pure red and stops at the first hit. A red blended with its background by smoothing
// does not count.
bool HasRed(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(255, 0, 0)) return true;
    return false;
}

// A toolbar of every picker and a form of the dialog pickers; the width picker dropped down, a row
// of it clicked.
TEST(ZVPickersWindowTest, PickersShowTheirSamplesAndAClickedRowIsTheChoice) {
    // Has to run before the loop that looks up the factories, since that loop calls what Find
    // returns.
    RegisterAttributePickers();
    ZVAttributeBar::Reset();
    // A stroke font and two TrueType fonts, and the font pickers' prefixes.
    const ZVTestFontList fonts({"Standard", "DejaVu Sans", "DejaVu Serif"}, {0, 0, 0}, 1);
    ZVLanguageCatalog texts;
    texts.Parse("[texts]\n4794 = Dimensions:\n4795 = Notes:\n");
    ZVRes::SetCurrent(&texts);
    // Declared after the catalogue and before the window, so on leaving, even through a failed
    // ASSERT, the widgets go first, then the current catalogue is unset, and then the catalogue
    // itself is destroyed.
    struct Restore {
        ~Restore() { ZVRes::SetCurrent(nullptr); }
    } restore;

    QMainWindow window;
    window.move(40, 40);
    auto* bar = window.addToolBar("Attributes");
    std::map<unsigned, QWidget*> pickers;
    for (unsigned id : {43600u, 43638u, 43576u, 43559u, 43639u, 43555u, 43575u}) {
        QWidget* picker = (*ZVToolbarButtonClass::Find(id))(id, bar);
        bar->addWidget(picker);
        pickers[id] = picker;
    }
    qobject_cast<QComboBox*>(pickers[43555])->setCurrentIndex(1);
    qobject_cast<QComboBox*>(pickers[43575])->setCurrentIndex(0);
    auto* form = new QWidget;
    auto* layout = new QFormLayout(form);
    layout->setContentsMargins(240, 10, 10, 10);
    auto* arrowhead = new ZVArrowheadCombo;
    arrowhead->Init();
    arrowhead->setCurrentIndex(2);
    auto* leader = new ZVLeaderCombo;
    leader->Init();
    auto* witness = new ZVWitnessCombo;
    witness->Init();
    auto* style = new ZVLTypeCombo;
    style->Init();
    // Disabled so that the check for no red further down has a sample to look at.
    style->setEnabled(false);
    auto* width = new ZVLWidthCombo;
    width->Init();
    width->setCurrentIndex(4);
    auto* font = new ZVFontCombo(false);
    font->Init("DejaVu Serif");
    layout->addRow("Arrowhead", arrowhead);
    layout->addRow("Leader", leader);
    layout->addRow("Witness", witness);
    layout->addRow("Style (disabled)", style);
    layout->addRow("Width", width);
    layout->addRow("Font", font);
    for (QComboBox* combo : form->findChildren<QComboBox*>()) combo->setFixedWidth(180);
    window.setCentralWidget(form);
    window.resize(760, 420);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The selection fields show the samples: red in the leader's, none in the disabled style's.
    EXPECT_TRUE(HasRed(leader->grab().toImage()));
    EXPECT_TRUE(HasRed(pickers[43559]->grab().toImage()));
    EXPECT_FALSE(HasRed(style->grab().toImage()));

    auto* widths = qobject_cast<QComboBox*>(pickers[43638]);
    widths->showPopup();
    ASSERT_TRUE(ZVWaitFor([&] { return widths->view()->isVisible(); }));
    // A visible list may not be on the screen yet, and the next step copies screen pixels.
    QTest::qWait(200);
    // The list is a window of its own and would be missing from a grab of the main window, so the
    // screen is grabbed and cropped, with room beyond the window's 760 by 420.
    const QImage shot = window.screen()->grabWindow(0).toImage().copy(
        QRect(window.frameGeometry().topLeft(), QSize(820, 560)));
    EXPECT_TRUE(shot.save(Shots() + "/attribute-pickers.png"));

    QAbstractItemView* list = widths->view();
    // The rectangle is in viewport coordinates, so the click goes to the viewport and not to the
    // view.
    const QRect row = list->visualRect(widths->model()->index(3, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_TRUE(ZVWaitFor([&] { return !list->isVisible(); }));
    EXPECT_EQ(widths->currentIndex(), 3);
    ASSERT_TRUE(ZVAttributeBar::GetChoice(43638));
    // The bar holds the value behind the row, here 7, and not the row index 3.
    EXPECT_EQ(ZVAttributeBar::GetChoice(43638)->value, 7);
    ZVAttributeBar::Reset();
}

}  // namespace
