// The colour wells and colour buttons: what a choice selects and whom it tells, the colours cells
// and buttons show (the owner's table, the active part's palette, or the grid's own), numbers
// outside the grid or table, the editable well's colour dialog, the toolbar button's colour
// message to the active part, and the tree popup ending its tree's edit.
#include "app/frame/ZVHeadlessFrame.h"
#include "dialog/controls/ZVDrawItem.h"
#include "dialog/controls/ZVEditColorWell.h"
#include "dialog/controls/ZVFillColourChooser.h"
#include "create/geometry/ZVPolygonCommands.h"
#include "dialog/trees/ZVInPlaceEditOwner.h"
#include "dialog/controls/ZVMultiColorWell.h"
#include "dialog/controls/ZVPartColorWell.h"
#include "dialog/controls/ZVPopupWell.h"
#include "dialog/controls/ZVSingleColorWell.h"
#include "dialog/controls/ZVTBWellButton.h"
#include "dialog/controls/ZVToolbarButtonClass.h"
#include "dialog/trees/ZVTreePopupWell.h"
#include "dialog/controls/ZVWellButton.h"
#include "entities/document/ZVController.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVInContextFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QColorDialog>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_wells_tests"));

// 64 distinct colours, none of them a grid colour or a part's default.
std::vector<QColor> Table(int count = 64) {
    std::vector<QColor> t;
    for (int n = 0; n < count; ++n) t.emplace_back(10 + n, 200 - n, (n * 37) % 256);
    return t;
}

void Click(QWidget& w, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(&w, Qt::LeftButton, modifiers, at);
}
void Click(ZVColorWell& well, int number) {
    Click(well, well.CellRect(number).center());
}

QImage Render(QWidget& w) {
    QImage image(w.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    w.render(&image);
    return image;
}

bool HasPixel(const QImage& image, const QRect& area, QColor colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour) return true;
    return false;
}

// The swatch of cell `number` as the popup drew it, and the same swatch with the colour item of
// `index` painted over it: equal when the cell shows the number index + 1.
bool CellShowsItem(const QImage& drawn, const QRect& cell, QColor colour, int index) {
    const QRect swatch = cell.adjusted(2, 2, -2, -2);
    QImage expected = drawn.copy(swatch);
    {
        QPainter p(&expected);
        p.fillRect(expected.rect(), colour);
        DrawColorItem(p, expected.rect(), colour, index, false, nullptr);
    }
    return drawn.copy(swatch) == expected;
}

class ZVColorWellTest : public ZVHeadlessFixture {
protected:
    QWidget dialog;
};

// ---- the single-choice well

TEST_F(ZVColorWellTest, SetColorNumberRefusesNumbersOutsideTheGridAndKeepsTheSelection) {
    ZVSingleColorWell well(&dialog);
    const std::vector<QColor> table = Table();
    ASSERT_TRUE(well.Create(8, 8, &table, 1001));
    EXPECT_EQ(well.GetColorNumber(), -1) << "nothing selected until someone selects";
    ASSERT_EQ(well.SetColorNumber(10), 0);
    EXPECT_EQ(well.GetColorNumber(), 10);
    for (int bad : {64, 65, 1000, -2}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(well.SetColorNumber(bad), 0);
        EXPECT_EQ(well.GetColorNumber(), 10);
    }
    EXPECT_EQ(well.SetColorNumber(63), 0);
    EXPECT_EQ(well.GetColorNumber(), 63);
    EXPECT_EQ(well.SetColorNumber(-1), 0);
    EXPECT_EQ(well.GetColorNumber(), -1);
    // Cleared, no cell is drawn selected: the picture equals a fresh well's.
    ZVSingleColorWell fresh(&dialog);
    ASSERT_TRUE(fresh.Create(8, 8, &table, 1001));
    fresh.SetCurrentCell(63);
    EXPECT_EQ(Render(well), Render(fresh));
    well.SetColorNumber(5);
    EXPECT_NE(Render(well), Render(fresh));
}

