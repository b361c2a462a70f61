// The example module LineCount in the main window on a real display: loaded from the registered
// module folder as the load command loads it, it shows its toolbar, its menu and its classic page;
// its command, posted to the window as a toolbar button posts it, counts the active part's lines
// and says so in a message box, which the screenshot shows over the window.
#include "app/extensions/ZVExtensionRegistry.h"
#include "dialog/framework/ZVMessageBox.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/database/ZVDatabaseIterator.h"
#include "entities/document/ZVPartDoc.h"
#include "extension/ZVExtensionHost.h"
#include "extension/ZVX.h"
#include "extension/ZVXRegistry.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVRegisteredPath.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/ZVFrameExtensions.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVModelView.h"
#include "ui/ZVPartViewWidget.h"
#include "ui/bars/ZVConversationBar.h"
#include "ui/bars/ZVToolBarManager.h"
#include "ui/ZVQtMessageBoxes.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <cmath>
#include <filesystem>

namespace {

// The test host with the program's message boxes on the display: everything else goes to the
// fixture's host, so that the boxes are still kept in its `Shown()` list.
class QtBoxesHost final : public ZVHost {
public:
    explicit QtBoxesHost(ZVTestHost& inner) : inner_(inner) { previous_ = ZVHost::Install(this); }
    ~QtBoxesHost() override { (void)ZVHost::Install(previous_); }
    ZVSettingsStore* Settings() override { return inner_.Settings(); }
    ZVNamedFolders* Folders() override { return inner_.Folders(); }
    const ZVLanguageCatalog* LanguageTexts() override { return inner_.LanguageTexts(); }
    ZVMacroRecorder* Recorder() override { return inner_.Recorder(); }
    int ShowMessageBox(const ZVMessageBoxRequest& request) override {
        (void)inner_.boxes.Show(request);
        return boxes.Show(request);
    }
    void ShowProgress(std::string_view text, unsigned position, unsigned range) override {
        inner_.ShowProgress(text, position, range);
    }
    void EndProgress() override { inner_.EndProgress(); }
    void Beep(unsigned type) override { inner_.Beep(type); }
    void RedrawPart(ZVPartDoc& part) override { inner_.RedrawPart(part); }
    void RequestClose(ZVPartDoc& part) override { inner_.RequestClose(part); }
    void InContextEditChanged(const ZVPartDoc& part) override { inner_.InContextEditChanged(part); }
    void ReportGraphicsError(const ZVGErrorReport& report) override { inner_.ReportGraphicsError(report); }
    ZVDrawSettings& DrawSettings() override { return inner_.DrawSettings(); }

