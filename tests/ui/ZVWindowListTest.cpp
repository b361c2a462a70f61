/*
 * Checks the window list dialog against three real sub-windows of a main frame, then the Window
 * menu, the auto-save timer and the text of the loaded-library list. The dialog tests build their
 * dialog on the frame's MDI area, choose rows through Select, and then read the buttons or press
 * one and look at the sub-windows themselves. The timer test writes a setting and calls the reset
 * by hand after each write. The library lines are checked first on made-up paths, then on the
 * running process.
 */
#include "tests/ui/ZVFrameFixture.h"
#include "ui/CMoreAboutDlg.h"
#include "ui/CWindowDlg.h"
#include "ui/bars/ZVModuleList.h"

#include <QClipboard>
#include <QLabel>
#include <QTimer>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {

class ZVWindowListTest : public ZVFrameFixture {
protected:
    // The initializer of frame has already run here, so the body can use it. Sizing and showing
    // come first, so the tiling test has a laid-out area to measure.
    ZVWindowListTest() {
        frame->resize(1000, 700);
        frame->show();
        for (const char* title : {"Part1", "Part2", "Part3"}) {
            QMdiSubWindow* window = frame->MdiArea()->addSubWindow(new QLabel(title));
            window->setWindowTitle(title);
            window->show();
        }
    }
    // Clears first, so the given rows are the whole selection. Each row must exist:
    // QListWidget::item gives null outside the list, and the result is dereferenced.
    void Select(CWindowDlg& dialog, std::initializer_list<int> rows) {
        dialog.List()->clearSelection();
        for (int row : rows) dialog.List()->item(row)->setSelected(true);
    }

    std::unique_ptr<ZVMainFrame> frame = MakeFrame();
};

TEST_F(ZVWindowListTest, ButtonsFollowHowManyWindowsAreSelected) {
    CWindowDlg dialog(*frame->MdiArea());
    ASSERT_EQ(dialog.List()->count(), 3);
    // With 1 row Activate is on and arranging is off; with 2 rows it is the other way round.
    // Close, Save and Minimise need only a selection.
    const struct {
        std::initializer_list<int> rows;
        bool activate, closeSaveMinimise, arrange;
    } cases[] = {{{}, false, false, false}, {{1}, true, true, false}, {{0, 2}, false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.rows.size()));
        Select(dialog, c.rows);
        EXPECT_EQ(dialog.ButtonOf(CWindowDlg::Activate)->isEnabled(), c.activate);
        for (auto b : {CWindowDlg::Close, CWindowDlg::Save, CWindowDlg::Minimise})
            EXPECT_EQ(dialog.ButtonOf(b)->isEnabled(), c.closeSaveMinimise);
        for (auto b : {CWindowDlg::TileHorizontally, CWindowDlg::TileVertically, CWindowDlg::Cascade})
            EXPECT_EQ(dialog.ButtonOf(b)->isEnabled(), c.arrange);
    }
}

TEST_F(ZVWindowListTest, ArrangingRestoresTheChosenMinimisesTheOthersAndTiles) {
    const QList<QMdiSubWindow*> windows = frame->MdiArea()->subWindowList();
    CWindowDlg dialog(*frame->MdiArea());
    // The dialog's row order is not assumed to match subWindowList, so rows are found by title,
    // which must be distinct. No match gives -1, a row Select cannot take.
    const auto rowOf = [&](QMdiSubWindow* w) {
        for (int i = 0; i < dialog.List()->count(); ++i)
            if (dialog.List()->item(i)->text() == w->windowTitle()) return i;
        return -1;
    };
    const QRect area = frame->MdiArea()->viewport()->rect();
    // The second pass starts with windows[1] already minimised by the first, so it also checks
    // that arranging again leaves it that way.
    for (const auto how : {CWindowDlg::TileHorizontally, CWindowDlg::TileVertically}) {
        SCOPED_TRACE(unsigned(how));
        Select(dialog, {rowOf(windows[0]), rowOf(windows[2])});
        dialog.Press(how);
        EXPECT_TRUE(windows[1]->isMinimized());
        EXPECT_FALSE(windows[0]->isMinimized());
        const QRect a = windows[0]->geometry(), b = windows[2]->geometry();
        if (how == CWindowDlg::TileHorizontally) {
            // QRect::bottom is top + height - 1: in an area 600 high, a covers 0 to 299 and b must
            // start at 300. Horizontal tiling therefore means full-width strips, one above the
            // other.
            EXPECT_EQ(a, QRect(0, 0, area.width(), area.height() / 2));
            EXPECT_EQ(b.top(), a.bottom() + 1);
            EXPECT_EQ(b.width(), area.width());
        } else {
            // Here the windows stand side by side. The half width rounds down, so for b only the
            // left edge and the height are compared.
            EXPECT_EQ(a, QRect(0, 0, area.width() / 2, area.height()));
            EXPECT_EQ(b.left(), a.right() + 1);
            EXPECT_EQ(b.height(), area.height());
        }
    }
}

