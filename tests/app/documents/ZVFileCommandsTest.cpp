// The document manager and the file commands as a user drives them through the frame: opening by
// path (the part windows through a stand-in opener), the file prompt, save, save as and close of
// the active part, closing all files, and the help commands.
#include "tests/app/DesignFileFixture.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVFileCommands.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "app/views/ZVPartViewCore.h"
#include "display/HBaseModel.h"
#include "entities/document/database/ZVDatabase.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "platform/storage/ZVDocProperties.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVScratchFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

class ZVFileCommandsTest : public DesignFileTest {
protected:
    ZVFileCommandsTest() {
        auto catalog = std::make_unique<ZVLanguageCatalog>();
        EXPECT_TRUE(catalog->Load(ZV_TEST_CATALOG).ok());
        host.SetLanguageTexts(std::move(catalog));
        // The program's folders, with an English language folder that holds no help yet.
        std::filesystem::create_directories(std::filesystem::path(dir.Path()) / "Lang" / "English");
        auto folders = std::make_unique<ZVNamedFolders>(settings, dir.Path());
        folders->SetSupportPath(dir.Path());
        host.SetFolders(std::move(folders));
        core.AddController(&commands);
        core.SetDesignFiles(&docs);
        // The part windows: a stand-in that remembers which parts it showed.
        docs.SetPartFrameOpener([this](ZVPartDoc& part) {
            shown.push_back(part.GetPartName());
            frame.SetActivePartDoc(&part);
            return windowsWork;
        });
        docs.SetFilePrompt([this](const ZVFilePromptRequest& r, std::string& chosen) {
            prompts.push_back(r);
            chosen = answer;
            return !answer.empty();
        });
    }
    ~ZVFileCommandsTest() override {
        frame.SetActivePartDoc(nullptr);
        core.RemoveController(&commands);
        core.SetDesignFiles(nullptr);
        host.SetPartChooser(nullptr);
    }
    // A menu's command: the restart step comes back through the queue.
    void Menu(unsigned id) {
        core.PostCommand(id, 0);
        core.DrainQueue();
    }

    ZVHeadlessFrame frame;
    ZVMainFrameCore& core = frame.Core();
    ZVDFDocTemplate docs;
    ZVFileCommands commands{core, docs};
    std::vector<std::string> shown;
    bool windowsWork = true;
    std::vector<ZVFilePromptRequest> prompts;
    std::string answer;
};

}  // namespace