    ZVQtMessageBoxes boxes;

private:
    ZVTestHost& inner_;
    ZVHost* previous_ = nullptr;
};

class ExampleModuleWindowTest : public ZVFrameFixture {
protected:
    ExampleModuleWindowTest() {
        // A support folder with its "ZVX" folder holding the built example module.
        namespace fs = std::filesystem;
        const fs::path support = fs::path(dir.Path()) / "support";
        fs::create_directories(support / "ZVX");
        for (const char* file : {"LineCount.zvx", "LineCount.catalog", "1.png", "SolidShapes.zvx"})
            fs::copy_file(fs::path(ZV_EXAMPLE_MODULE_DIR) / file, support / "ZVX" / file);
        auto folders = std::make_unique<ZVNamedFolders>(host.settings.get(), dir.Path().string());
        folders->SetSupportPath(support.string());
        folders->SetUserDataPath(dir.Path().string());
        EXPECT_EQ(folders->RegisterPath("ZVX", ZVRegisteredPath::Support, "Extension modules", "./ZVX"), 0);
        host.folders = std::move(folders);
        ZVCallbackLists::RegisterCallbacks();
        ZVXRegistry::Install();
    }
    ~ExampleModuleWindowTest() override { ZVX::Shutdown(); }
};

TEST_F(ExampleModuleWindowTest, TheLoadedModuleShowsItsButtonsAndItsCommandCountsTheActivePartsLines) {
    // The active part (it outlives the window that shows it): three lines and a circle on one level.
    ZVPartDoc part;
    std::unique_ptr<ZVMainFrame> frame = MakeFrame();
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));

    ZVLevel* level = AddLevel(part, 1, "Lines");
    ZVStore& store = part.GetGDoc();
    for (const auto& [a, b] : {std::pair<ZVCoord, ZVCoord>{{0, 0, 0}, {40, 0, 0}},
                               {{40, 0, 0}, {20, 30, 0}},
                               {{20, 30, 0}, {0, 0, 0}}})
        level->add_entity(store.create<ZVLine>(nullptr, ZVEntityAttrib(), a, b));
    level->add_entity(
        store.create<ZVArc>(nullptr, ZVEntityAttrib(), ZVMatrix(), ZVCoord{20, 10, 0}, 5.0, 0.0, 2 * M_PI));
    std::size_t entities = 0;
    for (ZVDatabaseIterator it(part.GetDatabase()); it.valid(); ++it) ++entities;
    ASSERT_EQ(entities, 4u);
    QPointer<ZVModelFrame> window = ZVModelFrame::OpenPart(*frame->MdiArea(), part, &frame->Core());
    ASSERT_TRUE(window);
    window->showMaximized();
    Turn();
    ASSERT_EQ(GetActivePartDoc(), &part);

    // Loaded by its base name from the registered folder, as the load command loads a chosen file.
    ASSERT_TRUE(ZVExtensionRegistry::Get().Load("LineCount")) << ZVX::LastError();
    Turn();
    EXPECT_EQ(ZVX::GetClassicAddIns(), std::vector<std::string>{"LineCount"}) << "its classic page";

    // Its toolbar, its menu among the modules' menus and its palette's entry: one command, the same
    // id in each, with the module's text and picture.
    ASSERT_EQ(ZVExtensionHost::Get(), &frame->Extensions()) << "the main window is the host";
    QToolBar* bar = nullptr;
    for (QToolBar* b : frame->ToolBars().Toolbars())
        if (b->windowTitle() == "Line Count") bar = b;
    ASSERT_NE(bar, nullptr) << "its own toolbar";
    ASSERT_EQ(bar->actions().size(), 1);
    QAction* button = bar->actions()[0];
    const unsigned command = button->property("zvCommandId").toUInt();
    ASSERT_GE(command, 100u);
    ASSERT_LE(command, 32767u);
    EXPECT_FALSE(button->icon().isNull()) << "its picture, beside its texts";

    QMenu* extensionMenu = frame->Extensions().ExtensionMenu();
    ASSERT_NE(extensionMenu, nullptr);
    QMenu* menu = nullptr;
    for (QAction* a : extensionMenu->actions())
        if (a->menu() && a->text() == "Line Count") menu = a->menu();
    ASSERT_NE(menu, nullptr) << "its menu";
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Count Lines");
    EXPECT_EQ(menu->actions()[0]->property("zvCommandId").toUInt(), command);
    QStringList palettes;
    for (QAction* a : frame->Extensions().PalettesMenu()->actions()) palettes << a->text();
    EXPECT_TRUE(palettes.contains("Line Count")) << palettes.join(", ").toStdString();

    // Extension toolbars come up hidden and floating; shown as the user shows it, beside the part.
    bar->show();
    bar->move(frame->geometry().topRight() - QPoint(bar->sizeHint().width() + 60, -120));
    Turn();

    // The command, from its button: the message box on the display, answered by OK after the
    // screenshot.
    QtBoxesHost qtBoxes(host);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
    bool shot = false;
    QTimer::singleShot(200, [&] {
        auto* box = dynamic_cast<ZVMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        box->move(frame->geometry().center() - box->rect().center());
        QTest::qWait(150);  // the window repainted where the box was
        shot = QGuiApplication::primaryScreen()
                   ->grabWindow(0, frame->x(), frame->y(), frame->frameGeometry().width(),
                                frame->frameGeometry().height())
                   .save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/example-module-line-count.png");
        box->Button(ZVID::OK)->click();
    });
    button->trigger();
    Turn();
    for (int i = 0; i < 50 && host.boxes.Shown().empty(); ++i) QTest::qWait(20);
    ASSERT_EQ(host.boxes.Shown().size(), 1u);
    EXPECT_EQ(host.boxes.Shown()[0].text, "The part has 3 lines.");
    EXPECT_EQ(host.boxes.Shown()[0].type & 0xF0u, unsigned(ZVMB::IconInformation));
    EXPECT_TRUE(shot) << "the box came up on the display and was captured";

    // Unloaded, nothing of it stays.
    ZVExtensionRegistry::Get().Close("LineCount");
    EXPECT_TRUE(ZVX::GetClassicAddIns().empty() || ZVX::GetClassicAddIns()[0].empty());
    for (QToolBar* b : frame->ToolBars().Toolbars())
        for (QAction* a : b->actions()) EXPECT_NE(a->property("zvCommandId").toUInt(), command);
    for (QAction* a : extensionMenu->actions()) EXPECT_NE(a->text(), "Line Count");
    for (QAction* a : frame->Extensions().PalettesMenu()->actions()) EXPECT_NE(a->text(), "Line Count");
    window->close();
    Turn();
}

