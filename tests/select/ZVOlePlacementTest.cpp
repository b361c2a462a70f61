// Embedded objects placed by two corners through the part's real position prompt, answered by
// input scripts: the corners, backing up and escaping, degenerate rectangles; and the part view's
// embedded-object commands (insert, paste, paste special, drop, cancel) run through the frame with
// a chooser that stands in for the dialogs and the clipboard.
#include "app/ole/ZVCntrItem.h"
#include "app/ole/ZVOleChooser.h"
#include "app/ole/ZVOleEditSession.h"
#include "app/ole/ZVOlePlacement.h"
#include "entities/document/ZVController.h"
#include "entities/document/references/ZVOleEntity.h"
#include "platform/storage/ZVStorage.h"
#include "services/ZVWinApp.h"
#include "tests/select/ZVInputPartFixture.h"

#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>

namespace {

// Runs embedded-object placement from text scripts and checks what the part, the view and the
// message boxes hold afterwards. The first test calls the placement function directly, so the
// script only answers its corner prompts. Most later ones also put command lines in the script:
// the player sends these to the frame, the controller passes them to the view, the view asks the
// chooser, and the clicks that follow answer the prompts. The chooser, the part's item map and the
// list of shown boxes are shared through a test, so the order of the steps matters.
constexpr double kTol = 1e-9;

// Answers the dialogs from lists and offers a clipboard of the test's making.
class TestChooser final : public ZVOleChooser {
public:
    // Files handed out front first, one per dialog. Once the list is empty the dialog returns an
    // empty string, which is how a cancelled dialog looks to the caller.
    std::deque<std::string> files;
    // A nullopt entry cancels the paste dialog just as running out of entries does, so a test can
    // write the cancel into the list explicitly.
    std::deque<std::optional<int>> types;
    QMimeData clipboard;
    // Makes ClipboardData return a null pointer. That is a different case from a cleared
    // clipboard, which is still an object but offers no formats.
    bool emptyClipboard = false;
    // The counts only grow; a test that loops over cases sets them back itself.
    int fileDialogs = 0, pasteDialogs = 0;

    std::string ChooseInsertFile() override {
        ++fileDialogs;
        if (files.empty()) return {};
        std::string f = files.front();
        files.pop_front();
        return f;
    }
    std::optional<int> ChoosePasteType(const QMimeData&) override {
        ++pasteDialogs;
        if (types.empty()) return std::nullopt;
        auto t = types.front();
        types.pop_front();
        return t;
    }
    const QMimeData* ClipboardData() override { return emptyClipboard ? nullptr : &clipboard; }
};

// The embedded-object commands reach the view as the part window's routing sends them.
class OleCommands : public ZVController {
public:
    explicit OleCommands(ZVPartViewCore& view) {
        // Each handler keeps a reference to the view, so the controller must be taken out of the
        // frame before the view goes away. The command's result is dropped, and tests look at the
        // part and the view instead.
        for (unsigned id : {ZVPartViewCore::kInsertObject, ZVPartViewCore::kPasteObject, ZVPartViewCore::kPasteSpecial,
                            ZVPartViewCore::kCancelEditCntr, ZVPartViewCore::kOpenObject})
            OnCommand(id, [&view](unsigned cmd) { (void)view.OnOleCommand(cmd); });
    }
};

class OlePlacement : public ZVInputPartFixture {
protected:
    // The base set-up comes first because the view, the frame, the directory and the level used
    // here come from it. Purging undo comes last, so activating the level is not a step that a
    // test's own Undo could reach.
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVOleChooser::Set(&chooser);
        commands = std::make_unique<OleCommands>(*view);
        core.AddController(commands.get());
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        png = dir / "red.png";
        ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
        ASSERT_EQ(doc->SetActiveLevel(level, nullptr), 0);
        doc->PurgeUndo(true);
    }
    // Undoes the set-up in reverse. The controller leaves the frame before it is destroyed, so the
    // frame never holds a dangling pointer, and the chooser is unset because it is a member of
    // this fixture and dies with it.
    void TearDown() override {
        core.RemoveController(commands.get());
        commands.reset();
        ZVOleChooser::Set(nullptr);
        ZVInputPartFixture::TearDown();
    }

    // Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value;
    // an item is returned even when loading failed.
    std::unique_ptr<ZVCntrItem> NewItem() {
        auto item = std::make_unique<ZVCntrItem>(*doc);
        EXPECT_TRUE(item->CreateFromFile(png).ok());
        return item;
    }
    // The only item of the part, and its entity.
    ZVCntrItem* OnlyItem() const {
        // Gives null for no item and also for two or more, so a test's null check catches an
        // unexpected extra item too.
        if (doc->OleItems().size() != 1) return nullptr;
        return dynamic_cast<ZVCntrItem*>(doc->OleItems().begin()->second.get());
    }
    ZVOleEntity* EntityOf(const ZVCntrItem* item) const {
        // Goes from item to entity by the stored ID, and passes a null item through as null so
        // that calls can be chained with OnlyItem.
        return item ? dynamic_cast<ZVOleEntity*>(doc->GetDatabase()->entity_lookup(item->EntityId())) : nullptr;
    }
    std::size_t BoxesWith(const std::string& text) const {
        std::size_t n = 0;
        // Adds one for each box whose text matches exactly. It counts over the whole list of shown
        // boxes, so an expected count of 1 also says that no earlier step showed the same message.
        for (const ZVMessageBoxRequest& b : boxes->Shown()) n += b.text == text;
        return n;
    }

    TestChooser chooser;
    std::unique_ptr<OleCommands> commands;
    std::string png;
};

TEST_F(OlePlacement, TwoCornersPlaceTheObjectAndEndingsLeaveNothing) {
    struct Case {
        const char* what;
        const char* script;
        int result;
        double width, height, x, y;  // of the placed entity: its size and centre
    };
    // Size is the distance between the corners and the centre is their midpoint: (1,1) and (5,3)
    // give 4 by 2 around (3,2). In the backing-up case the first click is thrown away, so (2,2)
    // and (6,5) give 4 by 3 around (4,3.5).
    const Case cases[] = {
        {"two corners", "click active 1 1 0\nclick active 5 3 0\n", 0, 4, 2, 3, 2},
        {"corners in the other order", "click active 5 3 0\nclick active 1 1 0\n", 0, 4, 2, 3, 2},
        {"backing up from the second corner asks for the first again",
         "click active 1 1 0\nbackup\nclick active 2 2 0\nclick active 6 5 0\n", 0, 4, 3, 4, 3.5},
        // The rectangle is taken as it is: an empty one still makes its entity.
        {"both corners at one point", "click active 2 2 0\nclick active 2 2 0\n", 0, 0, 0, 2, 2},
        {"corners on one line", "click active 1 1 0\nclick active 5 1 0\n", 0, 4, 0, 3, 1},
        {"backing up from the first corner", "backup\n", EvBackup, 0, 0, 0, 0},
        {"escape at the first corner", "escape\n", EvEscape, 0, 0, 0, 0},
        {"escape at the second corner", "click active 1 1 0\nescape\n", EvEscape, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Play(c.script);
        std::unique_ptr<ZVCntrItem> item = NewItem();
        // The placement takes over the item and empties the unique_ptr when it succeeds, so this
        // plain pointer is what identifies the item afterwards in both outcomes.
        ZVCntrItem* raw = item.get();
        const int result = ZVOlePlacement::PlaceOleEntity(*doc, item);
        EXPECT_TRUE(Player()->Error().empty()) << Player()->Error();
        ASSERT_EQ(result, c.result);
        if (result != 0) {
            // The caller keeps the unplaced item; the part has nothing of it.
            EXPECT_EQ(item.get(), raw);
            EXPECT_TRUE(doc->OleItems().empty());
            // An item has entity ID 0 until it is placed, so a placement that ended early must not
            // have left an ID behind.
            EXPECT_EQ(raw->EntityId(), 0u);
            continue;
        }
        EXPECT_EQ(item, nullptr);
        // The item in the part's map must be the very object passed in, not a copy of it.
        ASSERT_EQ(OnlyItem(), raw);
        ZVOleEntity* entity = EntityOf(raw);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(doc->OleItems().begin()->first, entity->GetID()) << "the map holds the item under its entity";
        EXPECT_TRUE(level->contains_entity(entity)) << "placed on the active level";
        EXPECT_NEAR(entity->GetWidth(), c.width, kTol);
        EXPECT_NEAR(entity->GetHeight(), c.height, kTol);
        const ZVCoord centre = entity->GetMatrix().GetOffset();
        EXPECT_NEAR(centre.x(), c.x, kTol);
        EXPECT_NEAR(centre.y(), c.y, kTol);
        EXPECT_FALSE(raw->LastPicture().isNull()) << "the picture was made";
        // The next case starts from an empty part.
        auto node = doc->OleItems().extract(doc->OleItems().begin());
        // The extracted map node still owns the item until this pass of the loop ends, so the
        // entity leaves the level while its item is alive.
        level->remove_entity(entity);
    }
}

TEST_F(OlePlacement, InsertObjectPlacesTheChosenFileAsOneUndoStepAndUnloadsIt) {
    chooser.files = {png};
    // This only sets the script up; the player's Play call on the next line sends it through the
    // frame. The two clicks answer the corner prompts that the command opens.
    Play("command 57856\nclick active 1 1 0\nclick active 4 3 0\n");
    Player()->Play(core);
    EXPECT_TRUE(Player()->Error().empty()) << Player()->Error();
    EXPECT_EQ(chooser.fileDialogs, 1);
    ZVCntrItem* item = OnlyItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Width(), 30) << "the size is the picture's pixels";
    EXPECT_EQ(item->Height(), 20);
    EXPECT_EQ(item->LoadCount(), 0) << "selected and deselected at once, which unloads it";
    EXPECT_EQ(view->GetSelected(), nullptr);
    ZVOleEntity* entity = EntityOf(item);
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(doc->IsModified());
    // One undo takes the whole placement back.
    ASSERT_TRUE(doc->Undo());
    // The entity was looked up before the undo, since afterwards the test needs its pointer only
    // to ask the level whether it is still there.
    EXPECT_FALSE(level->contains_entity(entity));
}