TEST_F(ZVColorWellTest, AClickSelectsTheCellAndTellsTheOwnerADoubleClickToo) {
    ZVSingleColorWell well(&dialog);
    ASSERT_TRUE(well.Create(8, 8, nullptr, 1001));
    // The number fits: cells are 1.75 times the grid's own.
    EXPECT_EQ(well.CellSize(), QSize(28, 28));
    QSignalSpy commands(&well, &ZVColorWell::Command);
    Click(well, well.CellRect(2, 3).center());
    EXPECT_EQ(well.GetColorNumber(), 19);
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands[0][0].toInt(), 1001);
    EXPECT_EQ(commands[0][1].toInt(), ZVColorWell::kClicked);
    // Beside the cells: nothing selected, nobody told.
    well.SetColorNumber(-1);
    Click(well, QPoint(well.width() - 1, well.height() - 1));
    EXPECT_EQ(well.GetColorNumber(), -1);
    EXPECT_EQ(commands.count(), 1);
    QTest::mouseDClick(&well, Qt::LeftButton, {}, well.CellRect(4).center());
    ASSERT_GE(commands.count(), 2);
    EXPECT_EQ(commands.last()[1].toInt(), ZVColorWell::kDoubleClicked);
    // The arrow keys move the selection, and the owner hears of it.
    well.SetColorNumber(19);
    const int before = static_cast<int>(commands.count());
    QTest::keyClick(&well, Qt::Key_Down);
    EXPECT_EQ(well.GetColorNumber(), 27);
    EXPECT_EQ(commands.count(), before + 1);
    QTest::keyClick(&well, Qt::Key_Left);
    EXPECT_EQ(well.GetColorNumber(), 26);
}

// ---- the multiple-choice well

TEST_F(ZVColorWellTest, ClicksToggleCellsButNotDisabledOnes) {
    ZVMultiColorWell well(&dialog);
    ASSERT_TRUE(well.Create(8, 8, nullptr, 1002));
    Click(well, 5);
    Click(well, 9);
    EXPECT_TRUE(well.IsSelected(5));
    EXPECT_TRUE(well.IsSelected(9));
    Click(well, 5);
    EXPECT_FALSE(well.IsSelected(5));

    well.SetCellDisabled(12, true);
    well.SetCellDisabled(9, true);
    const QImage before = Render(well);
    Click(well, 12);
    Click(well, 9);
    EXPECT_FALSE(well.IsSelected(12));
    EXPECT_TRUE(well.IsSelected(9)) << "a disabled cell keeps its flag";
    EXPECT_EQ(Render(well), before);

    // Arrow keys only move; the space bar toggles.
    well.SetCurrentCell(0);
    QTest::keyClick(&well, Qt::Key_Right);
    EXPECT_FALSE(well.IsSelected(1));
    QTest::keyClick(&well, Qt::Key_Space);
    EXPECT_TRUE(well.IsSelected(1));

    well.ClearSelection();
    for (int n = 0; n < 64; ++n) EXPECT_FALSE(well.IsSelected(n)) << n;
    EXPECT_EQ(well.CurrentCell(), 0);
    EXPECT_TRUE(well.IsCellDisabled(12)) << "clearing keeps the disabled cells";
    // Outside the grid nothing is set and nothing is read.
    well.SetSelected(64, true);
    EXPECT_FALSE(well.IsSelected(64));
}

// ---- the editable well

class ZVEditColorWellTest : public ZVColorWellTest {
protected:
    ~ZVEditColorWellTest() override { ZVEditColorWell::SetColorChooser({}); }
};

// The polygon command's fill question asks through the same dialog: it opens on the starting colour
// (0x00BBGGRR), OK gives the chosen colour in that order, cancel gives none.
TEST_F(ZVEditColorWellTest, ThePolygonFillAsksThroughTheColourDialog) {
    ZVFillColourChooser::Install();
    ASSERT_TRUE(ZVPolygonCommands::s_chooseColour);
    std::vector<QColor> asked;
    std::optional<QColor> answer = QColor(0x12, 0x34, 0x56);
    ZVEditColorWell::SetColorChooser([&](QColor initial, QWidget*) {
        asked.push_back(initial);
        return answer;
    });
    EXPECT_EQ(ZVPolygonCommands::s_chooseColour(0x00CCBBAAu), std::optional<std::uint32_t>(0x00563412u));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], QColor(0xAA, 0xBB, 0xCC));
    answer.reset();
    EXPECT_EQ(ZVPolygonCommands::s_chooseColour(0x00CCBBAAu), std::nullopt);
    ZVFillColourChooser::Uninstall();
    EXPECT_FALSE(ZVPolygonCommands::s_chooseColour);
}