// SolidShapes offers its functions in a menu of its own once it is loaded, so that making a solid
// needs no typed function name. Its Box, started from that menu, asks for the corner and then for
// the three sizes, each field showing its default.
TEST_F(ExampleModuleWindowTest, TheSolidsModuleMenuStartsItsFunctions) {
    ZVPartDoc part;
    std::unique_ptr<ZVMainFrame> frame = MakeFrame();
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    QPointer<ZVModelFrame> window = ZVModelFrame::OpenPart(*frame->MdiArea(), part, &frame->Core());
    ASSERT_TRUE(window);
    window->showMaximized();
    Turn();

    ASSERT_TRUE(ZVExtensionRegistry::Get().Load("SolidShapes")) << ZVX::LastError();
    Turn();
    QMenu* menu = nullptr;
    for (QAction* a : frame->Extensions().ExtensionMenu()->actions())
        if (a->menu() && a->text() == "Solid Shapes") menu = a->menu();
    ASSERT_NE(menu, nullptr) << "its menu at the end of the Tools menu";
    QStringList items;
    for (QAction* a : menu->actions()) items << a->text();
    EXPECT_EQ(items, QStringList({"Box", "Cylinder", "Extrude"}));
    QStringList palettes;
    for (QAction* a : frame->Extensions().PalettesMenu()->actions()) palettes << a->text();
    EXPECT_TRUE(palettes.contains("Solid Shapes")) << palettes.join(", ").toStdString();

    // Box from the menu: the corner's and the sizes' prompts are accepted as they stand, the sizes'
    // looked at first (the first field shows its default, the others theirs as Accept reaches them).
    unsigned layout = 0;
    int tabWidth = 0;
    ZVModelView* views[4] = {};
    window->GetVPLayout(layout, views, tabWidth);
    ZVPartViewWidget* view = views[0];
    ASSERT_NE(view, nullptr);
    ZVConversationBar* bar = frame->ConvBarWidget();
    QStringList prompts, sizes;
    bool shot = false;
    int repaints = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        const QString prompt = bar->Prompt()->text();
        if (prompts.isEmpty() || prompts.back() != prompt) prompts << prompt;
        if (prompt == "Corner of the box") {
            bar->Button(ZVConversationBar::kAccept)->click();
        } else if (prompt == "Size of the box") {
            for (int i = 1; i <= 3; ++i) sizes << bar->FieldLabel(i)->text() + "=" + bar->Field(i)->text();
            shot = frame->grab().save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/example-module-solid-box.png");
            answer.stop();
            repaints = view->RepaintRequests();
            // Each Accept fills the next field with its default and steps to it; the third takes them.
            for (int k = 0; k < 3; ++k) bar->Button(ZVConversationBar::kAccept)->click();
        }
    });
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
    answer.start(50);
    menu->actions()[0]->trigger();
    for (int i = 0; i < 100 && answer.isActive(); ++i) QTest::qWait(20);
    answer.stop();
    Turn();
    EXPECT_TRUE(prompts.contains("Corner of the box")) << prompts.join(" | ").toStdString();
    EXPECT_EQ(sizes, QStringList({"Length=10", "Width=", "Height="}));
    EXPECT_TRUE(shot);
    // The new solid is drawn at once: the part's window is asked to paint again, with nothing else
    // (no autoscale, no resize) to make it.
    ASSERT_EQ(part.GetDatabase()->solid_list().size(), 1u);
    EXPECT_GT(view->RepaintRequests(), repaints);
    window->close();
    Turn();
}

}  // namespace
