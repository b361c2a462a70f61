// Palettes of extension modules in the main window, built from records made here and a stand-in
// module: their buttons and groups, their commands and texts, what removing one takes away, and the
// records that are refused.
#include "app/frame/ZVMainFrameCore.h"
#include "extension/ZVExtensionHost.h"
#include "tests/ui/ZVPaletteFixture.h"
#include "ui/bars/ZVAppPalette.h"
#include "ui/ZVFrameExtensions.h"
#include "ui/bars/ZVToolBarManager.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

int VisibleImageButtons(const ZVAppPalette& palette) {
    int shown = 0;
    for (int j = 0; j < ZVAppPalette::kMaxItems; ++j) shown += palette.ImageButton(j)->isVisibleTo(&palette);
    return shown;
}

using ZVAppPaletteTest = ZVPaletteFixture;

TEST_F(ZVAppPaletteTest, ShowsItsGroupsOnPushButtonsAndTheChosenGroupsItemsOnImageButtons) {
    auto frame = MakeFrame();
    const std::size_t groupsBefore = frame->ButtonGroups().Groups().size();
    QPointer<ZVAppPalette> palette = ZVAppPalette::Create(*frame, module, descriptor, sketch);
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->ControlId(), 32768u);
    EXPECT_EQ(palette->windowTitle(), "Sketch");
    EXPECT_EQ(frame->dockWidgetArea(palette), Qt::LeftDockWidgetArea);

    // Two groups: push buttons 1 and 2 carry their titles, 3 to 6 are hidden and disabled.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(palette->PushButton(i)->isVisibleTo(palette), i < 2);
        EXPECT_EQ(palette->PushButton(i)->isEnabled(), i < 2);
    }
    EXPECT_EQ(palette->PushButton(0)->text(), "Draw");
    EXPECT_EQ(palette->PushButton(1)->text(), "Edit");

    // The first group is shown at first; the second shows exactly its three items.
    EXPECT_EQ(palette->CurrentGroup(), 0);
    EXPECT_EQ(VisibleImageButtons(*palette), 4);
    EXPECT_FALSE(palette->ImageButton(0)->icon().isNull());
    EXPECT_FALSE(palette->ImageButton(1)->icon().isNull()) << "a command without a picture gets a drawn one";
    palette->PushButton(1)->click();
    EXPECT_EQ(palette->CurrentGroup(), 1);
    EXPECT_TRUE(palette->PushButton(1)->isChecked());
    EXPECT_EQ(VisibleImageButtons(*palette), 3);
    EXPECT_EQ(palette->ImageButton(0)->CommandId(), module.IdOf(trim));
    EXPECT_EQ(palette->ImageButton(2)->CommandId(), module.IdOf(erase));

    // Ids: the module's for commands (also those of the sub-menu, not its separator or break), the
    // palette's own range for the sub-menu item.
    EXPECT_EQ(module.ids.size(), 7u);
    EXPECT_EQ(palette->ItemCommand(0, 0), module.IdOf(line));
    EXPECT_EQ(palette->ItemCommand(0, 2), 33024u + 2);
    EXPECT_EQ(palette->ItemCommand(0, 3), 0u);
    EXPECT_EQ(module.texts.at(module.IdOf(line)), "Sketch Line") << "the palette title and the item's key";

    // Button groups: the palette's, one per group, one per sub-menu.
    const auto& all = frame->ButtonGroups().Groups();
    ASSERT_EQ(all.size(), groupsBefore + 4);
    EXPECT_EQ(all[groupsBefore].name, "Sketch");
    EXPECT_EQ(all[groupsBefore + 1].name, "SketchDraw");
    EXPECT_EQ(all[groupsBefore + 1].ids,
              (std::vector<unsigned>{module.IdOf(line), module.IdOf(circle), 33024u + 2}));
    EXPECT_EQ(all[groupsBefore + 2].name, "  Arcs");
    EXPECT_EQ(all[groupsBefore + 2].ids, (std::vector<unsigned>{module.IdOf(arcs[0]), module.IdOf(arcs[2])}));
    EXPECT_EQ(all[groupsBefore + 3].name, "SketchEdit");

    // The pop-up menu entry under the palette's title, with the group's commands and the sub-menu.
    QMenu* popup = palette->PopupMenu();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(frame->Extensions().PalettesMenu()->actions().contains(popup->menuAction()));
    EXPECT_EQ(popup->title(), "Sketch");
    QStringList texts;
    for (QAction* a : popup->actions()) texts << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(texts, (QStringList{"Line", "-", "Circle", "Arcs", "Trim", "Extend", "Delete"}));

    // The picture beside the module's texts is the line's button.
    const QImage image = frame->ToolBars().GetButtonBitmap(module.IdOf(line)).toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(10, 10), QColor(0xE0, 0, 0));
    delete palette;
}