TEST_F(ZVEditColorWellTest, CancelChangesNothingAndOkStoresInCellAndTable) {
    std::vector<QColor> table = Table(16);
    const std::vector<QColor> original = table;
    ZVEditColorWell well(&dialog);
    ASSERT_TRUE(well.Create(2, 8, &table, 1003));
    std::vector<QColor> asked;
    std::optional<QColor> answer;  // none: the user cancels
    ZVEditColorWell::SetColorChooser([&](QColor initial, QWidget*) {
        asked.push_back(initial);
        return answer;
    });

    const QImage before = Render(well);
    Click(well, 11);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], original[11]) << "the dialog opens on the cell's colour";
    EXPECT_EQ(table, original);
    EXPECT_EQ(well.CellColor(11), original[11]);
    EXPECT_EQ(Render(well), before);

    answer = QColor(1, 2, 3);
    Click(well, 11);
    EXPECT_EQ(well.CellColor(11), QColor(1, 2, 3));
    EXPECT_EQ(table[11], QColor(1, 2, 3));
    for (int n = 0; n < 16; ++n) {
        if (n != 11) {
            EXPECT_EQ(table[static_cast<std::size_t>(n)], original[static_cast<std::size_t>(n)]) << n;
        }
    }

    // Beside the cells: no dialog.
    Click(well, QPoint(well.width() - 1, well.height() - 1));
    EXPECT_EQ(asked.size(), 2u);

    // The table into the cells and back.
    table[0] = Qt::black;
    well.SetPaletteColors();
    EXPECT_EQ(well.CellColor(0), QColor(Qt::black));
    well.SetCellColor(1, Qt::white);
    well.GetPaletteColors();
    EXPECT_EQ(table[1], QColor(Qt::white));
}

// The colour dialog itself: it opens on the cell's colour with the application's own colours, and
// the own colours the user defines stay, whether the dialog ends with OK or Cancel.
TEST_F(ZVEditColorWellTest, TheColourDialogStartsFromTheCellAndKeepsTheUsersOwnColours) {
    ZVWinApp::s_customColors[0] = 0x0000FF;  // red
    std::vector<QColor> table = Table(16);
    const std::vector<QColor> original = table;
    ZVEditColorWell well(&dialog);
    ASSERT_TRUE(well.Create(2, 8, &table));
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        QColor initial, ownFirst;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            if (!box) {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
                return;
            }
            initial = box->currentColor();
            ownFirst = QColorDialog::customColor(0);
            QColorDialog::setCustomColor(1, QColor(0, 255, 0));
            box->setCurrentColor(QColor(4, 5, 6));
            ok ? box->accept() : box->reject();
        });
        Click(well, 3);
        EXPECT_EQ(initial, original[3]);
        EXPECT_EQ(ownFirst, QColor(255, 0, 0));
        EXPECT_EQ(ZVWinApp::s_customColors[1], 0x00FF00u);
        EXPECT_EQ(table[3], ok ? QColor(4, 5, 6) : original[3]);
        EXPECT_EQ(well.CellColor(3), table[3]);
    }
}

// ---- the popup

TEST_F(ZVColorWellTest, PopupCellTwoThreeSendsNineteenAndShowsTwenty) {
    const std::vector<QColor> table = Table();
    ZVPopupWell popup(8, 8, &table);
    EXPECT_EQ(popup.CellSize(), QSize(20, 20));
    QSignalSpy sent(&popup, &ZVPopupWell::ColorChanged);
    popup.ShowBelow(&dialog);
    const QImage drawn = Render(popup);
    const QRect cell = popup.CellRect(2, 3);
    EXPECT_TRUE(CellShowsItem(drawn, cell, table[19], 19));
    EXPECT_FALSE(CellShowsItem(drawn, cell, table[19], 18));

    Click(popup, cell.center());
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent[0][0].toInt(), 0);
    EXPECT_EQ(sent[0][1].toInt(), 19);
    EXPECT_FALSE(popup.isVisible()) << "a choice closes the popup";

    // Escape closes it without a choice; Enter chooses the cell the arrows reached.
    popup.ShowBelow(&dialog);
    QTest::keyClick(&popup, Qt::Key_Escape);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(sent.count(), 1);
    popup.ShowBelow(&dialog);
    QTest::keyClick(&popup, Qt::Key_Right);
    QTest::keyClick(&popup, Qt::Key_Return);
    ASSERT_EQ(sent.count(), 2);
    EXPECT_EQ(sent[1][1].toInt(), 20);
}