TEST_F(ZVFileCommandsTest, OpeningShowsTheDefaultPartAndAgainOnlyBringsItForward) {
    const std::string one = MakeFile("one.zvd", {"Only"});
    const std::string three = MakeFile("three.zvd", {"A", "B", "C"});
    std::vector<std::vector<std::string>> offered;
    host.SetPartChooser([&](const std::vector<std::string>& names) {
        offered.push_back(names);
        return names[1];
    });

    ZVDesignFileDoc* file = docs.OpenDocumentFile(three);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(offered, (std::vector<std::vector<std::string>>{{"A", "B", "C"}}));
    EXPECT_EQ(shown, std::vector<std::string>{"B"});
    EXPECT_EQ(file->GetOpenParts().size(), 1u) << "only the chosen part opens";
    EXPECT_FALSE(file->GetPart("B")->IsModified()) << "showing a part changes nothing";
    // Shown, it is drawn into its display model; a part opened without windows is not drawn.
    ASSERT_NE(file->GetPart("B")->GetDisplayModel(), nullptr);
    EXPECT_NE(file->GetPart("B")->GetDatabase()->GetSegmentKey(false), 0);
    EXPECT_NE(file->GetPart("B")->GetSCMarkerKey(), 0) << "the smart cursor's markers have their segments";
    EXPECT_NE(file->GetPart("B")->GetMarker2DKey(), 0);
    auto hidden = file->OnOpenPart("C");
    ASSERT_TRUE(hidden.ok());
    EXPECT_EQ((*hidden)->GetDisplayModel(), nullptr);
    EXPECT_EQ(file->OnClosePart("C"), 0);

    ASSERT_NE(docs.OpenDocumentFile(one), nullptr);
    EXPECT_EQ(offered.size(), 1u) << "a file of one part does not ask";
    EXPECT_EQ(shown.back(), "Only");

    // Opening it again (by another spelling of its path) hands back the open file and shows its
    // default part: nothing is opened twice.
    EXPECT_EQ(docs.OpenDocumentFile(Path("./three.zvd")), file);
    EXPECT_EQ(docs.GetDesignFiles().size(), 2u);
    EXPECT_EQ(shown, (std::vector<std::string>{"B", "Only", "B"}));
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(ZVFileCommandsTest, AFileThatDoesNotOpenSaysWhyAndLeavesNothingOpen) {
    const std::string good = MakeFile("good.zvd", {"P1", "P2"});
    const std::string text = Path("text.zvd");
    std::ofstream(text) << "not a design file at all";
    const std::string locked = MakeFile("locked.zvd", {"P1"});
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const bool root = std::ifstream(locked).good();  // root reads it anyway
    const std::string empty = Path("empty.zvd");
    ZVDesignFileDoc::OnNewDocument()->SaveAs(empty).ok();

    struct Case {
        std::string path;
        std::string inMessage;
        bool windows;
    };
    std::vector<Case> cases = {
        {Path("missing.zvd"), "cannot be found", true},
        {text, "is not a design file", true},
        {empty, "holds no part", true},
        {good, "could not be shown", false},  // the part's window could not be made
    };
    if (!root) cases.push_back({locked, "access is denied", true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        boxes->Clear();
        windowsWork = c.windows;
        EXPECT_EQ(docs.OpenDocumentFile(c.path), nullptr);
        ASSERT_EQ(boxes->Shown().size(), 1u);
        EXPECT_NE(boxes->Shown()[0].text.find(c.inMessage), std::string::npos) << boxes->Shown()[0].text;
        EXPECT_TRUE(docs.GetDesignFiles().empty());
    }
    // The file whose window failed is not held: it opens again at once.
    windowsWork = true;
    EXPECT_NE(docs.OpenDocumentFile(good), nullptr);

    // A cancelled part choice is no failure to report, and keeps nothing open either.
    docs.CloseAllDocuments();
    host.SetPartChooser([](const std::vector<std::string>&) { return std::string(); });
    boxes->Clear();
    EXPECT_EQ(docs.OpenDocumentFile(good), nullptr);
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_TRUE(docs.GetDesignFiles().empty());
}

TEST_F(ZVFileCommandsTest, FileOpenPromptsWithEveryKindAndOpensTheChoice) {
    const std::string path = MakeFile("chosen.zvd", {"P1"});
    answer = path;
    Menu(ZVFileCommands::FileOpen);
    ASSERT_EQ(prompts.size(), 1u);
    const ZVFilePromptRequest& r = prompts[0];
    EXPECT_TRUE(r.open);
    EXPECT_EQ(r.title, "Open");
    EXPECT_EQ(r.helpId, ZVFileCommands::kOpenHelpId);
    EXPECT_EQ(r.filter,
              "Design files and part templates (*.zvd;*.zvt)|*.zvd;*.zvt|Design files (*.zvd)|*.zvd|"
              "Part templates (*.zvt)|*.zvt|All files (*.*)|*.*||");
    EXPECT_EQ(r.defaultExtension, ".zvd");
    ASSERT_EQ(docs.GetDesignFiles().size(), 1u);
    EXPECT_EQ(shown, std::vector<std::string>{"P1"});
    // The folder chosen is where the next prompt starts.
    answer.clear();
    Menu(ZVFileCommands::FileOpen);
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1].folder, std::filesystem::path(path).parent_path().string());
    EXPECT_EQ(docs.GetDesignFiles().size(), 1u) << "a cancelled prompt opens nothing";

    // File New makes an untitled file with one part, shown.
    Menu(ZVFileCommands::FileNew);
    ASSERT_EQ(docs.GetDesignFiles().size(), 2u);
    EXPECT_EQ(docs.GetDesignFiles()[1]->GetTitle(), "Untitled");
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(ZVFileCommandsTest, SavingAnUntitledFileAsksForANameUnderTheSaveCommand) {
    Menu(ZVFileCommands::FileNew);
    ASSERT_EQ(docs.GetDesignFiles().size(), 1u);
    ZVDesignFileDoc* file = docs.GetDesignFiles()[0].get();
    AddLines(*file->GetOpenParts()[0], 3, 1);

    // Cancelled: nothing is written, the file stays untitled and modified.
    Menu(ZVFileCommands::FileSave);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_FALSE(prompts[0].open);
    EXPECT_EQ(prompts[0].helpId, ZVFileCommands::FileSave);
    EXPECT_EQ(prompts[0].title, "Save As");
    EXPECT_EQ(prompts[0].filter,
              "Design files (*.zvd)|*.zvd|Part templates (*.zvt)|*.zvt|All files (*.*)|*.*||");
    EXPECT_TRUE(file->GetPathName().empty());
    EXPECT_TRUE(file->IsModified());

    answer = Path("named.zvd");
    Menu(ZVFileCommands::FileSave);
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(file->GetPathName(), answer);
    EXPECT_FALSE(file->IsModified());
    EXPECT_TRUE(std::filesystem::exists(answer));

    // A save of a named file asks nothing; save as asks under its own command.
    AddLines(*file->GetOpenParts()[0], 1, 1, 50.0);
    Menu(ZVFileCommands::FileSave);
    EXPECT_EQ(prompts.size(), 2u);
    EXPECT_FALSE(file->IsModified());
    answer = Path("other.zvd");
    Menu(ZVFileCommands::FileSaveAs);
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[2].helpId, ZVFileCommands::FileSaveAs);
    EXPECT_EQ(file->GetPathName(), answer);
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(ZVFileCommandsTest, SaveWhileTheDatabaseIsLockedDoesNothingAtAll) {
    const std::string path = MakeFile("locked.zvd", {"P1"});
    ZVDesignFileDoc* file = docs.OpenDocumentFile(path);
    ASSERT_NE(file, nullptr);
    AddLines(*file->GetPart("P1"), 2, 1, 10.0);
    file->SetModifiedFlag(true);
    const auto before = ZVScratchFolder::ReadBytes(path);
    ZVWinApp::LockDB();
    core.PostCommand(ZVFileCommands::FileSave, 0);
    core.DrainQueue();
    EXPECT_TRUE(core.Queue().Empty()) << "not even a re-post";
    EXPECT_EQ(ZVScratchFolder::ReadBytes(path), before);
    ZVWinApp::UnlockDB();
    Menu(ZVFileCommands::FileSave);
    EXPECT_NE(ZVScratchFolder::ReadBytes(path), before);
    EXPECT_FALSE(file->IsModified());
}

TEST_F(ZVFileCommandsTest, CloseCancelsTheWaitingCommandFirstThenAsksAndCloses) {
    const std::string path = MakeFile("close.zvd", {"P1"});
    ZVDesignFileDoc* file = docs.OpenDocumentFile(path);
    ASSERT_NE(file, nullptr);
    AddLines(*file->GetPart("P1"), 2, 1, 10.0);
    file->SetModifiedFlag(true);

    // A command waits for input; the close from the menu ends it before anything closes.
    std::vector<int> ended;
    bool stillOpenWhenEnded = false;
    frame.WhenWaiting([&](ZVMainFrameCore& c) { c.PostCommand(ZVFileCommands::FileClose, 0); });
    core.RunHandler(50001, ZVPreamble::None, [&] {
        ended.push_back(core.MessageLoop(false, false, false, 0, false));
        stillOpenWhenEnded = !docs.GetDesignFiles().empty();
    });
    EXPECT_EQ(ended, std::vector<int>{EvCancel});
    EXPECT_TRUE(stillOpenWhenEnded);
    boxes->QueueAnswer(ZVID::Cancel);
    core.DrainQueue();
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, "Save changes to close.zvd?");
    EXPECT_EQ(docs.GetDesignFiles().size(), 1u) << "Cancel keeps the part";

    // No: the changes go, and so does the file with its last part.
    boxes->QueueAnswer(ZVID::No);
    Menu(ZVFileCommands::FileClose);
    EXPECT_TRUE(docs.GetDesignFiles().empty());
    auto again = OpenFile(path);
    ASSERT_NE(again, nullptr);
}

