/*
 * Exercises the toolbar manager of a real frame: which buttons sit on which toolbar, what a press
 * sends, how toolbars are painted, locked, customized, saved and restored, and how button pictures
 * are chosen. Most tests change a toolbar through the manager and read it back as a list of
 * command ids, in which 0 is a separator. Presses travel from the button's action to the frame's
 * core, where a recording controller sees them after a turn. Painting is checked by comparing
 * images with those of a plain Qt toolbar. Toolbars of the catalog, of modules and of the user
 * share one list but differ in when they are removed.
 */
#include "dialog/controls/ZVAttrPickers.h"
#include "dialog/controls/ZVToolbarButtonClass.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/bars/ZVButtonImage.h"
#include "ui/bars/ZVCustomizeSheet.h"
#include "ui/bars/ZVToolBarManager.h"
#include "ui/ZVBandedPaint.h"

#include <QDataStream>
#include <QImage>
#include <QDockWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <utility>

namespace {

using Ids = std::vector<unsigned>;

// The members initialize in order and each needs the one before: the frame, its manager, then the
// first catalog toolbar. The two references hold only while the frame lives and that toolbar is
// not replaced.
class ZVToolBarManagerTest : public ZVFrameFixture {
protected:
    std::unique_ptr<ZVMainFrame> frame = MakeFrame();
    ZVToolBarManager& bars = frame->ToolBars();
    QToolBar& standard = *bars.Toolbars().at(0);
};

TEST_F(ZVToolBarManagerTest, BuildsTheToolbarsOfTheCatalog) {
    ASSERT_EQ(bars.Toolbars().size(), 5u);
    EXPECT_EQ(standard.windowTitle(), "Standard");
    EXPECT_EQ(ZVToolBarManager::BarId(standard), ZVToolBarManager::kFirstBarId);
    EXPECT_EQ(bars.Buttons(standard), (Ids{57600, 57601, 57603}));
    // Separators keep their place in the list, so an index into Buttons matches an index into the
    // toolbar's actions.
    EXPECT_EQ(bars.Buttons(*bars.Toolbars().at(2)), (Ids{43537, 43538, 43539, 0, 43548, 43549, 43550}));
    EXPECT_EQ(bars.Toolbars().at(3)->windowTitle(), "Attributes");
    EXPECT_EQ(bars.Buttons(*bars.Toolbars().at(3)),
              (Ids{43552, 43576, 43600, 43638, 43559, 43639, 43555, 43575}));
    EXPECT_EQ(bars.Toolbars().at(4)->windowTitle(), "Create");
    EXPECT_EQ(bars.Buttons(*bars.Toolbars().at(4)).front(), 40994u);
    EXPECT_EQ(standard.actions().at(0)->toolTip(), "New");
}

// The face of a toolbar of the manager's with eight buttons, docked at `area` of a window `width`
// wide, and the face of a plain toolbar with the same buttons in its place.
std::pair<QImage, QImage> Faces(Qt::ToolBarArea area, int width, const QRect& part) {
    std::pair<QImage, QImage> faces;
    // Each pass builds its own window of the same size, so the two toolbars get the same layout
    // and do not influence one another.
    for (const bool managed : {true, false}) {
        QMainWindow window;
        window.setCentralWidget(new QWidget);
        // Declared after the window it works on, so it is destroyed first.
        ZVToolBarManager manager(window);
        QToolBar* bar = manager.DefineToolbar(
            QStringLiteral("Standard"),
            {57600, 57601, 57602, ZVToolBarManager::kSeparator, 57603, 57604, 57605, 57607}, area);
        // The plain toolbar takes over the icon size, the movable flag and the very same actions,
        // leaving the painting as the difference. They are read before bar is pointed at the new
        // toolbar. removeToolBar hides the managed one without deleting it, so the shared actions
        // stay alive for the grab.
        if (!managed) {
            auto* plain = new QToolBar(QStringLiteral("Standard"), &window);
            plain->setIconSize(bar->iconSize());
            plain->setMovable(bar->isMovable());
            plain->addActions(bar->actions());
            window.removeToolBar(bar);
            window.addToolBar(area, plain);
            bar = plain;
        }
        window.resize(width, 300);
        window.show();
        // Lets the show and layout events run, so that the grab sees the final geometry.
        QApplication::processEvents();
        (managed ? faces.first : faces.second) = bar->grab(part.isValid() ? part : bar->rect()).toImage();
    }
    return faces;
}

// The toolbars paint their faces in tiles: what they show must be what a plain toolbar shows,
// whole and in part, across or along the window, and with its extension showing.
TEST_F(ZVToolBarManagerTest, ToolbarsLookAsPlainToolbarsDo) {
    // An empty QRect is not valid, which Faces takes as the whole bar. At a width of 90 the eight
    // buttons do not fit, and that brings up the extension button.
    const struct {
        const char* what;
        Qt::ToolBarArea area;
        int width;
        QRect part;  // empty: the whole bar
    } cases[] = {
        {"top, whole", Qt::TopToolBarArea, 600, {}},
        {"top, a part across tiles", Qt::TopToolBarArea, 600, QRect(37, 0, 101, 20)},
        {"top, a part within one tile", Qt::TopToolBarArea, 600, QRect(70, 3, 9, 12)},
        {"left, whole", Qt::LeftToolBarArea, 600, {}},
        {"top, with its extension", Qt::TopToolBarArea, 90, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Faces puts the managed toolbar first and the plain one second.
        const auto [tiled, plain] = Faces(c.area, c.width, c.part);
        ASSERT_FALSE(plain.isNull());
        // Guards the test itself: a bar longer than two tiles has at least one tile border to get
        // wrong. The longer side is taken because the bar at the left runs downwards. The 90-wide
        // case is too short for this and is left out.
        if (c.width > 100 && !c.part.isValid()) {
            EXPECT_GT(std::max(plain.width(), plain.height()), 2 * kPaintTileColumns) << "a bar of many tiles";
        }
        EXPECT_EQ(tiled.size(), plain.size());
        EXPECT_TRUE(tiled == plain);
    }
}

TEST_F(ZVToolBarManagerTest, CommandPutOnAndTakenOff) {
    // The last argument is the position: 1 puts the button between 57600 and 57601. Without it the
    // button goes to the end.
    bars.AddButton(standard, 43569, 1);
    EXPECT_EQ(bars.Buttons(standard), (Ids{57600, 43569, 57601, 57603}));
    EXPECT_EQ(standard.actions().at(1)->toolTip(), "Lock Bars");
    EXPECT_EQ(bars.RemoveCommandButtons(43569), 1);
    EXPECT_EQ(bars.Buttons(standard), (Ids{57600, 57601, 57603}));
    // Nothing is left to remove, which is a count of 0 and not an error.
    EXPECT_EQ(bars.RemoveCommandButtons(43569), 0);
}

TEST_F(ZVToolBarManagerTest, CommandSittingTwiceIsRemovedTwiceOnEveryToolbar) {
    QToolBar& view = *bars.Toolbars().at(1);
    bars.AddButton(standard, 43113);
    bars.AddButton(standard, 43113, 0);
    bars.AddButton(view, 43113);
    EXPECT_EQ(bars.Buttons(standard), (Ids{43113, 57600, 57601, 57603, 43113}));
    // The count covers every toolbar: two buttons on the standard bar and one on the view bar make
    // 3.
    EXPECT_EQ(bars.RemoveCommandButtons(43113), 3);
    EXPECT_EQ(bars.Buttons(standard), (Ids{57600, 57601, 57603}));
    EXPECT_EQ(bars.Buttons(view), (Ids{43730, 43728, 43729}));
}

TEST_F(ZVToolBarManagerTest, PressedButtonQueuesItsCommandUnlessCustomizing) {
    ZVRecordingController seen(frame->Core());
    standard.actions().at(1)->trigger();
    bars.SetCustomizeMode(true);
    standard.actions().at(2)->trigger();
    // Customize mode ends before the turn. Had the press on 57603 merely been held back, it would
    // be delivered now and show up in the record, so the single entry proves that it was dropped.
    bars.SetCustomizeMode(false);
    Turn();
    EXPECT_EQ(seen.seen, (std::vector<std::pair<unsigned, int>>{{57601, 0}}));
}

TEST_F(ZVToolBarManagerTest, TwoPartButtonCarriesItsSecondCommand) {
    ZVRecordingController seen(frame->Core());
    bars.AddButton(standard, 43603);
    // The button was appended, so its action is the last one. widgetForAction gives the widget the
    // toolbar made for it, and the cast yields null if that is no tool button.
    auto* tool = qobject_cast<QToolButton*>(standard.widgetForAction(standard.actions().back()));
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->menu(), nullptr);
    // The main part triggers the default action, 43603; the first entry of the attached menu
    // triggers the second command, 43556.
    tool->defaultAction()->trigger();
    tool->menu()->actions().at(0)->trigger();
    Turn();
    EXPECT_EQ(seen.seen, (std::vector<std::pair<unsigned, int>>{{43603, 0}, {43556, 0}}));
    // The pair sits on one button, so removing the main command counts 1 and not 2.
    EXPECT_EQ(bars.RemoveCommandButtons(43603), 1);
}

TEST_F(ZVToolBarManagerTest, RenamedToolbarKeepsItsNameInTheSheetAndTheSavedState) {
    ZVCustomizeSheet sheet(*frame);
    sheet.ToolbarList()->setCurrentRow(1);
    EXPECT_EQ(sheet.NameField()->text(), "View");
    // setText clears the modified flag and does not send editingFinished, so the next two lines
    // supply what typing and leaving the field would have done.
    sheet.NameField()->setText("Panes");
    sheet.NameField()->setModified(true);
    emit sheet.NameField()->editingFinished();
    EXPECT_EQ(bars.Toolbars().at(1)->windowTitle(), "Panes");
    // The list numbers its rows from 1, so row 1 reads "2: Panes". The selection must survive the
    // relabelling, as the next check shows.
    EXPECT_EQ(sheet.ToolbarList()->item(1)->text(), "2: Panes");
    EXPECT_EQ(sheet.ToolbarList()->currentRow(), 1);

    const QByteArray saved = bars.SaveState();
    // Renamed again after saving; otherwise the restored title could not be told from the current
    // one.
    bars.RenameToolbar(*bars.Toolbars().at(1), "Other");
    ASSERT_TRUE(bars.RestoreState(saved));
    EXPECT_EQ(bars.Toolbars().at(1)->windowTitle(), "Panes");
}

TEST_F(ZVToolBarManagerTest, LargeButtonsGrowEveryToolbarAndTheBitmap) {
    EXPECT_EQ(bars.GetButtonBitmap(57600).width(), 16);
    bars.SetLargeButtons(true);
    for (QToolBar* bar : bars.Toolbars()) EXPECT_EQ(bar->iconSize(), QSize(32, 32));
    EXPECT_EQ(bars.GetButtonBitmap(57600).width(), 32);
    bars.SetLargeButtons(false);
    EXPECT_EQ(standard.iconSize(), QSize(16, 16));
    // The null picture is the answer for an unknown id, so callers of GetButtonBitmap have to
    // expect it.
    EXPECT_TRUE(bars.GetButtonBitmap(65000).isNull()) << "an id without text or picture has none";
}

TEST_F(ZVToolBarManagerTest, LockedBarsStayInPlaceUntilTheLockCommandFreesThem) {
    // Folds toolbars and dock windows into one value. Five movable toolbars and one fixed dock
    // give any = true and all = false, so -1, which fails both the locked and the free check
    // below.
    const auto movable = [&] {
        bool any = false, all = true;
        for (QToolBar* bar : bars.Toolbars()) {
            any |= bar->isMovable();
            all &= bar->isMovable();
        }
        for (QDockWidget* dock : frame->findChildren<QDockWidget*>()) {
            const bool moves = dock->features().testFlag(QDockWidget::DockWidgetMovable);
            any |= moves;
            all &= moves;
        }
        return any ? (all ? 1 : -1) : 0;  // 1 all, 0 none, -1 mixed
    };
    EXPECT_EQ(movable(), 1);
    Run(*frame, ZVMainFrame::LockBars);
    EXPECT_EQ(movable(), 0);
    // The command also stores the lock in the settings, and the second frame below starts from
    // that.
    EXPECT_TRUE(host.settings->GetBool("Misc", "LockControlBars", false));

    // Locked at start-up by the setting; 43569 frees them at once.
    auto second = MakeFrame();
    for (QToolBar* bar : second->ToolBars().Toolbars()) EXPECT_FALSE(bar->isMovable());
    EXPECT_FALSE(second->ConvBarDock()->features().testFlag(QDockWidget::DockWidgetMovable));
    Run(*second, ZVMainFrame::LockBars);
    for (QToolBar* bar : second->ToolBars().Toolbars()) EXPECT_TRUE(bar->isMovable());
    EXPECT_TRUE(second->ConvBarDock()->features().testFlag(QDockWidget::DockWidgetMovable));
}

TEST_F(ZVToolBarManagerTest, CustomizeModeDisablesConversationAndSettingsBarsOnly) {
    {
        // The sheet's lifetime is the mode's: creating it switches customize mode on and
        // destroying it switches it off, hence the inner block.
        ZVCustomizeSheet sheet(*frame);
        EXPECT_TRUE(bars.InCustomizeMode());
        EXPECT_FALSE(frame->ConvBarDock()->isEnabled());
        EXPECT_FALSE(frame->SettingsBar()->isEnabled());
        EXPECT_TRUE(frame->DockingWindow()->isEnabled());
        // The toolbars stay enabled although their presses are dropped in this mode, so disabling
        // them is not how the presses are stopped.
        for (QToolBar* bar : bars.Toolbars()) EXPECT_TRUE(bar->isEnabled());
        ASSERT_NE(frame->HistoryBar(), nullptr);
        EXPECT_TRUE(frame->HistoryBar()->isEnabled());
    }
    EXPECT_FALSE(bars.InCustomizeMode());
    EXPECT_TRUE(frame->ConvBarDock()->isEnabled());
    EXPECT_TRUE(frame->SettingsBar()->isEnabled());
}

TEST_F(ZVToolBarManagerTest, CommandPageOffersTheToolbarTogglesAndConversationBarLast) {
    frame->ButtonGroups().AddButtonGroup("&Draw", {41000, 41001});
    const auto groups = ZVCustomizeSheet::CommandGroups(*frame);
    // Asserted before the subtraction below: size() is unsigned, and with fewer than two groups
    // size() - 2 would wrap to a huge index.
    ASSERT_GE(groups.size(), 3u);
    const std::size_t toolbars = groups.size() - 2, convBar = groups.size() - 1;
    // The ampersand that marks the mnemonic in "&Draw" is taken out of the title.
    EXPECT_EQ(groups[0].title, "Draw");
    EXPECT_EQ(groups[toolbars].title, "Toolbars");
    EXPECT_EQ(groups[toolbars].ids.size(), 32u);
    EXPECT_EQ(groups[convBar].title, "Conversation Bar");
    EXPECT_EQ(groups[convBar].ids.size(), 15u);

    ZVCustomizeSheet sheet(*frame);
    sheet.GroupList()->setCurrentRow(int(convBar));
    // The group has 15 ids, one of them a separator, which leaves 14 rows.
    EXPECT_EQ(sheet.CommandList()->count(), 14) << "the separator is no command";
    EXPECT_EQ(sheet.CommandList()->item(11)->text(), "Accept");
}

// Between the modules' groups and the toolbars, a group for each menu of the menu bar; every
// command is listed by its text, the toolbar toggles by their toolbars' titles.
TEST_F(ZVToolBarManagerTest, CommandPageListsTheMenusCommandsByTheirTexts) {
    const auto groups = ZVCustomizeSheet::CommandGroups(*frame);
    const auto edit =
        std::find_if(groups.begin(), groups.end(), [](const auto& g) { return g.title == "Edit"; });
    ASSERT_NE(edit, groups.end());
    for (unsigned id : {43574u, 43557u, 43558u, 43799u})
        EXPECT_NE(std::find(edit->ids.begin(), edit->ids.end(), id), edit->ids.end()) << id;

    ZVCustomizeSheet sheet(*frame);
    // Selecting a group refills the command list, so each row has to be made current before its
    // commands are read.
    for (int row = 0; row < sheet.GroupList()->count(); ++row) {
        sheet.GroupList()->setCurrentRow(row);
        SCOPED_TRACE(sheet.GroupList()->item(row)->text().toStdString());
        for (int i = 0; i < sheet.CommandList()->count(); ++i) {
            const QString text = sheet.CommandList()->item(i)->text();
            bool number = false;
            (void)text.toUInt(&number);
            // toUInt succeeds only if the whole text is a number, so a command listed by its bare
            // id is caught along with an empty text.
            EXPECT_FALSE(number || text.isEmpty()) << "command " << text.toStdString() << " has no text";
        }
    }
    // The sheet lists the groups in the order of CommandGroups, so the distance from the start is
    // the row.
    sheet.GroupList()->setCurrentRow(int(std::distance(groups.begin(), edit)));
    EXPECT_EQ(sheet.CommandList()->item(0)->text(), "Undo");
    EXPECT_FALSE(sheet.CommandList()->findItems("Change Attributes", Qt::MatchExactly).isEmpty());
    sheet.GroupList()->setCurrentRow(int(groups.size() - 2));
    EXPECT_EQ(sheet.CommandList()->item(0)->text(), bars.Toolbars().front()->windowTitle());
}

TEST_F(ZVToolBarManagerTest, ExtensionToolbarFloatsHiddenAtHundredHundred) {
    QToolBar* bar = bars.CreateExtensionToolbar("Gears", {57600, 0, 57601});
    ASSERT_NE(bar, nullptr);
    // The five catalog toolbars take the offsets 0 to 4, so the first one added gets 5.
    EXPECT_EQ(ZVToolBarManager::BarId(*bar), ZVToolBarManager::kFirstBarId + 5);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(bar->isWindow());
    EXPECT_EQ(bar->pos(), QPoint(100, 100));
    EXPECT_EQ(bars.Buttons(*bar), (Ids{57600, 0, 57601}));
}

// Taking a command's buttons away leaves a module's toolbar only while it still has a button:
// emptied (separators left alone count as empty) it goes and its bar id is free again. The
// program's own toolbars and those the user defined stay, empty or not.
TEST_F(ZVToolBarManagerTest, AnExtensionToolbarGoesWithItsLastButton) {
    // Three cases for one command: a module's toolbar that keeps another button, one left with
    // separators alone, and one the user defined. Each holds 43569 once, hence the 3 removed
    // below.
    QToolBar* both = bars.CreateExtensionToolbar("Both", {57600, 0, 43569});
    QToolBar* one = bars.CreateExtensionToolbar("One", {0, 43569, 0});
    QToolBar* own = bars.DefineToolbar("Mine", {43569}, Qt::TopToolBarArea);
    ASSERT_TRUE(both && one && own);
    // Read now because the toolbar goes with its last button. After that, one is compared as a
    // pointer value and not dereferenced.
    const unsigned oneId = ZVToolBarManager::BarId(*one);
    EXPECT_EQ(bars.RemoveCommandButtons(43569), 3);
    const std::vector<QToolBar*> left = bars.Toolbars();
    EXPECT_EQ(std::count(left.begin(), left.end(), both), 1);
    // The separator that stood before the removed button stays, so it is now the last entry.
    EXPECT_EQ(bars.Buttons(*both), (Ids{57600, 0}));
    EXPECT_EQ(std::count(left.begin(), left.end(), one), 0);
    EXPECT_EQ(bars.Toolbar(oneId), nullptr);
    EXPECT_EQ(std::count(left.begin(), left.end(), own), 1);
    EXPECT_TRUE(bars.Buttons(*own).empty());
    // The freed bar id serves the next toolbar.
    QToolBar* next = bars.CreateExtensionToolbar("Next", {57601});
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(ZVToolBarManager::BarId(*next), oneId);
    // Both held 57600 and a separator; without 57600 only the separator is left, so this time it
    // goes as well.
    EXPECT_EQ(bars.RemoveCommandButtons(57600), 2);  // the standard bar's and Both's
    const std::vector<QToolBar*> last = bars.Toolbars();
    EXPECT_EQ(std::count(last.begin(), last.end(), both), 0);
}

TEST_F(ZVToolBarManagerTest, DamagedStateIsRefusedWholeAndChangesNothing) {
    // The saved state contains 43113, which is then taken off again. The good state thus differs
    // from what is on screen, so a damaged copy applied even in part would show.
    bars.AddButton(standard, 43113);
    const QByteArray good = bars.SaveState();
    bars.RemoveCommandButtons(43113);
    const Ids before = bars.Buttons(standard);
    const struct {
        const char* what;
        QByteArray state;
    } cases[] = {
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() - 3)},
        {"trailing junk", good + QByteArray("xx")},
        {"not ours", QByteArray("hand-made toolbar state")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(bars.RestoreState(c.state));
        EXPECT_EQ(bars.Buttons(standard), before);
        EXPECT_EQ(bars.Toolbars().size(), 5u);
    }
    // The undamaged state is still accepted after the refusals, which shows that the cases above
    // failed through their damage alone.
    EXPECT_TRUE(bars.RestoreState(good));
    EXPECT_EQ(bars.Buttons(standard), (Ids{57600, 57601, 57603, 43113}));
}