TEST(ZVColorWellPopup, DropsBelowTheButtonAndStaysOnTheScreen) {
    const QRect screen(0, 0, 1000, 800);
    const QSize size(164, 164);
    EXPECT_EQ(ZVColorWellPopup::PlaceBelow(QRect(100, 100, 45, 22), size, screen), QPoint(100, 122));
    // No room below: above the button. No room right: moved left.
    EXPECT_EQ(ZVColorWellPopup::PlaceBelow(QRect(100, 700, 45, 22), size, screen), QPoint(100, 536));
    EXPECT_EQ(ZVColorWellPopup::PlaceBelow(QRect(950, 100, 45, 22), size, screen), QPoint(836, 122));
}

// ---- colours of the cells: table, part palette, the grid's own

TEST_F(ZVColorWellTest, WithoutTableAndWithoutPartTheGridShowsItsOwnColours) {
    ASSERT_EQ(GetActivePartDoc(), nullptr);
    ZVSingleColorWell well(&dialog);
    ASSERT_TRUE(well.Create(8, 8, nullptr));
    ZVPopupWell popup(8, 8, nullptr, &dialog);
    for (int n = 0; n < 64; ++n) {
        EXPECT_EQ(well.CellColor(n), ZVColorWell::GridColor(n)) << n;
        EXPECT_EQ(popup.CellColor(n), ZVColorWell::GridColor(n)) << n;
    }
    // A short table gives its cells; the rest keep the grid's own.
    const std::vector<QColor> table = Table(10);
    ASSERT_TRUE(well.Create(8, 8, &table));
    EXPECT_EQ(well.CellColor(9), table[9]);
    EXPECT_EQ(well.CellColor(10), ZVColorWell::GridColor(10));
    // The grid's own colours are 64 different ones.
    for (int a = 0; a < 64; ++a)
        for (int b = a + 1; b < 64; ++b) EXPECT_NE(ZVColorWell::GridColor(a), ZVColorWell::GridColor(b));
    // Bad grids are refused.
    EXPECT_FALSE(well.Create(0, 8, nullptr));
    EXPECT_FALSE(well.Create(8, -1, nullptr));
}

// The gallery makes these with a parent and a table while no part is open.
TEST_F(ZVColorWellTest, WellButtonShowsItsNumberAndNothingForANumberPastItsTable) {
    std::vector<QColor> red(64, QColor(255, 0, 0));
    ZVWellButton button(red, &dialog, 1004);
    button.resize(60, 24);
    QSignalSpy sent(&button, &ZVWellButton::ColorChanged);
    button.SetColorNum(3);
    EXPECT_EQ(button.GetColorNum(), 3);
    EXPECT_TRUE(HasPixel(Render(button), button.ColorArea(), QColor(255, 0, 0)));
    for (int bad : {64, 200, 255}) {
        SCOPED_TRACE(bad);
        button.SetColorNum(static_cast<unsigned char>(bad));
        EXPECT_FALSE(button.Swatch().has_value());
        EXPECT_FALSE(HasPixel(Render(button), button.rect(), QColor(255, 0, 0)));
    }
    EXPECT_TRUE(sent.isEmpty());

    // The popup's choice becomes the button's number and goes to the owner with the button's id.
    const std::vector<QColor> table = Table();
    ZVWellButton well(table, &dialog, 1005);
    QSignalSpy chosen(&well, &ZVWellButton::ColorChanged);
    Click(well, QPoint(5, 5));
    ASSERT_TRUE(well.Popup()->isVisible());
    EXPECT_TRUE(well.isDown());
    Click(*well.Popup(), well.Popup()->CellRect(2, 3).center());
    EXPECT_FALSE(well.Popup()->isVisible());
    EXPECT_FALSE(well.isDown());
    EXPECT_EQ(well.GetColorNum(), 19);
    EXPECT_EQ(well.Swatch(), table[19]);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 1005);
    EXPECT_EQ(chosen[0][1].toInt(), 19);
    // Its number, drawn over the colour area.
    const QImage drawn = Render(well);
    QImage expected = drawn.copy(well.ColorArea());
    {
        QPainter p(&expected);
        p.fillRect(expected.rect(), table[19]);
        p.setPen(well.palette().color(QPalette::Dark));
        p.drawRect(expected.rect().adjusted(0, 0, -1, -1));
        DrawColorItem(p, expected.rect(), table[19], 19, false, nullptr);
    }
    EXPECT_EQ(drawn.copy(well.ColorArea()), expected);
}