TEST_F(OlePlacement, InsertObjectShowsTheDialogAgainAfterBackingUpAndEndsOnCancel) {
    struct Case {
        const char* what;
        std::deque<std::string> files;
        const char* script;
        int dialogs;
        std::size_t placed;
    };
    // An empty name stands for the fixture's picture, and an empty list means the dialog is
    // cancelled. Backing up from the first corner uses a second file and a second dialog, while
    // escape ends the command after one dialog.
    const Case cases[] = {
        {"backing up from the first corner", {"", ""}, "command 57856\nbackup\nclick active 1 1 0\nclick active 2 2 0\n", 2, 1},
        {"cancelled at once", {}, "command 57856\n", 1, 0},
        {"escape at the second corner", {""}, "command 57856\nclick active 1 1 0\nescape\n", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chooser.fileDialogs = 0;
        chooser.files.clear();
        // The empty names have to be replaced here, because the chooser returning an empty string
        // would count as a cancel.
        for (const std::string& f : c.files) chooser.files.push_back(f.empty() ? png : f);
        Play(c.script);
        Player()->Play(core);
        EXPECT_TRUE(Player()->Error().empty()) << Player()->Error();
        EXPECT_EQ(chooser.fileDialogs, c.dialogs);
        EXPECT_EQ(doc->OleItems().size(), c.placed);
        // The command must have returned by now and not still be waiting in a prompt or a dialog.
        EXPECT_EQ(core.RunningCommands(), 0u);
        doc->OleItems().clear();
    }
}

TEST_F(OlePlacement, APastedPictureStaysSelectedUntilCancelAndOtherDataIsRefused) {
    QImage image(40, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    chooser.clipboard.setImageData(image);
    // The corners span 4 by 1, but the item's own size checked below stays the picture's 40 by 10
    // pixels: the rectangle sizes the entity, not the item.
    Play("command 43655\nclick active 1 1 0\nclick active 5 2 0\n");
    Player()->Play(core);
    ZVCntrItem* item = OnlyItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(view->GetSelected(), item);
    EXPECT_TRUE(view->IsSelected(item));
    // One load is held for as long as the item is selected; deselecting it below brings the count
    // back to 0.
    EXPECT_EQ(item->LoadCount(), 1);
    EXPECT_EQ(item->ContentKind(), ZVCntrItem::Kind::Picture);
    EXPECT_EQ(item->Width(), 40);
    EXPECT_EQ(item->Height(), 10);

    // Cancelling the edit deselects (and unloads) it.
    Play("command 57359\n");
    Player()->Play(core);
    EXPECT_EQ(view->GetSelected(), nullptr);
    EXPECT_EQ(item->LoadCount(), 0);
    // An item that left the part is no longer selected.
    view->SetSelected(item);
    doc->OleItems().clear();
    EXPECT_EQ(view->GetSelected(), nullptr);

    // Text makes no object; an empty clipboard pastes nothing.
    chooser.clipboard.clear();
    chooser.clipboard.setText(QStringLiteral("words"));
    // No clicks follow the command, since refused data never gets as far as the corner prompts.
    Play("command 43655\n");
    Player()->Play(core);
    EXPECT_EQ(BoxesWith(ZVWinApp::LoadString(363)), 1u);
    chooser.emptyClipboard = true;
    Play("command 43655\n");
    Player()->Play(core);
    EXPECT_EQ(BoxesWith(ZVWinApp::LoadString(361)), 1u);
    EXPECT_TRUE(doc->OleItems().empty());
    EXPECT_EQ(core.RunningCommands(), 0u);
}

TEST_F(OlePlacement, PasteSpecialLinksOrEmbedsAndRefusesOtherTypesBeforeAskingAgain) {
    chooser.clipboard.setUrls({QUrl::fromLocalFile(QString::fromStdString(png))});
    // Static and unknown types are refused and the dialog comes again; a link is placed and the
    // dialog comes again for the next paste, which is cancelled.
    chooser.types = {ZVOleChooser::PasteStatic, 0, ZVOleChooser::PasteLink, std::nullopt};
    // One pair of clicks is enough for the whole run: of the four dialog answers only the link
    // reaches the corner prompts.
    Play("command 57639\nclick active 1 1 0\nclick active 3 3 0\n");
    Player()->Play(core);
    EXPECT_TRUE(Player()->Error().empty()) << Player()->Error();
    // One dialog for each entry in the list: two refusals, the link and the final cancel.
    EXPECT_EQ(chooser.pasteDialogs, 4);
    EXPECT_EQ(BoxesWith(ZVWinApp::LoadString(362)), 1u);
    EXPECT_EQ(BoxesWith(ZVWinApp::LoadString(363)), 1u);
    ZVCntrItem* item = OnlyItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsLinked());
    EXPECT_EQ(view->GetSelected(), nullptr) << "a paste-special object is left unselected";
    EXPECT_EQ(item->LoadCount(), 0);
    EXPECT_EQ(core.RunningCommands(), 0u);
}

TEST_F(OlePlacement, DropsPasteTheirDataButAMoveWithinTheViewMakesNothing) {
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(png))});
    // The last argument marks a move within the view. It returns false before any prompt, so no
    // script is needed here.
    EXPECT_FALSE(view->OnDrop(files, false, true));
    EXPECT_TRUE(doc->OleItems().empty());

    Play("click active 1 1 0\nclick active 2 3 0\n");
    // With the second argument true the dropped file becomes a link, as the check on the item
    // below shows.
    EXPECT_TRUE(view->OnDrop(files, true, false));
    ZVCntrItem* item = OnlyItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsLinked());
    EXPECT_EQ(view->GetSelected(), item) << "a dropped object is selected";

    // A drop whose placement is escaped leaves nothing more.
    Play("escape\n");
    EXPECT_FALSE(view->OnDrop(files, false, false));
    // The one item left is the link from the earlier drop; the escaped drop added nothing to it.
    EXPECT_EQ(doc->OleItems().size(), 1u);
}