TEST_F(ZVFileCommandsTest, APartClosedEveryWayIsNoLongerTheActivePartAndItsCommandsTurnOff) {
    // The idle updates ask the file commands about the active part right after each close.
    const auto closeThenIdle = [&](const char* how, const std::function<void(ZVDesignFileDoc&)>& close) {
        SCOPED_TRACE(how);
        const std::string kept = MakeFile("kept.zvd", {"K"});
        const std::string gone = MakeFile("gone.zvd", {"G"});
        ASSERT_NE(docs.OpenDocumentFile(kept), nullptr);
        ZVDesignFileDoc* file = docs.OpenDocumentFile(gone);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(frame.ActivePartDoc(), file->GetPart("G"));
        ASSERT_TRUE(core.UpdateCommand(ZVFileCommands::FileClose).enabled);
        close(*file);
        EXPECT_EQ(frame.ActivePartDoc(), nullptr);
        for (unsigned id : {ZVFileCommands::FileClose, ZVFileCommands::FileSave, ZVFileCommands::FileSaveAs})
            EXPECT_FALSE(core.UpdateCommand(id).enabled) << id;
        docs.CloseAllDocuments();
        EXPECT_TRUE(docs.GetDesignFiles().empty());
    };
    closeThenIdle("File > Close", [&](ZVDesignFileDoc&) { Menu(ZVFileCommands::FileClose); });
    closeThenIdle("Close All", [&](ZVDesignFileDoc&) { EXPECT_TRUE(docs.CloseAllDocuments()); });
    closeThenIdle("the part alone",
                  [&](ZVDesignFileDoc& file) { EXPECT_EQ(file.OnClosePart("G", true), 0); });
}