// ---- the toolbar colour button and the active part

class RecordingController : public ZVController {
public:
    struct Message {
        unsigned message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    static std::vector<Message>& Log() {
        static std::vector<Message> log;
        return log;
    }
    bool OnWndMsg(unsigned message, std::uintptr_t wParam, std::intptr_t lParam, std::intptr_t*) override {
        Log().push_back({message, wParam, lParam});
        return true;
    }
};

class ZVPartColorWellTest : public ZVColorWellTest {
protected:
    ZVPartColorWellTest() {
        RecordingController::Log().clear();
        ZVPartDoc::AddControllerClass("wells-recorder",
                                      [] { return std::make_unique<RecordingController>(); });
        doc = std::make_unique<ZVPartDoc>();
        std::array<std::uint32_t, 64> colours{};
        for (std::uint32_t n = 0; n < 64; ++n) colours[n] = n | ((255 - n) << 8) | ((n * 3) << 16);
        doc->SetPalette(colours);
    }
    ~ZVPartColorWellTest() override {
        frame.SetActivePartDoc(nullptr);
        doc.reset();
        ZVPartDoc::RemoveControllerClass("wells-recorder");
        ZVToolbarButtonClass::Register(ZVTBWellButton::kCommandId, {});
    }
    static QColor PaletteColour(int n) { return QColor(n, 255 - n, n * 3); }

    ZVHeadlessFrame frame;
    std::unique_ptr<ZVPartDoc> doc;
};

TEST_F(ZVPartColorWellTest, TheToolbarButtonSendsTheChoiceToTheActivePart) {
    ZVTBWellButton::Register();
    const ZVToolbarButtonClass::Factory* factory = ZVToolbarButtonClass::Find(43552);
    ASSERT_NE(factory, nullptr);
    QWidget toolbar;
    std::unique_ptr<QWidget> made((*factory)(43552, &toolbar));
    auto* button = qobject_cast<ZVTBWellButton*>(made.get());
    ASSERT_NE(button, nullptr);
    ZVPartColorWell* well = button->Well();
    EXPECT_EQ(well->GetColorNumber(), 1);
    EXPECT_EQ(well->width(), button->width() - 3);
    EXPECT_EQ(well->height(), button->height());
    button->setEnabled(false);
    EXPECT_FALSE(well->isEnabled()) << "the well follows its button";
    button->setEnabled(true);

    frame.SetActivePartDoc(doc.get());
    QSignalSpy commands(button, &ZVTBWellButton::Command);
    Click(*well, QPoint(5, 5));
    ASSERT_TRUE(well->Popup()->isVisible());
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands[0][0].toUInt(), 43552u);
    EXPECT_EQ(commands[0][1].toInt(), ZVColorWell::kClicked);
    // The popup shows the active part's palette, the one it has when the popup drops.
    EXPECT_EQ(well->Popup()->CellColor(19), PaletteColour(19));
    Click(*well->Popup(), well->Popup()->CellRect(2, 3).center());

    ASSERT_EQ(RecordingController::Log().size(), 1u);
    EXPECT_EQ(RecordingController::Log()[0].message, 0x0465u);
    EXPECT_EQ(RecordingController::Log()[0].wParam, 0u);
    EXPECT_EQ(RecordingController::Log()[0].lParam, 19);
    EXPECT_EQ(well->GetColorNumber(), 19);
    EXPECT_EQ(well->Swatch(), PaletteColour(19));

    // Without an active part the choice is only shown.
    frame.SetActivePartDoc(nullptr);
    Click(*well, QPoint(5, 5));
    Click(*well->Popup(), well->Popup()->CellRect(0, 5).center());
    EXPECT_EQ(well->GetColorNumber(), 5);
    EXPECT_EQ(RecordingController::Log().size(), 1u);
}

