// Sticky dialogs and sheets reopen where they were left, on the screen.
#include "dialog/framework/ZVStickyDialog.h"
#include "dialog/framework/ZVStickySheet.h"
#include "dialog/framework/ZVStickyPosition.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <climits>
#include <memory>

namespace {

// The rule has an order: a window past the right or bottom edge is pulled back to 10 pixels inside
// it first, and the left and top edges win last. At x 1500, width 300 on a 1600 wide area, 1600 -
// 300 - 10 gives 1290. Width 1700 gives -110, which is then raised to 0, so the top left corner
// stays reachable.
TEST(ZVStickyPosition, ClampsOntoTheUsableArea) {
    struct Case {
        const char* what;
        QRect area;
        QPoint stored;
        QSize size;
        QPoint want;
    };
    // The second area starts at x 1600, so a result measured from 0 instead of from the area's own
    // corner fails: 1500 is raised to 1600, and y 900 becomes 1024 - 200 - 10 = 814.
    const QRect screen(0, 0, 1600, 1200), second(1600, 0, 1280, 1024);
    const Case cases[] = {
        {"inside stays", screen, {100, 200}, {300, 200}, {100, 200}},
        {"over the right edge: 10 inside it", screen, {1500, 100}, {300, 200}, {1290, 100}},
        {"over the bottom edge", screen, {100, 1100}, {300, 200}, {100, 990}},
        {"wider than the screen: on the left edge", screen, {50, 0}, {1700, 200}, {0, 0}},
        {"negative: on the edge", screen, {-40, -5}, {300, 200}, {0, 0}},
        {"huge numbers do not overflow", screen, {INT_MAX, INT_MAX}, {300, 200}, {1290, 990}},
        {"most negative", screen, {INT_MIN, INT_MIN}, {300, 200}, {0, 0}},
        {"second screen: its own edges", second, {1500, 900}, {300, 200}, {1600, 814}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZVStickyPosition::Clamp(c.area, c.stored, c.size), c.want);
    }
}

class ZVStickyDialogTest : public ZVHeadlessFixture {
protected:
    static QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    static void Store(const char* name, int x, int y) {
        ZVWinApp::PutSetting("Dialog", (std::string(name) + "X").c_str(), x, -1);
        ZVWinApp::PutSetting("Dialog", (std::string(name) + "Y").c_str(), y, -1);
    }
    static QPoint Stored(const char* name) {
        return {ZVWinApp::GetSetting("Dialog", (std::string(name) + "X").c_str(), -1),
                ZVWinApp::GetSetting("Dialog", (std::string(name) + "Y").c_str(), -1)};
    }
    // A dialog of a fixed size, opened and left open.
    static std::unique_ptr<ZVStickyDialog> Open(const char* name) {
        auto dlg = std::make_unique<ZVStickyDialog>(name, 100);
        // One fixed size for each probe lets places be compared between dialogs, since both
        // centring and clamping depend on the size.
        dlg->setFixedSize(240, 160);
        dlg->show();
        return dlg;
    }
};

TEST_F(ZVStickyDialogTest, NothingStoredOpensWhereQtPutsItAndClosingStoresThePlace) {
    // Kept beyond the first dialog as the reference for the later ones, whose stored values must
    // be ignored.
    QPoint centred;
    {
        auto dlg = Open("Probe");
        centred = dlg->pos();
        dlg->move(120, 90);
        const QPoint inside = dlg->geometry().topLeft();  // the corner inside the frame is stored
        dlg->accept();
        EXPECT_EQ(Stored("Probe"), inside);
    }
    // An X without its Y counts as nothing stored; so does a value that is no number.
    ZVWinApp::PutSetting("Dialog", "HalfX", 300, -1);
    // The temporary dialog dies at the end of this statement and stores its place on the way out,
    // so a second opening under the same name would find a complete pair.
    EXPECT_EQ(Open("Half")->pos(), centred);
    ZVWinApp::PutSetting("Dialog", "BadX", "twelve", "");
    ZVWinApp::PutSetting("Dialog", "BadY", 50, -1);
    EXPECT_EQ(Open("Bad")->pos(), centred);
}

TEST_F(ZVStickyDialogTest, ReopensWhereItWasLeftAndOnTheScreen) {
    const QRect area = Area();
    Store("Probe", area.x() + 30, area.y() + 40);
    EXPECT_EQ(Open("Probe")->geometry().topLeft(), area.topLeft() + QPoint(30, 40));

    // Written after the check above because that dialog's destruction stores its own place. Only
    // about 100 pixels remain right of this x, too few for a width of 240.
    Store("Probe", area.right() - 100, -70);
    auto dlg = Open("Probe");
    const int w = dlg->frameGeometry().width();  // the window with its frame
    EXPECT_EQ(dlg->pos(), QPoint(area.x() + area.width() - w - 10, area.y()));
}

TEST_F(ZVStickyDialogTest, ADialogDraggedOffTheTopLeftIsStoredOnTheEdge) {
    auto dlg = Open("Probe");
    dlg->move(-50, -20);
    dlg->reject();  // Cancel stores the place as OK does
    EXPECT_EQ(Stored("Probe"), QPoint(0, 0));
}

TEST_F(ZVStickyDialogTest, AnEmptyNameIsDialogAndThePlaceIsReadOncePerOpening) {
    Store("Dialog", 10, 20);
    auto dlg = Open("");
    EXPECT_EQ(dlg->PositionName(), "Dialog");
    // The store holds the corner inside the frame while pos() is the outer corner, so the frame's
    // offset is subtracted before clamping.
    const QPoint frame = dlg->geometry().topLeft() - dlg->pos();
    EXPECT_EQ(dlg->pos(), ZVStickyPosition::Clamp(Area(), QPoint(10, 20) - frame, dlg->frameGeometry().size()));
    // Hidden and shown again while open (as when it steps aside), it stays where the user put it.
    dlg->move(200, 150);
    // The qualified call bypasses the virtual override, hiding the window without ending the
    // opening. The store still holds 10, 20, so reading it again on show() would move the dialog.
    dlg->QWidget::setVisible(false);
    dlg->show();
    EXPECT_EQ(dlg->pos(), QPoint(200, 150));
    dlg->accept();
    dlg->show();  // a new opening reads the stored place
    EXPECT_EQ(dlg->pos(), QPoint(200, 150));
    dlg->move(5, 5);
    // Taken before reset(), after which there is no widget left to ask.
    const QPoint inside = dlg->geometry().topLeft();
    dlg.reset();  // destroyed while up: the place is still stored
    EXPECT_EQ(Stored("Dialog"), inside);
}

TEST_F(ZVStickyDialogTest, SheetsClampLikeDialogs) {
    const QRect area = Area();
    auto sheet = std::make_unique<ZVStickySheet>("Options", "", nullptr, 1);
    sheet->AddPage(new QLabel("first"), "One");
    sheet->AddPage(new QLabel("second"), "Two");
    sheet->setFixedSize(300, 200);
    // Stored after the sheet is built but before show(), so the place has to be read on showing,
    // not in the constructor.
    Store("Sheet", area.x() + area.width() + 500, -300);  // an edited store
    sheet->show();
    EXPECT_EQ(sheet->PositionName(), "Sheet");
    // A QTabWidget selects its first page by itself, so index 1 comes from the constructor's last
    // argument.
    EXPECT_EQ(sheet->Pages()->currentIndex(), 1);
    EXPECT_EQ(sheet->pos(), QPoint(area.x() + area.width() - sheet->frameGeometry().width() - 10, area.y()));
    sheet->move(40, 60);
    const QPoint inside = sheet->geometry().topLeft();
    sheet->reject();
    EXPECT_EQ(Stored("Sheet"), inside);
}

}  // namespace