TEST_F(OlePlacement, OleEntityCreateMakesAnObjectFromTheClipboardWithTheValuesGiven) {
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    ZVMatrix m;
    m.Translate(ZVCoord(7, 1, 0));
    chooser.emptyClipboard = true;
    // With no clipboard data there is nothing to build from, so the result is null and no entity
    // is made.
    EXPECT_EQ(view->OleEntityCreate(false, 2, 1, nullptr, nullptr, 1, 1, ZVEntityAttrib(), m, nullptr, nullptr), nullptr);
    chooser.emptyClipboard = false;
    chooser.clipboard.setImageData(image);
    // No script is played, because size and position come from the arguments and not from corners.
    // The entity is 2 wide at x = 7, while the item keeps the image's 16 pixels.
    ZVOleEntity* entity = view->OleEntityCreate(false, 2, 1, nullptr, nullptr, 1, 1, ZVEntityAttrib(), m, nullptr, nullptr);
    ASSERT_NE(entity, nullptr);
    EXPECT_NEAR(entity->GetWidth(), 2, kTol);
    EXPECT_NEAR(entity->GetMatrix().GetOffset().x(), 7, kTol);
    ZVCntrItem* item = OnlyItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->EntityId(), entity->GetID());
    EXPECT_EQ(item->Width(), 16);
    EXPECT_TRUE(level->contains_entity(entity));
}

