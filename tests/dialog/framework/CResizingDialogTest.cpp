// A resizing dialog: anchored controls, its minimum and grip, and its stored place and size.
#include "dialog/framework/CResizingDialog.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>

#include <memory>
#include <string>

namespace {

// Shows a hand-laid dialog, changes its size, closes it and opens it again, and compares control
// rectangles, minimum size and stored settings with worked-out numbers. The size at show is the
// reference: each anchored edge shifts by the difference between the current size and that one,
// and the same size becomes the minimum. Closing writes x, y, cx and cy to a section named after
// the template number, and the next show reads them back. The constant and the section string
// below must therefore change together, since 30019 is 7543 in hex.
constexpr unsigned kTemplate = 30019;
const char* const kSection = "ResizeDialog/7543";

// A dialog of 400 x 300 with four buttons placed by hand, anchored as a list dialog anchors them.
class ListDialog : public CResizingDialog {
public:
    // The button members are created by their initialisers after the base constructor and before
    // this body runs, so the loop below finds them ready. Each has the dialog as its Qt parent,
    // which deletes it.
    ListDialog() : CResizingDialog(kTemplate) {
        resize(400, 300);
        for (QPushButton* b : {list, ok, wide, still}) b->setGeometry(20, 20, 100, 30);
        ok->move(290, 250);
        wide->move(20, 200);
        SetControlAnchor(list, StretchRight | StretchDown);
        SetControlAnchor(ok, MoveRight | MoveDown);
        SetControlAnchor(wide, MoveRight | StretchRight);  // a stretch wins over a move
        SetControlAnchor(still, 0x10000);                  // no anchor bit: not registered
    }
    // Clears a flag of the base class; the test calls this before show(). The grip object still
    // exists afterwards, it just stays hidden.
    void NoGrip() { drawGrip_ = false; }
    void Forgetful() { remember_ = false; }
    QPushButton* list = new QPushButton("list", this);
    QPushButton* ok = new QPushButton("OK", this);
    QPushButton* wide = new QPushButton("wide", this);
    QPushButton* still = new QPushButton("still", this);
};

class CResizingDialogTest : public ZVHeadlessFixture {
protected:
    static QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // Writes a place and size as an earlier run would have left them. The last arguments are the
    // defaults the reads in this file pass for the same keys: -1 for the corner, 0 for the size.
    static void Store(int x, int y, int cx, int cy) {
        ZVWinApp::PutSetting(kSection, "x", x, -1);
        ZVWinApp::PutSetting(kSection, "y", y, -1);
        ZVWinApp::PutSetting(kSection, "cx", cx, 0);
        ZVWinApp::PutSetting(kSection, "cy", cy, 0);
    }
};

TEST_F(CResizingDialogTest, SectionIsNamedByTheTemplateInHex) {
    std::string section;
    CResizingDialog(30019).GetRegistrySection(section);
    EXPECT_EQ(section, "ResizeDialog/7543");
    // The hex digits are lower case: 30014 is five less than 30019, so 7543 becomes 753e.
    CResizingDialog(30014).GetRegistrySection(section);
    EXPECT_EQ(section, "ResizeDialog/753e");
}

TEST_F(CResizingDialogTest, AnchoredControlsFollowTheSize) {
    ListDialog dlg;
    dlg.show();
    EXPECT_EQ(dlg.MinimumTrackSize(), QSize(400, 300));
    EXPECT_EQ(dlg.minimumSize(), QSize(400, 300)) << "never smaller than it opened";
    EXPECT_FALSE(dlg.Resized());

    // Grows the dialog by 100 x 50 from the 400 x 300 it opened at. The expected rectangles below
    // are the original ones with that difference added to the position or to the size, as the
    // anchors say.
    dlg.resize(500, 350);
    EXPECT_TRUE(dlg.Resized());
    EXPECT_EQ(dlg.list->geometry(), QRect(20, 20, 200, 80)) << "stretched both ways";
    EXPECT_EQ(dlg.ok->geometry(), QRect(390, 300, 100, 30)) << "moved both ways";
    EXPECT_EQ(dlg.wide->geometry(), QRect(20, 200, 200, 30)) << "stretched, not moved";
    EXPECT_EQ(dlg.still->geometry(), QRect(20, 20, 100, 30));
    // The grip sits in the bottom-right corner.
    ASSERT_NE(dlg.Grip(), nullptr);
    EXPECT_TRUE(dlg.Grip()->isVisible());
    EXPECT_EQ(dlg.Grip()->geometry().bottomRight(), dlg.rect().bottomRight());

    // Minimising and restoring leaves the controls where they were.
    dlg.showMinimized();
    dlg.showNormal();
    EXPECT_EQ(dlg.ok->geometry(), QRect(390, 300, 100, 30));
}

TEST_F(CResizingDialogTest, ClosingStoresThePlaceAndReopeningStartsFresh) {
    ListDialog dlg;
    dlg.show();
    dlg.move(60, 70);
    dlg.resize(520, 330);
    dlg.accept();
    EXPECT_EQ(ZVWinApp::GetSetting(kSection, "x", -1), 60);
    EXPECT_EQ(ZVWinApp::GetSetting(kSection, "y", -1), 70);
    EXPECT_EQ(ZVWinApp::GetSetting(kSection, "cx", 0), 520);
    EXPECT_EQ(ZVWinApp::GetSetting(kSection, "cy", 0), 330);
    // Accepting also clears the recorded opening size, so the next show records it anew.
    EXPECT_TRUE(dlg.MinimumTrackSize().isEmpty());

    // Opened again it takes the stored place and size, its controls placed for that size.
    dlg.show();
    const QRect area = Area();
    EXPECT_EQ(QRect(dlg.pos(), dlg.size()),
              QRect(std::max(60, area.x() + 10), std::max(70, area.y() + 10), 520, 330));
    // The stored size is 120 x 30 larger than the opening size, so OK goes from 290, 250 to 410,
    // 280.
    EXPECT_EQ(dlg.ok->geometry(), QRect(410, 280, 100, 30));
    EXPECT_EQ(dlg.minimumSize(), QSize(400, 300));
}

TEST_F(CResizingDialogTest, StoredValuesThatDoNotFitAreIgnoredOrPulledOntoTheScreen) {
    const QRect area = Area();
    struct Case {
        const char* what;
        int x, y, cx, cy;
        QRect want;  // the window's corner and the dialog's size; empty: where Qt puts it, at its own size
    };
    const Case cases[] = {
        {"smaller than the dialog: nothing moves", 10, 10, 300, 300, {}},
        {"no width: all four ignored", 10, 10, 0, 300, {}},
        {"off the top-left: 10 inside the corner", -200, -100, 450, 320,
         QRect(area.x() + 10, area.y() + 10, 450, 320)},
        {"over the right edge: 10 inside it", area.x() + area.width() - 100, area.y() + 20, 450, 320,
         QRect(area.x() + area.width() - 450 - 10, area.y() + 20, 450, 320)},
    };
    QPoint centred;
    {
        // Finds where Qt puts a dialog that uses no stored place. Rows with an empty rectangle
        // expect this corner, so it is measured before the loop stores anything.
        ListDialog plain;
        plain.Forgetful();
        plain.show();
        centred = plain.pos();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.x, c.y, c.cx, c.cy);
        ListDialog dlg;
        dlg.show();
        EXPECT_EQ(QRect(dlg.pos(), dlg.size()), c.want.isEmpty() ? QRect(centred, QSize(400, 300)) : c.want);
        dlg.Forgetful();
    }
}

TEST_F(CResizingDialogTest, WithoutTheGripFlagNoGripShows) {
    ListDialog dlg;
    dlg.NoGrip();
    dlg.show();
    EXPECT_FALSE(dlg.Grip()->isVisible());
}

}  // namespace