TEST_F(ZVFileCommandsTest, CloseAllStopsWhenAPassClosesNothing) {
    const std::string a = MakeFile("a.zvd", {"P1"});
    const std::string b = MakeFile("b.zvd", {"P1"});
    ASSERT_NE(docs.OpenDocumentFile(a), nullptr);
    ZVDesignFileDoc* kept = docs.OpenDocumentFile(b);
    ASSERT_NE(kept, nullptr);
    AddLines(*kept->GetPart("P1"), 1, 1);
    kept->SetModifiedFlag(true);
    // The user keeps the changed file open every time it is asked: the close ends, not loops.
    boxes->QueueAnswer(ZVID::Cancel);
    EXPECT_FALSE(docs.CloseAllDocuments());
    ASSERT_EQ(docs.GetDesignFiles().size(), 1u);
    EXPECT_EQ(docs.GetDesignFiles()[0].get(), kept);
    EXPECT_EQ(boxes->Shown().size(), 1u);

    // Save all asks the same question; Yes saves.
    boxes->QueueAnswer(ZVID::Yes);
    EXPECT_TRUE(docs.SaveAllModified().ok());
    EXPECT_FALSE(kept->IsModified());
    EXPECT_TRUE(docs.CloseAllDocuments());
    EXPECT_TRUE(docs.GetDesignFiles().empty());
}

TEST_F(ZVFileCommandsTest, HelpOpensThePageOfTheTopicOrSaysNoneIsInstalled) {
    std::vector<std::string> pages;
    commands.SetHelpViewer([&](const std::string& page) {
        pages.push_back(page);
        return true;
    });
    // No help folder for the language (none in the fixture): a message, no page.
    Menu(ZVFileCommands::Help);
    EXPECT_TRUE(pages.empty());
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find("No help is installed for the language English"), std::string::npos)
        << boxes->Shown()[0].text;
    EXPECT_EQ(boxes->Shown()[0].text.find(dir.Path()), std::string::npos) << "no folder of the machine";

    const std::filesystem::path help = std::filesystem::path(dir.Path()) / "Lang" / "English" / "help";
    std::filesystem::create_directories(help);
    std::ofstream(help / "index.html") << "<html></html>";
    std::ofstream(help / "57601.html") << "<html></html>";
    struct Case {
        unsigned topic;
        const char* page;
    };
    const Case cases[] = {{57601, "57601.html"}, {57600, "index.html"}, {0, "index.html"}};
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::path(ZVFileCommands::HelpPage(c.topic)).filename(), c.page) << c.topic;
    // The index command opens the index; help inside a waiting command opens that command's page.
    Menu(ZVFileCommands::HelpIndex);
    frame.WhenWaiting([](ZVMainFrameCore& c) { c.PostCommand(ZVFileCommands::ContextHelp, 0); });
    frame.WhenWaiting([](ZVMainFrameCore& c) { c.PostEvent(EvEscape); });
    core.RunHandler(57601, ZVPreamble::None, [&] { (void)core.MessageLoop(false, false, false, 0, false); });
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(std::filesystem::path(pages[0]).filename(), "index.html");
    EXPECT_EQ(std::filesystem::path(pages[1]).filename(), "57601.html");
    EXPECT_EQ(boxes->Shown().size(), 1u);
}