TEST_F(ZVAppPaletteTest, PaletteCommandIdsFollowThePalettesIndex) {
    auto frame = MakeFrame();
    std::vector<ZVAppPalette*> made;
    for (int i = 0; i < 7; ++i) made.push_back(ZVAppPalette::Create(*frame, module, descriptor, sketch));
    ASSERT_NE(made[6], nullptr);
    EXPECT_EQ(made[6]->ControlId(), 32774u);
    EXPECT_EQ(made[6]->PushButtonCommand(1), 32837u);
    EXPECT_EQ(made[6]->ItemCommand(0, 2), 33024u + 96 * 6 + 2);

    // The frame's commands reach the seventh palette: its push button 2, its show/hide toggle.
    frame->Core().OnCommand(32837, 0);
    EXPECT_EQ(made[6]->CurrentGroup(), 1);
    EXPECT_EQ(frame->Core().UpdateCommand(32837).check, 1);
    EXPECT_EQ(frame->Core().UpdateCommand(32836).check, 0);
    frame->Core().OnCommand(32774, 0);
    EXPECT_TRUE(made[6]->isHidden());
    EXPECT_EQ(frame->Core().UpdateCommand(32774).check, 0);
    frame->Core().OnCommand(32774, 0);
    EXPECT_FALSE(made[6]->isHidden());
    EXPECT_EQ(frame->Core().UpdateCommand(32774).check, 1);
    // An index without a palette: nothing happens, nothing answers.
    EXPECT_TRUE(frame->Core().OnCommand(32775, 0));
    EXPECT_FALSE(frame->Core().UpdateCommand(32775).enabled);

    // Freed slots are taken again first; all 32 in use refuse a 33rd.
    delete made[2];
    ZVAppPalette* again = ZVAppPalette::Create(*frame, module, descriptor, sketch);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ControlId(), 32770u);
    for (int i = 7; i < 32; ++i)
        ASSERT_NE(ZVAppPalette::Create(*frame, module, descriptor, sketch), nullptr) << i;
    const std::size_t ids = module.ids.size();
    EXPECT_EQ(ZVAppPalette::Create(*frame, module, descriptor, sketch), nullptr);
    EXPECT_EQ(module.ids.size(), ids);
    // The frame lets the rest go when it goes.
}