TEST_F(ZVWindowListTest, CloseAndActivateActOnTheSelection) {
    CWindowDlg dialog(*frame->MdiArea());
    Select(dialog, {0, 1});
    dialog.Press(CWindowDlg::Close);
    // Asserted because row 0 is selected next; it also shows that the dialog refreshed its own
    // list after closing.
    ASSERT_EQ(dialog.List()->count(), 1);
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* last = frame->MdiArea()->subWindowList().front();
    // Minimised first, so Activate has to restore the window as well as make it active.
    last->showMinimized();
    Select(dialog, {0});
    dialog.Press(CWindowDlg::Activate);
    EXPECT_FALSE(last->isMinimized());
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), last);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ZVWindowListTest, WindowMenuKeepsExactlyOneWindowListEntry) {
    ASSERT_NE(frame->WindowMenu(), nullptr);
    // Repeated refreshes would expose an entry that is appended without the old one being removed.
    for (int refresh = 0; refresh < 3; ++refresh) frame->RefreshWindowMenu();
    int entries = 0;
    for (QAction* action : frame->WindowMenu()->actions())
        if (action->property("zvCommandId").toUInt() == ZVMainFrame::WindowManage) ++entries;
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(frame->WindowMenu()->actions().back()->text(), "&Windows...");
}

TEST_F(ZVWindowListTest, AutoSaveTimerFollowsTheSetting) {
    constexpr int kTimer = ZVMainFrameCore::kAutoSaveTimer;
    EXPECT_EQ(frame->Timer(kTimer), nullptr) << "no timer at 0";
    ASSERT_TRUE(host.settings->PutInt("Saving", "AutoSaveTimer", 5, 0));
    frame->Core().ResetAutoSaveTimer();
    ASSERT_NE(frame->Timer(kTimer), nullptr);
    EXPECT_TRUE(frame->Timer(kTimer)->isActive());
    // The setting counts minutes and the timer milliseconds: 5 * 60 * 1000 = 300000.
    EXPECT_EQ(frame->Timer(kTimer)->interval(), 300000);
    ASSERT_TRUE(host.settings->PutInt("Saving", "AutoSaveTimer", 0, 99));
    frame->Core().ResetAutoSaveTimer();
    // Turning the setting off stops the timer but keeps the object, which is dereferenced here.
    EXPECT_FALSE(frame->Timer(kTimer)->isActive());
    // A negative value counts as off, like 0, and must not start the stopped timer.
    ASSERT_TRUE(host.settings->PutInt("Saving", "AutoSaveTimer", -3, 0));
    frame->Core().ResetAutoSaveTimer();
    EXPECT_FALSE(frame->Timer(kTimer)->isActive());
}

TEST(ZVModuleList, LinesNameLoadedLibrariesWithVersionAndPathOrNotFound) {
    const std::vector<ZVModuleList::Loaded> loaded = {
        {"/usr/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1.2.13"},
        {"/opt/occ/libTKernel.so.7.6", "/opt/occ/libTKernel.so.7.6.3"},
    };
    // The name is padded to 35 characters, here 9 + 26, before the next column; the "not found"
    // line below keeps the same column.
    EXPECT_EQ(ZVModuleList::LineFor("libz.so.1", loaded, "1.2.13"),
              std::string("libz.so.1") + std::string(26, ' ') +
                  " 1.2.13           /usr/lib/x86_64-linux-gnu/libz.so.1.2.13");
    // No version is passed, so it comes from the resolved file name. The spaces in the searched
    // text keep it from matching the path, where 7.6.3 follows a dot.
    EXPECT_NE(ZVModuleList::LineFor("libTKernel.so.7.6", loaded).find(" 7.6.3 "), std::string::npos);
    EXPECT_EQ(ZVModuleList::LineFor("Orlune.so", loaded), "Orlune.so" + std::string(26, ' ') + " not found");
    // Only what follows ".so." counts as version, not the 1 in "libgsf-1"; without such a suffix
    // the result is empty.
    EXPECT_EQ(ZVModuleList::VersionInFileName("/a/libgsf-1.so.114.0.47"), "114.0.47");
    EXPECT_EQ(ZVModuleList::VersionInFileName("/a/Tarvik.so"), "");
}

TEST_F(ZVWindowListTest, ModuleListShowsTheRunningLibrariesAndCopiesPlainText) {
    CMoreAboutDlg list("About ZOLVEN", "ZOLVEN V0.1.00 (0000)");
    QStringList lines;
    for (int i = 0; i < list.List()->count(); ++i) lines << list.List()->item(i)->text();
    ASSERT_GE(lines.size(), 5);
    EXPECT_TRUE(lines[1].startsWith("ZVRes.catalog")) << lines[1].toStdString();
    // The version is that of the running Qt, escaped so its dots match literally.
    EXPECT_TRUE(lines
                    .filter(QRegularExpression("^libQt6Core\\.so\\.6 +" +
                                               QRegularExpression::escape(qVersion()) + " +/.*libQt6Core"))
                    .size() == 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression("^Tarvik\\.so +not found$")).size(), 1)
        << "not loaded in this test";

    list.OnCopy();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("ZOLVEN V0.1.00 (0000)\n"));
    EXPECT_FALSE(copied.contains('\r'));
    // One newline for the title and one for each list line: 5 lines would give 6.
    EXPECT_EQ(copied.count('\n'), lines.size() + 1);
}

}  // namespace