namespace {

// A part on the display in a view without a window, its camera looking down on the lines.
class ThumbnailTest : public ZVFileCommandsTest {
protected:
    void SetUp() override {
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVWinApp::PutSetting("Misc", "GraphicsType", 2, 1);  // a software window
    }
    void TearDown() override {
        view.reset();
        hview.reset();
        HBaseView::ResetStatics();
    }
    // A view of the shown part (its display model made as it opened), looking down on its lines.
    void Show(ZVPartDoc& part) {
        ASSERT_NE(part.GetDisplayModel(), nullptr) << "a part shown has its display model";
        hview = std::make_unique<HBaseView>(part.GetDisplayModel(), 0);
        hview->Init(false, false);
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        {
            ZVOpenSegment open(hview->GetViewKey());
            db.SetColor("window = white");
        }
        {
            ZVOpenSegment scene(hview->GetSceneKey());
            db.SetCamera(camera);
        }
        view = std::make_unique<ZVPartViewCore>(ZVPartView::Kind::Model, &part, &core);
        view->SetHView(hview.get());
        view->SetPixelSize(300, 200);
    }
    // `open`: the file is open (and locked); its tree holds what it wrote.
    std::vector<uint8_t> StoredPreview(const std::string& path, ZVDesignFileDoc* open = nullptr) {
        std::unique_ptr<ZVDesignFileDoc> file;
        if (!open) file = OpenFile(path, false);
        ZVDesignFileDoc* from = open ? open : file.get();
        if (!from) return {};
        auto dib = ZVDocProperties::ReadThumbnail(&from->File().Root());
        return dib.ok() && dib->has_value() ? **dib : std::vector<uint8_t>();
    }

    ZVGCamera camera{{6, -3, 50}, {6, -3, 1}, {0, 1, 0}, 20, 20, false};
    std::unique_ptr<HBaseView> hview;
    std::unique_ptr<ZVPartViewCore> view;
};

}  // namespace

TEST_F(ThumbnailTest, AViewStoresWhatItShowsAsATopDownBlueGreenRedBitmap) {
    const std::string path = MakeFile("thumb.zvd", {"P1"});
    ZVDesignFileDoc* file = docs.OpenDocumentFile(path);
    ASSERT_NE(file, nullptr);
    Show(*file->GetPart("P1"));
    ASSERT_TRUE(view->SaveThumbnail());
    EXPECT_FALSE(file->IsModified()) << "the preview is no change of the part";
    // The picture drawn now, before the part leaves the display with the file.
    ZVGSoftwareRenderer renderer(128, 128);
    ASSERT_TRUE(renderer.Render(ZVDisplayDB::Get(), hview->GetViewKey(), camera));
    const QImage want = renderer.Image().convertToFormat(QImage::Format_RGB32);
    view.reset();
    hview.reset();
    EXPECT_TRUE(docs.CloseAllDocuments());

    const std::vector<uint8_t> dib = StoredPreview(path);
    ASSERT_EQ(dib.size(), 40u + 128 * 128 * 3) << "written to the file at once";
    const int32_t height = int32_t(dib[8] | dib[9] << 8 | dib[10] << 16 | uint32_t(dib[11]) << 24);
    EXPECT_EQ(height, -128);
    EXPECT_EQ(dib[14], 24);
    // Row for row the picture of the view's camera, the top row first, blue before red.
    int drawn = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const uint8_t* p = dib.data() + 40 + (y * 128 + x) * 3;
            const QRgb w = want.pixel(x, y);
            ASSERT_EQ(qRgb(p[2], p[1], p[0]), w | 0xFF000000) << x << "," << y;
            drawn += (w & 0xFFFFFF) != 0xFFFFFF;
        }
    EXPECT_GT(drawn, 50);
    // The desktop's thumbnailer reads it the same way round (kept to be looked at).
    std::filesystem::create_directories(ZV_TEST_PICTURES);
    const std::string png = std::string(ZV_TEST_PICTURES) + "/thumbnail-of-view.png";
    const ZVProgramOutcome run = RunProgram(ZV_THUMBNAILER, path + " " + png);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32), want);
}