TEST_F(ZVAppPaletteTest, PressingAnImageButtonRunsItsCommandAtOnceOrPopsUpItsMenu) {
    auto frame = MakeFrame();
    ZVAppPalette* palette = ZVAppPalette::Create(*frame, module, descriptor, sketch);
    ASSERT_NE(palette, nullptr);
    ZVPaletteCommandTarget target(frame->Core(), {module.IdOf(line), module.IdOf(arcs[2])});
    palette->UpdateButtons();  // as at the frame's next idle moment

    // Synchronously: no turn of the event loop between the click and the command.
    palette->ImageButton(0)->click();
    EXPECT_EQ(target.ran, std::vector<unsigned>{module.IdOf(line)});

    // Buttons follow their commands' update handlers: a command nobody handles and an empty item
    // are disabled, a sub-menu always enabled.
    palette->UpdateButtons();
    EXPECT_TRUE(palette->ImageButton(0)->isEnabled());
    EXPECT_FALSE(palette->ImageButton(1)->isEnabled());
    EXPECT_TRUE(palette->ImageButton(2)->isEnabled());
    EXPECT_FALSE(palette->ImageButton(3)->isEnabled());

    // The sub-menu pops up; the entry chosen in it runs (its second command, after the separator).
    QMenu* arcsMenu = palette->ItemPopup(0, 2);
    ASSERT_NE(arcsMenu, nullptr);
    EXPECT_EQ(palette->ImageButton(2)->Popup(), arcsMenu);
    bool shown = false;
    const unsigned arcCentre = module.IdOf(arcs[2]);
    QTimer::singleShot(50, arcsMenu, [&shown, arcsMenu, arcCentre] {
        shown = arcsMenu->isVisible();
        for (QAction* a : arcsMenu->actions())
            if (a->data().toUInt() == arcCentre) arcsMenu->setActiveAction(a);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(arcsMenu, &enter);
        if (arcsMenu->isVisible()) arcsMenu->close();  // never left waiting
    });
    palette->ImageButton(2)->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(target.ran, (std::vector<unsigned>{module.IdOf(line), module.IdOf(arcs[2])}));
    EXPECT_FALSE(frame->Extensions().TrackingFuncMenu());
    EXPECT_EQ(frame->TrackFuncMenu(nullptr), 0);
}