TEST_F(ZVToolBarManagerTest, StateDropsToolbarsOutsideTheCustomizableIds) {
    QByteArray state;
    QDataStream out(&state, QIODevice::WriteOnly);
    // Fixes the stream encoding, so the bytes do not change with the Qt release the test is built
    // against.
    out.setVersion(QDataStream::Qt_6_0);
    // Written by hand in the layout RestoreState reads: two header numbers and the count of
    // toolbars, then for each toolbar its bar id, title, number of buttons and their command ids.
    out << quint32(0x5A56544D) << quint32(1) << quint32(2);
    out << quint32(59424) << QString("Stray") << quint32(1) << quint32(57600);
    out << quint32(59401) << QString("Kept") << quint32(1) << quint32(57601);
    // An id out of range drops that one toolbar and does not refuse the state, unlike damage to
    // the stream.
    ASSERT_TRUE(bars.RestoreState(state));
    // The catalog's five are not in this state and stay; with "Kept" added that makes 6.
    ASSERT_EQ(bars.Toolbars().size(), 6u);
    EXPECT_EQ(bars.Toolbars().back()->windowTitle(), "Kept");
    EXPECT_EQ(bars.Toolbar(59424), nullptr);
}

// A command whose button is a control gets the control its factory makes; taking the command off
// takes the control with it. The toolbars' attribute pickers come this way.
TEST_F(ZVToolBarManagerTest, ACommandWithAControlFactoryGetsItsControl) {
    // Registered before the buttons are added, since a button gets its control when it is put on.
    RegisterAttributePickers();
    bars.AddButton(standard, 43600, 1);
    bars.AddButton(standard, 43576);
    EXPECT_EQ(bars.Buttons(standard), (Ids{57600, 43600, 57601, 57603, 43576}));
    // The cast gives null for an ordinary button, so it is the check that the factory was used.
    auto* style = qobject_cast<ZVLTypeTBCombo*>(standard.widgetForAction(standard.actions().at(1)));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->count(), 4);
    EXPECT_NE(qobject_cast<ZVPenCombo*>(standard.widgetForAction(standard.actions().at(4))), nullptr);
    EXPECT_EQ(bars.RemoveCommandButtons(43600), 2) << "here and on the attribute toolbar";
    EXPECT_EQ(bars.Buttons(standard), (Ids{57600, 57601, 57603, 43576}));
    // A factory that makes nothing leaves a plain button.
    ZVToolbarButtonClass::Register(43113, [](unsigned, QWidget*) -> QWidget* { return nullptr; });
    bars.AddButton(standard, 43113);
    EXPECT_EQ(standard.widgetForAction(standard.actions().back())->metaObject()->className(),
              std::string("QToolButton"));
    // The registry is static and outlives the test, so an empty factory replaces the one that
    // returns null.
    ZVToolbarButtonClass::Register(43113, {});
}

}  // namespace