TEST_F(ZVPartColorWellTest, AltPressGoesToTheParentAndNumbersPastThePaletteShowNothing) {
    frame.SetActivePartDoc(doc.get());
    QWidget parent;
    ZVPartColorWell well(&parent);
    well.resize(42, 22);
    Click(well, QPoint(5, 5), Qt::AltModifier);
    EXPECT_FALSE(well.Popup()->isVisible());
    bool customizing = true;
    ZVPartColorWell::SetCustomizingQuery([&] { return customizing; });
    Click(well, QPoint(5, 5));
    EXPECT_FALSE(well.Popup()->isVisible());
    ZVPartColorWell::SetCustomizingQuery({});
    Click(well, QPoint(5, 5));
    EXPECT_TRUE(well.Popup()->isVisible());
    well.Popup()->close();

    well.SetColorNumber(7);
    EXPECT_EQ(well.Swatch(), PaletteColour(7));
    well.SetColorNumber(64);
    EXPECT_FALSE(well.Swatch().has_value());
    EXPECT_FALSE(HasPixel(Render(well), well.rect(), PaletteColour(7)));
}

// While a referenced part is edited in place, the wells offer that part's colours.
class ZVColorWellInContextTest : public ZVInContextFixture {
protected:
    void SetUp() override {
        ZVInContextFixture::SetUp();
        std::array<std::uint32_t, 64> outer{}, inner{};
        for (std::uint32_t n = 0; n < 64; ++n) {
            outer[n] = n;                // reds
            inner[n] = (n + 100) << 16;  // blues
        }
        a.SetPalette(outer);
        b.SetPalette(inner);
        frame.SetActivePartDoc(&a);
    }
    void TearDown() override {
        a.EndInContextEdit();
        frame.SetActivePartDoc(nullptr);
        ZVInContextFixture::TearDown();
    }
    ZVHeadlessFrame frame;
};

TEST_F(ZVColorWellInContextTest, WellsShowThePaletteOfThePartEditedInContext) {
    ZVSingleColorWell before;
    ASSERT_TRUE(before.Create(8, 8, nullptr));
    EXPECT_EQ(before.CellColor(7), QColor(7, 0, 0));
    a.BeginInContextEdit(Chain({refAB}));
    ZVSingleColorWell well;
    ASSERT_TRUE(well.Create(8, 8, nullptr));
    ZVPartColorWell button;
    button.SetColorNumber(9);
    for (int n : {0, 7, 63}) EXPECT_EQ(well.CellColor(n), QColor(0, 0, n + 100)) << n;
    EXPECT_EQ(button.Swatch(), QColor(0, 0, 109));
}

// ---- the tree's colour popup

class RecordingOwner : public ZVInPlaceEditOwner {
public:
    void ProcessAndDestroyEditLabel(bool accept) override { calls.push_back(accept); }
    std::vector<bool> calls;
};

TEST_F(ZVColorWellTest, TreePopupEndsTheEditOnceWithItsOutcome) {
    QWidget tree;
    RecordingOwner owner;
    {
        ZVTreePopupWell popup(&owner, &tree, 8, 8, nullptr);
        popup.ShowBelow(&tree);
        Click(popup, popup.CellRect(2, 3).center());
        EXPECT_TRUE(owner.calls.empty()) << "told once its own event is over";
        ASSERT_TRUE(ZVWaitFor([&] { return !owner.calls.empty(); }));
        QApplication::processEvents();
        EXPECT_EQ(owner.calls, std::vector<bool>{true});
        EXPECT_EQ(popup.GetColorNumber(), 19);
    }
    owner.calls.clear();
    {
        ZVTreePopupWell popup(&owner, &tree, 8, 8, nullptr);
        popup.ShowBelow(&tree);
        QTest::keyClick(&popup, Qt::Key_Escape);
        ASSERT_TRUE(ZVWaitFor([&] { return !owner.calls.empty(); }));
        QApplication::processEvents();
        EXPECT_EQ(owner.calls, std::vector<bool>{false});
    }
    // A popup the owner destroys before the moment comes tells nobody.
    owner.calls.clear();
    {
        ZVTreePopupWell popup(&owner, &tree, 8, 8, nullptr);
        popup.ShowBelow(&tree);
        Click(popup, popup.CellRect(0, 0).center());
    }
    QApplication::processEvents();
    EXPECT_TRUE(owner.calls.empty());
}

}  // namespace