TEST_F(ZVAppPaletteTest, TextsTooltipsAndHelpAnswerForPaletteIds) {
    auto frame = MakeFrame();
    ZVAppPalette* palette = ZVAppPalette::Create(*frame, module, descriptor, sketch);
    ASSERT_NE(palette, nullptr);
    const ZVMainFrameCore& core = frame->Core();
    struct Case {
        unsigned id;
        const char* text;  // null: none
        unsigned help;     // what the help system gets for the id
    };
    const Case cases[] = {
        {32768, "Sketch", 6500},
        {32800, "Sketch tools\nSketch", 6001},
        {32801, "Edit tools\nEdit", 6002},
        {32802, nullptr, 32802},  // a push button without a group
        {33024 + 2, "Arcs menu\nArcs", 6100},
        {33024 + 0, "Draw a line\nLine", 0},  // an item that runs a command has no help id of its own
        {33024 + 16 + 3, nullptr, 33024 + 16 + 3},
        {32769, nullptr, 32769},  // no palette there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string text;
        EXPECT_EQ(core.GetFunctionText(c.id, text), c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_EQ(core.WinHelpData(0x00050000u | c.id), 0x00050000u | c.help);
    }
    std::string tip;
    ASSERT_TRUE(core.GetToolTip(33024 + 2, tip));
    EXPECT_EQ(tip, "Arcs");
    EXPECT_EQ(core.GetMessageString(32801), "Edit tools");

    // The palette's own buttons: the prompt as tooltip, the description as status text, and help ids
    // above the command help base.
    EXPECT_EQ(palette->ImageButton(0)->toolTip(), "Line");
    EXPECT_EQ(palette->ImageButton(0)->statusTip(), "Draw a line");
    EXPECT_EQ(palette->ImageButton(2)->toolTip(), "Arcs");
    EXPECT_EQ(palette->PushButton(1)->toolTip(), "Edit");
    EXPECT_EQ(palette->HelpHitTest(palette->PushButton(1)), 0x10000u + 6002);
    EXPECT_EQ(palette->HelpHitTest(palette->ImageButton(0)), 0x10000u + module.IdOf(line));
    EXPECT_EQ(palette->HelpHitTest(palette->ImageButton(2)), 0x10000u + 6100);
    EXPECT_EQ(palette->HelpHitTest(palette), 0u);
    // Macro texts still come from the macro menus (an id without a macro has none).
    std::string macro;
    EXPECT_FALSE(core.GetFunctionText(36864, macro));
}

TEST_F(ZVAppPaletteTest, RemovingThePaletteTakesAwayEverythingItInstalled) {
    auto frame = MakeFrame();
    const auto groupsBefore = frame->ButtonGroups().Groups();
    sketch.bitmapId = 7;
    groups[1].bitmapId = 7;
    arcMenu.bitmapId = 7;
    ZVAppPalette* palette = ZVAppPalette::Create(*frame, module, descriptor, sketch);
    ASSERT_NE(palette, nullptr);
    const unsigned lineId = module.IdOf(line);
    const std::vector<unsigned> ids = {32768, 32801, 33024 + 2, lineId};
    // The user put its buttons on a toolbar.
    QToolBar* bar = frame->ToolBars().Toolbars().at(0);
    for (unsigned id : ids) frame->ToolBars().AddButton(*bar, id);
    for (unsigned id : ids) EXPECT_FALSE(frame->ToolBars().GetButtonBitmap(id).isNull()) << id;
    frame->Extensions().InsertPaletteMenuItem(0, 32768, "Sketch");
    EXPECT_TRUE(frame->Extensions().PalettesMenu()->menuAction()->isVisible());

    delete palette;
    EXPECT_EQ(frame->Extensions().Palette(0), nullptr);
    EXPECT_TRUE(module.ids.empty()) << "every command it registered is released";
    EXPECT_TRUE(module.texts.empty());
    ASSERT_EQ(frame->ButtonGroups().Groups().size(), groupsBefore.size());
    for (unsigned id : ids) {
        SCOPED_TRACE(id);
        const std::vector<unsigned> buttons = frame->ToolBars().Buttons(*bar);
        EXPECT_EQ(std::count(buttons.begin(), buttons.end(), id), 0);
    }
    // Its pictures went with it (the sub-menu's id has no text left to draw one from either).
    EXPECT_TRUE(frame->ToolBars().GetButtonBitmap(33024 + 2).isNull());
    std::string text;
    EXPECT_FALSE(frame->Core().GetFunctionText(32768, text));
    // Its pop-up menu entry is gone; the show/hide entry is the loader's to take away.
    frame->Extensions().RemovePaletteMenuItem(32768);
    EXPECT_FALSE(frame->Extensions().PalettesMenu()->menuAction()->isVisible());
    EXPECT_TRUE(frame->Extensions().PalettesMenu()->actions().size() <= 1);
}

TEST_F(ZVAppPaletteTest, BadRecordsAreRefusedWithNothingInstalled) {
    auto frame = MakeFrame();
    ZVX_PaletteGroup seven[7];
    for (ZVX_PaletteGroup& g : seven) g = groups[1];
    ZVX_PaletteItem seventeen[17];
    for (ZVX_PaletteItem& item : seventeen) item = editItems[0];
    ZVX_PaletteGroup tooMany = groups[1];
    tooMany.count = 17;
    tooMany.items = seventeen;
    ZVX_PaletteGroup listless = groups[1];
    listless.items = nullptr;

    struct Case {
        const char* what;
        ZVX_Palette palette;
        unsigned controlId;
        int refuseAfter;
    };
    const Case cases[] = {
        {"seven groups", {"P", 0, 0, 0, 1, 7, seven}, 0, -1},
        {"seventeen items", {"P", 0, 0, 0, 1, 1, &tooMany}, 0, -1},
        {"a count without its list", {"P", 0, 0, 0, 1, 1, &listless}, 0, -1},
        {"groups without their list", {"P", 0, 0, 0, 1, 2, nullptr}, 0, -1},
        {"a control id among the push buttons", sketch, 32800, -1},
        {"a control id below the palettes", sketch, 32767, -1},
        {"a taken slot", sketch, 32768, -1},
        {"no id left in the module", sketch, 0, 3},
    };
    ZVAppPalette* first = ZVAppPalette::Create(*frame, module, descriptor, sketch);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->ControlId(), 32768u);
    const auto idsBefore = module.ids;
    const std::size_t groupsBefore = frame->ButtonGroups().Groups().size();
    const qsizetype menuBefore = frame->Extensions().PalettesMenu()->actions().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        module.refuseAfter = c.refuseAfter < 0 ? -1 : int(idsBefore.size()) + c.refuseAfter;
        EXPECT_EQ(ZVAppPalette::Create(*frame, module, descriptor, c.palette, c.controlId), nullptr);
        EXPECT_EQ(module.ids, idsBefore);
        EXPECT_EQ(frame->ButtonGroups().Groups().size(), groupsBefore);
        EXPECT_EQ(frame->Extensions().PalettesMenu()->actions().size(), menuBefore);
        EXPECT_EQ(frame->Extensions().Palette(1), nullptr);
        EXPECT_EQ(frame->Extensions().Palette(0), first);
        EXPECT_EQ(frame->findChildren<ZVAppPalette*>().size(), 1);
    }
    // The frame refuses a palette whose slot is taken or outside 0-31.
    EXPECT_EQ(frame->AddPalette(first), -1);
    EXPECT_EQ(frame->RemovePalette(nullptr), -1);
}