TEST_F(ThumbnailTest, TheSaveStoresThePickedViewportsPictureUnlessAutoPreviewIsOff) {
    const std::string path = MakeFile("saved.zvd", {"P1"});
    ZVDesignFileDoc* file = docs.OpenDocumentFile(path);
    ASSERT_NE(file, nullptr);
    Show(*file->GetPart("P1"));
    int asked = 0;
    commands.SetViewportPicker([&](ZVPartDoc&) -> ZVPartView* {
        ++asked;
        return view.get();
    });
    auto height = [&] {
        const std::vector<uint8_t> dib = StoredPreview(path, file);
        return dib.size() < 12 ? 0 : int32_t(dib[8] | dib[9] << 8 | dib[10] << 16 | uint32_t(dib[11]) << 24);
    };
    // Off: the save keeps the preview it draws itself, in the same form, and asks for no viewport.
    ZVWinApp::PutSetting("Saving", "AutoPreview", false, true);
    file->SetModifiedFlag(true);
    Menu(ZVFileCommands::FileSave);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(height(), -128) << "the top row first";
    ZVWinApp::PutSetting("Saving", "AutoPreview", true, true);
    file->SetModifiedFlag(true);
    Menu(ZVFileCommands::FileSave);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(height(), -128) << "the picked viewport's picture";
    EXPECT_TRUE(boxes->Shown().empty());
}

// File > Save and Save As write the file once, its preview (the picked viewport's picture) in
// that one write: the whole file is put in place by one rename, and the picture is in it.
TEST_F(ThumbnailTest, ASaveWritesTheFileOnceWithThePickedViewportsPicture) {
    const std::string path = MakeFile("once.zvd", {"P1"});
    ZVDesignFileDoc* file = docs.OpenDocumentFile(path);
    ASSERT_NE(file, nullptr);
    Show(*file->GetPart("P1"));
    commands.SetViewportPicker([&](ZVPartDoc&) -> ZVPartView* { return view.get(); });
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.Path().c_str(), IN_MOVED_FROM), 0);
    // How many whole images of the file of that name were put in place since the last call: each
    // is written under a temporary name of its own (".name.XXXXXX") and renamed. The events of
    // the temporaries differ by name, so the kernel never merges two of them into one.
    auto imagesOf = [&](const std::string& name) {
        int images = 0;
        const std::string temporary = "." + name + ".";
        alignas(inotify_event) char buffer[16384];
        for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(at);
                images += e->len > 0 && std::string(e->name).rfind(temporary, 0) == 0;
                at += sizeof(inotify_event) + e->len;
            }
        return images;
    };
    auto height = [&] {
        const std::vector<uint8_t> dib = StoredPreview(path, file);
        return dib.size() < 12 ? 0 : int32_t(dib[8] | dib[9] << 8 | dib[10] << 16 | uint32_t(dib[11]) << 24);
    };
    struct Case {
        const char* what;
        unsigned command;
        std::string answer;  // the name Save As is given
    };
    const Case cases[] = {
        {"save", ZVFileCommands::FileSave, ""},
        {"save as", ZVFileCommands::FileSaveAs, Path("other.zvd")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer = c.answer;
        file->SetModifiedFlag(true);
        Menu(c.command);
        EXPECT_FALSE(file->IsModified());
        EXPECT_EQ(imagesOf(std::filesystem::path(file->GetPathName()).filename().string()), 1);
        EXPECT_EQ(height(), -128) << "the picked viewport's picture";
    }
    ::close(watch);
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(ZVFileCommandsTest, APartsTitleNamesItsFileItsPartAndItsChanges) {
    const std::string path = MakeFile("a.zvd", {"P1"});
    ZVDesignFileDoc* file = docs.OpenDocumentFile(path);
    ASSERT_NE(file, nullptr);
    ZVPartDoc* part = file->GetPart("P1");
    EXPECT_EQ(part->GetTitle(), "a.zvd [P1]");
    part->SetModifiedFlag(true);
    EXPECT_EQ(part->GetTitle(), "a.zvd [P1] *");
    EXPECT_EQ(file->OnRenamePart("Bracket", "P1"), 0);
    EXPECT_EQ(part->GetTitle(), "a.zvd [Bracket] *");
    answer = Path("b.zvd");
    Menu(ZVFileCommands::FileSaveAs);
    EXPECT_EQ(part->GetTitle(), "b.zvd [Bracket]") << "saved under the new name";
    // A new file's part carries the untitled file's title.
    Menu(ZVFileCommands::FileNew);
    ASSERT_EQ(docs.GetDesignFiles().size(), 2u);
    EXPECT_EQ(docs.GetDesignFiles()[1]->GetOpenParts()[0]->GetTitle().rfind("Untitled [", 0), 0u);
}