TEST_F(OlePlacement, PastingIsOfferedOnlyForDataThatMakesObjects) {
    struct Case {
        const char* what;
        std::function<void(QMimeData&)> fill;
        bool enabled;
    };
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const Case cases[] = {
        {"a picture", [&](QMimeData& d) { d.setImageData(image); }, true},
        {"a file", [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(QString::fromStdString(png))}); }, true},
        {"text", [](QMimeData& d) { d.setText("words"); }, false},
        {"nothing", [](QMimeData&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Setting one kind of data on a QMimeData leaves the other kinds in place, so without this
        // the picture of the first case would still be there for the text case.
        chooser.clipboard.clear();
        c.fill(chooser.clipboard);
        for (unsigned id : {ZVPartViewCore::kPasteObject, ZVPartViewCore::kPasteSpecial}) {
            ZVCmdUI ui;
            ui.id = id;
            // True means the view answered for this command; whether it is offered is in the
            // enabled flag. Both paste commands must give the same answer.
            ASSERT_TRUE(view->OnUpdateCommand(ui));
            EXPECT_EQ(ui.enabled, c.enabled) << id;
        }
    }
}

// Opening the selected object hands a private copy to the desktop's opener; the copy's changes
// come back into the part. Programs are never handed over.
TEST_F(OlePlacement, OpenObjectHandsACopyToTheOpenerAndTakesItsChangesBack) {
    std::vector<QUrl> opened;
    // Stands in for the desktop's opener, so no program starts. It records the URL and reports
    // success.
    ZVOleEditSession::SetOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    const std::string note = dir / "note.txt";
    std::ofstream(note) << "first";
    chooser.clipboard.setUrls({QUrl::fromLocalFile(QString::fromStdString(note))});
    // Pasting leaves the new object selected, and that selection is what the open command at the
    // end of the script works on.
    Play("command 43655\nclick active 1 1 0\nclick active 3 2 0\ncommand 57872\n");
    Player()->Play(core);
    ZVCntrItem* item = OnlyItem();
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(opened.size(), 1u);
    const std::string copy = opened.front().toLocalFile().toStdString();
    EXPECT_NE(copy, note);
    EXPECT_EQ(std::filesystem::path(copy).filename(), "note.txt");
    {
        // The inner block closes this stream before the copy is written again below.
        std::ifstream in(copy);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), "first");
    }
    // The temporary stream is flushed and closed at the end of the statement, so the full text is
    // on disk before the changes are taken back. The new text has 14 characters against 5, so the
    // stored size must change as well as the bytes.
    std::ofstream(copy, std::ios::trunc) << "second, longer";
    ASSERT_NE(item->EditSession(), nullptr);
    EXPECT_TRUE(item->EditSession()->TakeBackChanges());
    // The native stream wraps the file in a package, so only the slice given by the package's data
    // offset and size is compared with the text.
    const auto& bytes = item->Storage()->FindStream(ZVOleObjectData::kNativeStream)->bytes;
    const auto package = ZVOleObjectData::ReadPackage(bytes);
    ASSERT_TRUE(package);
    EXPECT_EQ(std::string(bytes.begin() + package->dataOffset, bytes.begin() + package->dataOffset + package->dataSize),
              "second, longer");

    // A script embedded as a file is refused with the reason; nothing reaches the opener.
    doc->OleItems().clear();
    const std::string script = dir / "run.txt";
    // The name ends in .txt like the note that was opened above, so the extension can't be what
    // gets this one refused.
    std::ofstream(script) << "#!/bin/sh\necho hi\n";
    chooser.clipboard.setUrls({QUrl::fromLocalFile(QString::fromStdString(script))});
    const std::size_t before = boxes->Shown().size();
    Play("command 43655\nclick active 1 1 0\nclick active 3 2 0\ncommand 57872\n");
    Player()->Play(core);
    // Still the single URL from the first half of the test.
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(boxes->Shown().size(), before + 1);
    EXPECT_NE(boxes->Shown().back().text.find("program"), std::string::npos) << boxes->Shown().back().text;
    // The opener holds a reference to the local list, so it is removed before that list goes out
    // of scope.
    ZVOleEditSession::SetOpener(nullptr);
}

}  // namespace