// A module's toolbar of palette commands, made through the frame as the loader makes it: its
// buttons carry the commands' texts (the prompt as tooltip, the description as status tip); once
// the palette goes and takes its buttons away, the emptied toolbar goes too.
TEST_F(ZVAppPaletteTest, AModulesToolbarShowsItsCommandsTextsAndGoesWhenEmptied) {
    auto frame = MakeFrame();
    ZVAppPalette* palette = ZVAppPalette::Create(*frame, module, descriptor, sketch);
    ASSERT_NE(palette, nullptr);
    ZVToolBarManager& bars = frame->ToolBars();
    const std::size_t before = bars.Toolbars().size();
    frame->Extensions().CreateExtensionToolbar("Sketch bar", {32800, 0, 33024 + 2, 32801});
    ASSERT_EQ(bars.Toolbars().size(), before + 1);
    QPointer<QToolBar> bar = bars.Toolbars().back();
    ASSERT_EQ(bars.Buttons(*bar), (std::vector<unsigned>{32800, 0, 33024 + 2, 32801}));
    const QList<QAction*> buttons = bar->actions();
    EXPECT_EQ(buttons.at(0)->toolTip(), "Sketch");
    EXPECT_EQ(buttons.at(0)->statusTip(), "Sketch tools");
    EXPECT_EQ(buttons.at(2)->toolTip(), "Arcs");
    EXPECT_EQ(buttons.at(3)->toolTip(), "Edit");

    delete palette;
    EXPECT_EQ(bars.Toolbars().size(), before);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bar.isNull());
}

TEST_F(ZVAppPaletteTest, AltOrCustomizeModeDragsAnImageButtonsCommandOntoAToolbar) {
    auto frame = MakeFrame();
    ZVAppPalette* palette = ZVAppPalette::Create(*frame, module, descriptor, sketch);
    ASSERT_NE(palette, nullptr);
    ZVMenuButton* button = palette->ImageButton(0);
    EXPECT_FALSE(button->StartsDrag(Qt::NoModifier));
    EXPECT_TRUE(button->StartsDrag(Qt::AltModifier));
    frame->ToolBars().SetCustomizeMode(true);
    EXPECT_TRUE(button->StartsDrag(Qt::NoModifier));
    frame->ToolBars().SetCustomizeMode(false);
    EXPECT_FALSE(palette->ImageButton(5)->StartsDrag(Qt::AltModifier)) << "a button without an item";

    // What the drag carries lands on a toolbar as the command's button.
    QToolBar* bar = frame->ToolBars().Toolbars().at(0);
    std::unique_ptr<QMimeData> data(button->DragData());
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &drop);
    EXPECT_TRUE(drop.isAccepted());
    const std::vector<unsigned> buttons = frame->ToolBars().Buttons(*bar);
    EXPECT_EQ(std::count(buttons.begin(), buttons.end(), module.IdOf(line)), 1);
}