namespace {

// The file, edit and bar commands of the program's own toolbars have pictures of their own (the
// desktop theme's, else symbols of ours), not lettered tiles; other commands keep their tiles.
using ZVButtonImageTest = ZVFrameFixture;  // pictures need the application

TEST_F(ZVButtonImageTest, TheBuiltInToolbarsCommandsHaveSymbolsNotTiles) {
    for (unsigned id :
         {57600u, 57601u, 57603u, 57607u, 57643u, 57644u, 43548u, 43549u, 43550u, 43728u, 43729u, 43730u}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(ZVButtonImage::HasSymbol(id));
        for (int size : {ZVButtonImage::kSmall, ZVButtonImage::kLarge}) {
            // The text "Xy" is the same in both calls, so a difference from the tile can come only
            // from the symbol.
            const QImage drawn = ZVButtonImage::Draw(id, "Xy", size).toImage();
            EXPECT_EQ(drawn.size(), QSize(size, size));
            EXPECT_NE(drawn, ZVButtonImage::Tile(id, "Xy", size).toImage());
        }
    }
    EXPECT_FALSE(ZVButtonImage::HasSymbol(43537));
    // Without a symbol Draw falls back to the lettered tile, and the two must match pixel for
    // pixel.
    EXPECT_EQ(ZVButtonImage::Draw(43537, "Menu 1", 16).toImage(),
              ZVButtonImage::Tile(43537, "Menu 1", 16).toImage());
}

}  // namespace