TEST_F(ZVAppPaletteTest, TheFrameIsTheExtensionHostWhileItLives) {
    std::unique_ptr<ZVExtensionPalette> handle;
    {
        auto frame = MakeFrame();
        ZVExtensionHost* host = ZVExtensionHost::Get();
        ASSERT_EQ(host, &frame->Extensions());

        // Palettes through the host; letting the handle go takes the palette away.
        handle = host->CreatePalette(module, descriptor, sketch);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->ControlId(), 32768u);
        EXPECT_NE(frame->Extensions().Palette(0), nullptr);
        handle.reset();
        EXPECT_EQ(frame->Extensions().Palette(0), nullptr);
        EXPECT_TRUE(module.ids.empty());

        // Show/hide entries stay in palette order whatever order they come in.
        host->InsertPaletteMenuItem(2, 32770, "Third");
        host->InsertPaletteMenuItem(0, 32768, "First");
        QStringList entries;
        for (QAction* a : frame->Extensions().PalettesMenu()->actions())
            if (!a->isSeparator()) entries << a->text();
        EXPECT_EQ(entries, (QStringList{"First", "Third"}));

        // The modules' pop-up menus join the Tools menu in their order and leave by position.
        QMenu* tools = frame->Extensions().ExtensionMenu();
        ASSERT_NE(tools, nullptr);
        const qsizetype before = tools->actions().size();
        ZVExtensionMenuItem command{ZVExtensionMenuItem::Kind::Command, 101, "Run", {}};
        ZVExtensionMenuItem sub{ZVExtensionMenuItem::Kind::SubMenu, 0, "More", {command}};
        host->InsertPopupMenu(0, "Second", {command});
        host->InsertPopupMenu(0, "First", {command, {ZVExtensionMenuItem::Kind::Separator, 0, {}, {}}, sub});
        QStringList titles;
        for (QAction* a : tools->actions())
            if (a->menu()) titles << a->text();
        EXPECT_EQ(titles.mid(titles.size() - 2), (QStringList{"First", "Second"}));
        QMenu* firstMenu = tools->actions().at(before + 1)->menu();
        ASSERT_NE(firstMenu, nullptr);
        EXPECT_EQ(firstMenu->actions().size(), 3);
        EXPECT_EQ(firstMenu->actions().at(0)->property("zvCommandId").toUInt(), 101u);
        host->RemovePopupMenu(0);
        host->RemovePopupMenu(0);
        EXPECT_EQ(tools->actions().size(), before) << "the separator goes with the last menu";

        // Button groups and extension toolbars go to the frame.
        const int group = host->AddButtonGroup("Tools", {101, 102});
        host->UpdateButtonGroup(group, {103});
        EXPECT_EQ(frame->ButtonGroups().Groups().at(std::size_t(group)).ids, std::vector<unsigned>{103});
        const std::size_t bars = frame->ToolBars().Toolbars().size();
        host->CreateExtensionToolbar("sketcher", {101, 0, 102});
        EXPECT_EQ(frame->ToolBars().Toolbars().size(), bars + 1);

        // A palette still open when the frame goes is taken away by the frame.
        handle = host->CreatePalette(module, descriptor, sketch);
        ASSERT_NE(handle, nullptr);
    }
    EXPECT_EQ(ZVExtensionHost::Get(), nullptr);
    EXPECT_TRUE(module.ids.empty());
    handle.reset();  // nothing left to take away
}

}  // namespace
