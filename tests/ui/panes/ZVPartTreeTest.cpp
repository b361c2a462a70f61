// The part tree pane: a design file of three parts opened, closed, reloaded, made, renamed and
// deleted from the tree, layouts following their parts, the one active row following the active
// part window, and edits refused while the database is locked.
#include "tests/ui/ZVFrameFixture.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/controls/ZVImageLists.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVLayout.h"
#include "services/ZVWinApp.h"
#include "ui/ZVPartFrame.h"
#include "ui/panes/ZVPartTree.h"
#include "ui/panes/ZVPartTreeFileNode.h"
#include "ui/panes/ZVPartTreeLayoutNode.h"
#include "ui/panes/ZVPartTreePartNode.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// These tests drive the part tree of a main frame through its commands, label edits and keyboard,
// then compare the rows with the design file and with the message boxes shown. The fixture saves a
// file of three parts and opens it again through the document template that the frame uses. A
// command run from the tree shows in the rows at once, while a change made directly on a document
// is followed by a Sync or a Turn before the rows are read. The local frame class gives fixed
// answers for its overrides, so a part window can be made active without the rest of the program.
class TestPartFrame : public ZVPartFrame {
public:
    using ZVPartFrame::ZVPartFrame;
    bool IsLayoutFrame() const override { return false; }
    int GetTabWidth() const override { return 0; }
    void SetTabWidth(int) override {}
};

// The pointers file and tree own nothing: the tree belongs to the frame, and file is not used
// again once a test has closed the design file.
class ZVPartTreeTest : public ZVFrameFixture {
protected:
    void SetUp() override {
        // The image lists exist before the frame is made and are released only after it is gone,
        // so they cover the whole life of the rows that index into them.
        ZVImageLists::Create();
        path = dir / "gear.zvd";
        {
            // The block ends this handle before the same path is opened below, so the tests work
            // on what was read back from disk. Its parts are then stored but not open, and every
            // row starts closed.
            auto made = ZVDesignFileDoc::OnNewDocument();
            for (const char* name : {"Bracket", "Plate", "Shaft"})
                ASSERT_TRUE(made->OnOpenPart(name, ZVDesignFileDoc::OpenOrCreate).ok());
            ASSERT_TRUE(made->SaveAs(path).ok());
        }
        frame = MakeFrame();
        frame->Core().SetDesignFiles(&docs);
        frame->show();
        auto opened = docs.OpenDesignFile(path, {}, false);
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        file = *opened;
        tree = frame->PartTree();
        // The explicit Sync fills the tree without waiting for an idle moment in the event loop.
        tree->Sync();
        ASSERT_EQ(tree->Files().size(), 1u);
    }
    void TearDown() override {
        frame.reset();  // the tree goes before the files it shows
        ZVImageLists::Release();
    }

    // Needs at least one file in the tree, and means the first one even after a test adds another.
    ZVPartTreeFileNode& FileRow() { return *tree->Files().front(); }
    // Looks the row up afresh on each call, so a test need not hold a row pointer across a delete
    // or a close.
    ZVPartTreePartNode* Part(const std::string& name) { return FileRow().FindPart(name); }
    std::vector<std::string> Labels(const ZVPartTreeNode& node) {
        std::vector<std::string> out;
        for (const auto& child : node.Children()) out.push_back(child->Label().toStdString());
        return out;
    }
    // RunCommand takes only an id and works on the selection, so the node is selected first. The
    // result says whether the command was taken, not whether anything changed: a deletion answered
    // No and a cancelled file choice both return true.
    bool Run(const ZVPartTreeNode* node, unsigned id) {
        tree->Select(node);
        return tree->RunCommand(id);
    }
    // Ends a label edit without opening an editor. A null text stands for a cancelled edit, which
    // is different from an empty string, and the result tells whether the new label was accepted.
    bool Rename(const ZVPartTreeNode* node, const QString* text) {
        return tree->EndLabelEdit(node->Item(), text);
    }
    // The rows shown bold, by label.
    std::vector<std::string> Bold() {
        // Collects every bold row instead of stopping at the first, so a row that failed to lose
        // its bold makes the comparison fail.
        std::vector<std::string> out;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->font(0).bold()) out.push_back((*it)->text(0).toStdString());
        return out;
    }
    TestPartFrame* Window(ZVPartDoc* part) {
        auto* window = new TestPartFrame(part);
        // The area takes ownership of the window. The same pointer can be passed to
        // setActiveSubWindow because the frame is itself an MDI subwindow, so no wrapper is put
        // around it.
        frame->MdiArea()->addSubWindow(window);
        window->show();
        frame->MdiArea()->setActiveSubWindow(window);
        return window;
    }

    // Declared before the frame, so that even plain member destruction, which runs in reverse
    // order, would take the frame down first.
    ZVDFDocTemplate docs;
    std::unique_ptr<ZVMainFrame> frame;
    ZVDesignFileDoc* file = nullptr;
    ZVPartTree* tree = nullptr;
    std::string path;
};

using Names = std::vector<std::string>;

// For comparing the names in a file's list where their order after a rename is not part of the
// test.
Names Sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ZVPartTreeTest, AFileOfThreePartsOpensClosesAndReloadsItsParts) {
    // The file's name, its whole path in the tooltip.
    EXPECT_EQ(FileRow().Label().toStdString(), std::filesystem::path(path).filename().string());
    EXPECT_EQ(FileRow().Item()->toolTip(0).toStdString(),
              std::filesystem::absolute(path).lexically_normal().string());
    EXPECT_EQ(FileRow().ImageIndex(), ZVPartTreeNode::ImageFile);
    ASSERT_EQ(Labels(FileRow()), (Names{"Bracket", "Plate", "Shaft"}));
    for (const auto& row : FileRow().Children()) {
        EXPECT_EQ(row->ImageIndex(), ZVPartTreeNode::ImageClosedPart);
        // The menu index follows the state of the part: 9 while it is only stored, 3 once it is
        // open.
        EXPECT_EQ(row->MenuIndex(), 9);
    }

    ASSERT_TRUE(Run(Part("Plate"), ZVPartTree::OpenPart));
    ZVPartDoc* plate = file->GetPart("Plate");
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(Part("Plate")->Document(), plate);
    EXPECT_EQ(Part("Plate")->ImageIndex(), ZVPartTreeNode::ImageOpenPart);
    EXPECT_EQ(Part("Plate")->MenuIndex(), 3);

    // The flag serves as a marker: it can only be gone afterwards if the reload dropped the state
    // in memory.
    plate->SetModifiedFlag();
    ASSERT_TRUE(Run(Part("Plate"), ZVPartTree::ReloadPart));
    // The part is asked for again because a reload may put another document in place of the one
    // plate points to.
    ASSERT_NE(file->GetPart("Plate"), nullptr);
    EXPECT_FALSE(file->GetPart("Plate")->IsModified()) << "read again from the file";
    EXPECT_EQ(Part("Plate")->Document(), file->GetPart("Plate"));

    ASSERT_TRUE(Run(Part("Plate"), ZVPartTree::ClosePart));
    EXPECT_EQ(file->GetPart("Plate"), nullptr);
    EXPECT_EQ(Part("Plate")->Document(), nullptr);
    EXPECT_EQ(Part("Plate")->ImageIndex(), ZVPartTreeNode::ImageClosedPart);
    EXPECT_FALSE(Run(Part("Plate"), ZVPartTree::ClosePart)) << "a part that is not open";

    // A part closed elsewhere than in the tree shows closed at the next idle moment.
    ASSERT_TRUE(file->OnOpenPart("Shaft").ok());
    // The part was opened through the file, behind the tree's back, so this Sync plays the part of
    // the idle moment.
    tree->Sync();
    EXPECT_EQ(Part("Shaft")->ImageIndex(), ZVPartTreeNode::ImageOpenPart);
    // Zero is the success value here.
    EXPECT_EQ(file->OnClosePart("Shaft", true), 0);
    tree->Sync();
    EXPECT_EQ(Part("Shaft")->ImageIndex(), ZVPartTreeNode::ImageClosedPart);

    ASSERT_TRUE(Run(&FileRow(), ZVPartTree::CloseFile));
    EXPECT_TRUE(docs.GetDesignFiles().empty());
    EXPECT_TRUE(tree->Files().empty());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

TEST_F(ZVPartTreeTest, NewPartsComeFromTheDefaultTemplateOrTheOneChosen) {
    const std::string templ = dir / "marked.zvt";
    {
        auto t = ZVDesignFileDoc::OnNewDocument();
        ZVPartDoc* part = t->OnOpenPart("Template", ZVDesignFileDoc::OpenOrCreate).value();
        // An unusual depth marks the template, so a part made from it can be told from one made
        // from the default.
        part->Record().depth = 4.5;
        ASSERT_TRUE(t->SaveAs(templ).ok());
    }
    ASSERT_TRUE(Run(&FileRow(), ZVPartTree::NewPart));
    ASSERT_EQ(FileRow().Children().size(), 4u);
    // The program picks the new part's name, so the test reads it from the end of the list instead
    // of assuming one.
    const std::string first = file->GetPartsList().back();
    EXPECT_EQ(Labels(FileRow()).back(), first);
    EXPECT_NE(Part(first)->Document(), nullptr) << "made and shown";

    // A cancelled choice makes nothing; a chosen template gives its part.
    docs.SetFilePrompt([](const ZVFilePromptRequest&, std::string&) { return false; });
    // The command still counts as handled when the choice is cancelled; the unchanged count of
    // four rows shows that nothing was made.
    EXPECT_TRUE(Run(&FileRow(), ZVPartTree::NewFromTemplate));
    EXPECT_EQ(FileRow().Children().size(), 4u);
    // This prompt stands in for the file dialog: it hands back the template's path through chosen,
    // and true means the choice was confirmed.
    docs.SetFilePrompt([&](const ZVFilePromptRequest& request, std::string& chosen) {
        EXPECT_TRUE(request.open);
        chosen = templ;
        return true;
    });
    ASSERT_TRUE(Run(&FileRow(), ZVPartTree::NewFromTemplate));
    ASSERT_EQ(FileRow().Children().size(), 5u);
    ZVPartDoc* fromTemplate = file->GetPart(file->GetPartsList().back());
    ASSERT_NE(fromTemplate, nullptr);
    // The depth of 4.5 set in the template has arrived, so the part was copied from the chosen
    // file.
    EXPECT_DOUBLE_EQ(fromTemplate->Record().depth, 4.5);
    EXPECT_EQ(Part(file->GetPartsList().back())->Document(), fromTemplate);
}

TEST_F(ZVPartTreeTest, ARenameKeepsTheLabelUnlessTheFileTakesTheName) {
    // The texts are named variables because the cases hold pointers to them, which lets a null
    // pointer mean a cancelled edit beside the empty text that is refused with a message.
    const QString own("Plate"), other("Shaft"), empty(""), tooLong(QString(40, 'x')), bad("a/b"),
        fresh("Gear");
    struct Case {
        const char* what;
        const QString* text;
        bool accepted;
        bool message;
    };
    // The accepted case has to stay last: it turns Plate into Gear, and the cases before it expect
    // the row to read Plate still.
    const Case cases[] = {
        {"cancelled edit", nullptr, false, false},
        {"its own name", &own, false, false},
        {"another part's name", &other, false, true},
        {"empty", &empty, false, true},
        {"longer than a storage name", &tooLong, false, true},
        {"a path separator", &bad, false, true},
        {"a free name", &fresh, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the boxes in each round makes the count below belong to this case alone.
        boxes->Clear();
        ZVPartTreePartNode* row = Part("Plate") ? Part("Plate") : Part("Gear");
        const Names before = file->GetPartsList();
        EXPECT_EQ(Rename(row, c.text), c.accepted);
        if (c.message) {
            ASSERT_EQ(boxes->Shown().size(), 1u);
            // Finding the text at position 0 makes this a test of how the message starts; the
            // reason that follows it is left open.
            EXPECT_EQ(
                boxes->Shown()[0].text.rfind("The name " + c.text->toStdString() + " cannot be used", 0), 0u)
                << boxes->Shown()[0].text;
        } else {
            EXPECT_TRUE(boxes->Shown().empty());
        }
        // A refusal must leave both sides alone, the names in the file and the label on the row.
        if (!c.accepted) {
            EXPECT_EQ(file->GetPartsList(), before);
            EXPECT_EQ(row->Label(), "Plate");
        }
    }
    // The row keeps its place; the file lists the new name.
    EXPECT_EQ(Labels(FileRow()), (Names{"Bracket", "Gear", "Shaft"}));
    EXPECT_EQ(Sorted(file->GetPartsList()), (Names{"Bracket", "Gear", "Shaft"}));
}

TEST_F(ZVPartTreeTest, TheLabelEditorRenamesOnEnterAndKeepsTheLabelOnEscape) {
    // The window is activated and the tree given the focus before the label editor opens, as it
    // would be for a person typing.
    frame->activateWindow();
    tree->setFocus();
    struct Case {
        const char* what;
        int key;
        const char* want;
    };
    // Both rounds type the same text, so only the key decides the outcome. Escape comes first
    // because it leaves the row named Plate, which the second round looks up.
    const Case cases[] = {{"escape", Qt::Key_Escape, "Plate"}, {"enter", Qt::Key_Return, "Disc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVPartTreePartNode* row = Part("Plate");
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(Run(row, ZVPartTree::RenameNode));
        // The editor is found as a child of the tree, which holds no other line edit.
        auto* editor = tree->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(frame->Core().GetAccelState(), ZVS::AccelTreeLabel);
        editor->setText("Disc");
        QTest::keyClick(editor, Qt::Key(c.key));
        Turn();
        // Deferred deletion is carried out now, so that the next search for an editor cannot find
        // the one just closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed editor
        // The row is read by its position, which also checks that a rename does not move it from
        // second place.
        EXPECT_EQ(FileRow().Children()[1]->Label().toStdString(), c.want);
    }
    EXPECT_EQ(Sorted(file->GetPartsList()), (Names{"Bracket", "Disc", "Shaft"}));
    // A design file's row cannot be renamed.
    tree->Select(&FileRow());
    EXPECT_FALSE(tree->RunCommand(ZVPartTree::RenameNode));
    EXPECT_EQ(tree->findChild<QLineEdit*>(), nullptr);
}

TEST_F(ZVPartTreeTest, DeletingAPartAskedNoDoesNothingAndYesTakesItOutOfTheFileAtOnce) {
    // The answer is queued before the command runs, because the question is asked and answered
    // inside that call.
    boxes->QueueAnswer(ZVID::No);
    ASSERT_TRUE(Run(Part("Plate"), ZVPartTree::DeleteNode));
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find("Plate"), std::string::npos);
    EXPECT_EQ(file->GetPartsList(), (Names{"Bracket", "Plate", "Shaft"}));
    EXPECT_EQ(Labels(FileRow()), (Names{"Bracket", "Plate", "Shaft"}));

    // The part is opened first this time, so the deletion also has to deal with a loaded document
    // and not just a stored part.
    ASSERT_TRUE(file->OnOpenPart("Plate").ok());
    tree->Sync();
    boxes->QueueAnswer(ZVID::Yes);
    ASSERT_TRUE(Run(Part("Plate"), ZVPartTree::DeleteNode));
    EXPECT_EQ(file->GetPartsList(), (Names{"Bracket", "Shaft"}));
    EXPECT_EQ(Labels(FileRow()), (Names{"Bracket", "Shaft"}));
    EXPECT_EQ(file->GetPart("Plate"), nullptr);
    // No save was needed: closed without saving, the file on disk no longer holds it.
    boxes->QueueAnswer(ZVID::No);
    ASSERT_TRUE(Run(&FileRow(), ZVPartTree::CloseFile));
    ASSERT_TRUE(docs.GetDesignFiles().empty());
    // A second document reads the path directly, after the first has been closed, so nothing kept
    // in memory can hide what is on disk.
    auto reread = ZVDesignFileDoc::OnOpenDocument(path, false);
    ASSERT_TRUE(reread.ok()) << reread.error().message;
    EXPECT_EQ((*reread)->GetPartsList(), (Names{"Bracket", "Shaft"}));
}

TEST_F(ZVPartTreeTest, LayoutsAppearAndVanishWithTheirParts) {
    ZVLayout sheet, detail;
    sheet.SetName("Sheet 1");
    detail.SetName("Detail");
    ASSERT_TRUE(Run(Part("Bracket"), ZVPartTree::OpenPart));
    ZVPartDoc* bracket = file->GetPart("Bracket");
    ASSERT_NE(bracket, nullptr);
    EXPECT_TRUE(Part("Bracket")->Children().empty());

    // Layout mode together with an active layout is enough for the Sync to give that layout a row.
    bracket->SetLayoutMode(true);
    bracket->SetActiveLayout(&sheet);
    tree->Sync();
    ASSERT_EQ(Labels(*Part("Bracket")), (Names{"Sheet 1"}));
    // The second row is added by hand, since this layout is never made the active one.
    Part("Bracket")->AddLayoutNode(detail);
    ASSERT_EQ(Labels(*Part("Bracket")), (Names{"Sheet 1", "Detail"}));
    auto* row = static_cast<ZVPartTreeLayoutNode*>(Part("Bracket")->Children()[0].get());
    EXPECT_EQ(row->ImageIndex(), ZVPartTreeNode::ImageLayout);
    EXPECT_EQ(row->MenuIndex(), 4);

    // Renaming: its own name is no change (no message); another layout's name is refused.
    const QString same("Sheet 1"), taken("detail"), fresh("Front");
    EXPECT_FALSE(Rename(row, &same));
    EXPECT_TRUE(boxes->Shown().empty());
    // The typed name is detail and the other layout is called Detail, so the comparison ignores
    // case.
    EXPECT_FALSE(Rename(row, &taken));
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, "The name detail is already used by a layout of this part.");
    EXPECT_EQ(sheet.GetName(), "Sheet 1");
    EXPECT_TRUE(Rename(row, &fresh));
    EXPECT_EQ(sheet.GetName(), "Front");
    EXPECT_EQ(row->Label(), "Front");

    // Deleted from the tree: out of the part at once, no question, the part back on its model.
    boxes->Clear();
    // The row is gone after this command, so from here on the test reads labels through Part
    // instead of through row.
    ASSERT_TRUE(Run(row, ZVPartTree::DeleteNode));
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(Labels(*Part("Bracket")), (Names{"Detail"}));
    // The deleted layout was the active one. The remaining Detail row does not keep the part in
    // layout mode.
    EXPECT_FALSE(bracket->InLayoutMode());

    // The part closes: its layout rows go with it.
    ASSERT_TRUE(Run(Part("Bracket"), ZVPartTree::ClosePart));
    EXPECT_TRUE(Part("Bracket")->Children().empty());
}

TEST_F(ZVPartTreeTest, ThePartsOwnSheetsHaveRowsThatFollowUndo) {
    ZVPartDoc* bracket = file->OnOpenPart("Bracket").value();
    ZVStore& store = bracket->GetGDoc(false);
    // Makes a sheet that the part itself holds: it is created in the part's store and entered in
    // its database, so undo can take it back, unlike the layouts on the stack in the other tests.
    auto sheet = [&](const char* name) {
        ZVLayout* made = store.create<ZVLayout>(1.0, 0L, name, "", true, 11.0, 8.5, true);
        bracket->GetDatabase()->add_layout(made);
        return made;
    };
    ZVLayout* front = sheet("Front");
    sheet("Detail");
    // Both sheets are made before the state is noted, so they belong to the same undo step.
    store.note_state();
    tree->Sync();
    EXPECT_EQ(Labels(*Part("Bracket")), (Names{"Front", "Detail"}));

    // A name another sheet of the part has is refused by the sheet even without a row of its own.
    ZVLayout* hidden = store.create<ZVLayout>(1.0, 0L, "Hidden", "", true, 11.0, 8.5, true);
    bracket->GetDatabase()->add_layout(hidden);
    const QString taken("Hidden");
    // There must be no Sync between adding Hidden and this rename, or the tree would have a row
    // for it and the case would test something else.
    EXPECT_FALSE(Rename(Part("Bracket")->FindLayout(front), &taken));
    EXPECT_EQ(front->GetName(), "Front");
    EXPECT_EQ(boxes->Shown().size(), 1u);
    // Taken out again so that the row lists checked below hold only Front and Detail.
    bracket->GetDatabase()->remove_layout(hidden);
    store.note_state();

    ASSERT_TRUE(Run(Part("Bracket")->FindLayout(front), ZVPartTree::DeleteNode));
    EXPECT_EQ(Labels(*Part("Bracket")), (Names{"Detail"}));
    // Noting the state after the deletion makes it a step of its own, so the single Undo brings
    // back just that sheet.
    store.note_state();
    ASSERT_TRUE(bracket->Undo());
    tree->Sync();
    // The restored sheet gets a new row at the end, hence Detail before Front.
    EXPECT_EQ(Labels(*Part("Bracket")), (Names{"Detail", "Front"}));
    // Undone to before the sheets were made: their rows go.
    while (bracket->Undo()) {
    }
    // Undo returns false once nothing is left to take back, which ends the loop. This one Sync has
    // to catch up with all of those steps together.
    tree->Sync();
    EXPECT_TRUE(Part("Bracket")->Children().empty()) << Labels(*Part("Bracket")).size();
}

TEST_F(ZVPartTreeTest, OnlyTheRowOfTheActiveWindowIsBold) {
    ZVPartDoc* a = file->OnOpenPart("Bracket").value();
    ZVPartDoc* b = file->OnOpenPart("Shaft").value();
    tree->Sync();
    // Both parts are open but have no window yet: being open does not make a row active.
    EXPECT_TRUE(Bold().empty());
    EXPECT_EQ(tree->ActiveNode(), nullptr);

    TestPartFrame* wa = Window(a);
    tree->Sync();
    EXPECT_EQ(Bold(), (Names{"Bracket"}));
    // The cast gives both sides the same pointer type for the comparison.
    EXPECT_EQ(tree->ActiveNode(), static_cast<ZVPartTreeNode*>(Part("Bracket")));
    // The new window becomes the active one, so the bold has to leave Bracket as well as arrive at
    // Shaft.
    TestPartFrame* wb = Window(b);
    tree->Sync();
    EXPECT_EQ(Bold(), (Names{"Shaft"}));
    EXPECT_TRUE(Part("Shaft")->IsActive());
    EXPECT_FALSE(Part("Bracket")->IsActive());

    // A part that shows a layout: the layout's row.
    ZVLayout sheet;
    sheet.SetName("Sheet 1");
    b->SetLayoutMode(true);
    b->SetActiveLayout(&sheet);
    tree->Sync();
    EXPECT_EQ(Bold(), (Names{"Sheet 1"}));
    EXPECT_EQ(tree->ActiveNode(), static_cast<ZVPartTreeNode*>(Part("Shaft")->FindLayout(&sheet)));
    // Deleting the active layout drops its row, and the bold falls back to the row of the part. It
    // also detaches the local sheet before it goes out of scope.
    b->DeleteLayout(&sheet);
    tree->Sync();
    EXPECT_EQ(Bold(), (Names{"Shaft"}));

    frame->MdiArea()->setActiveSubWindow(wa);
    tree->Sync();
    EXPECT_EQ(Bold(), (Names{"Bracket"}));
    // Deleting the windows leaves both parts open, so what clears the mark is the loss of the
    // window and not the closing of a part.
    delete wa;
    delete wb;
    tree->Sync();
    EXPECT_TRUE(Bold().empty());
    EXPECT_EQ(tree->ActiveNode(), nullptr);
}

TEST_F(ZVPartTreeTest, EditsAreRefusedWhileTheDatabaseIsLocked) {
    ZVLayout sheet;
    sheet.SetName("Sheet 1");
    ZVPartDoc* bracket = file->OnOpenPart("Bracket").value();
    tree->Sync();
    Part("Bracket")->AddLayoutNode(sheet);
    const QString fresh("Gear"), freshSheet("Front");
    {
        // The lock lasts until the end of this block.
        ZVDBLock lock;
        // With Yes waiting, a deletion that got as far as its question would go through. The
        // refusal has to come earlier, and the check for no boxes below confirms that nothing was
        // asked.
        boxes->QueueAnswer(ZVID::Yes);
        EXPECT_FALSE(Run(Part("Plate"), ZVPartTree::DeleteNode));
        EXPECT_FALSE(Rename(Part("Plate"), &fresh));
        EXPECT_FALSE(Rename(Part("Bracket")->FindLayout(&sheet), &freshSheet));
        EXPECT_FALSE(Run(&FileRow(), ZVPartTree::NewPart));
        EXPECT_FALSE(Run(Part("Bracket"), ZVPartTree::ClosePart));
        EXPECT_FALSE(Run(&FileRow(), ZVPartTree::CloseFile));
        EXPECT_FALSE(Run(Part("Plate"), ZVPartTree::RenameNode));
        EXPECT_EQ(tree->findChild<QLineEdit*>(), nullptr) << "no label edit starts";
        EXPECT_TRUE(boxes->Shown().empty());
    }
    // These checks run after the lock has ended, so they would also catch a change that was merely
    // put off until then.
    EXPECT_EQ(file->GetPartsList(), (Names{"Bracket", "Plate", "Shaft"}));
    EXPECT_EQ(Labels(FileRow()), (Names{"Bracket", "Plate", "Shaft"}));
    EXPECT_EQ(sheet.GetName(), "Sheet 1");
    EXPECT_EQ(file->GetPart("Bracket"), bracket);
    EXPECT_EQ(docs.GetDesignFiles().size(), 1u);
    // Unlocked, the same rename goes through.
    EXPECT_TRUE(Rename(Part("Plate"), &fresh));
}

TEST_F(ZVPartTreeTest, EachKindOfRowHasItsMenu) {
    struct Case {
        const char* what;
        const ZVPartTreeNode* node;
        std::vector<unsigned> ids;
    };
    ASSERT_TRUE(file->OnOpenPart("Shaft").ok());
    // The rows must be up to date before the table is built, because the cases keep pointers to
    // them and the menu depends on whether the part is open.
    tree->Sync();
    const Case cases[] = {
        {"design file", &FileRow(), {43670, 43662, 57603, 57602, 43674}},
        {"stored part", Part("Bracket"), {43651, 43689, 43647, 43677}},
        {"open part",
         Part("Shaft"),
         {43651, 43726, 43688, 43689, 43647, 43677, 43680, 43686, 43685, 43687, 43663}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree->Select(c.node);
        std::unique_ptr<QMenu> menu = tree->MakeContextMenu(*c.node);
        ASSERT_NE(menu, nullptr);
        std::vector<unsigned> ids;
        // Separators carry no command and are skipped. The ids are compared as a list, so their
        // order in the menu counts too.
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) ids.push_back(action->data().toUInt());
        EXPECT_EQ(ids, c.ids);
    }
    // The reference commands need a saved file: an untitled one greys them.
    auto* untitled = docs.AddNewDesignFile(ZVDesignFileDoc::OnNewDocument());
    ASSERT_TRUE(untitled->OnOpenPart("P", ZVDesignFileDoc::OpenOrCreate).ok());
    tree->Sync();
    ZVPartTreeFileNode* row = tree->FindFile(untitled);
    ASSERT_NE(row, nullptr);
    // With no path to take a name from, the row shows the document's title.
    EXPECT_EQ(row->Label().toStdString(), untitled->GetTitle());
    tree->Select(row->FindPart("P"));
    EXPECT_FALSE(tree->IsCommandEnabled(ZVPartTree::HideReferences));
    EXPECT_FALSE(tree->IsCommandEnabled(ZVPartTree::UnsuppressReferences));
    // Placing a reference to a part of an unsaved file says why it cannot.
    boxes->Clear();
    // The command counts as handled although no reference is placed, because it answers with a
    // message.
    EXPECT_TRUE(tree->RunCommand(ZVPartTree::PlaceReference));
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, ZVWinApp::LoadString(ZVPartTree::kNoPathForReference));
    // A command whose dialog nobody filled in (the document windows do in the program) does nothing.
    tree->Select(row);
    EXPECT_FALSE(tree->RunCommand(ZVPartTree::FileProperties));
}

TEST_F(ZVPartTreeTest, TheTreeBlocksTheAcceleratorsWhileItHasTheKeyboard) {
    ZVMainFrameCore& core = frame->Core();
    frame->activateWindow();
    // Keyboard focus is only given within the active window, so the frame is made active before
    // any focus is moved.
    QApplication::setActiveWindow(frame.get());
    // A widget outside the tree is needed for the focus to start from and to return to.
    QLineEdit* outside = new QLineEdit(frame->MdiArea());
    outside->show();
    outside->setFocus();
    (void)core.SetAccelState(ZVS::AccelNone);
    tree->setFocus();
    Turn();
    ASSERT_TRUE(tree->hasFocus());
    EXPECT_EQ(core.GetAccelState(), ZVS::AccelTree);
    // On gaining the focus the tree keeps the state it replaced; -1 further down means that
    // nothing is saved.
    EXPECT_EQ(tree->SavedAccelState(), int(ZVS::AccelNone));
    ASSERT_TRUE(Run(Part("Bracket"), ZVPartTree::RenameNode));
    Turn();
    // The states nest: None becomes the tree's on focus and the label's during an edit, then
    // Escape goes back to the tree's and leaving the tree goes back to None.
    EXPECT_EQ(core.GetAccelState(), ZVS::AccelTreeLabel);
    QTest::keyClick(tree->findChild<QLineEdit*>(), Qt::Key_Escape);
    Turn();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(core.GetAccelState(), ZVS::AccelTree);
    outside->setFocus();
    Turn();
    EXPECT_EQ(core.GetAccelState(), ZVS::AccelNone);
    EXPECT_EQ(tree->SavedAccelState(), -1);
}

TEST_F(ZVPartTreeTest, APartEditedInContextIsMarkedUntilTheEditEnds) {
    ZVPartDoc* owner = file->OnOpenPart("Bracket").value();
    ZVPartDoc* shown = file->OnOpenPart("Shaft").value();
    ZVPartRef* ref = owner->GetGDoc(false).create<ZVPartRef>(nullptr, ZVMatrix());
    owner->GetActiveLevel(true)->add_entity(ref);
    // The name resolves to the Shaft of the same file, as the check on the referenced document
    // confirms.
    ref->SetReferencedPart("#Shaft", true);
    ASSERT_EQ(ref->LoadRefPart(false), 0);
    ASSERT_EQ(ref->GetPartRefDoc(), shown);
    owner->NoteState();
    tree->Sync();
    // Being open and referenced is not enough for the mark; the edit has to begin.
    EXPECT_FALSE(Part("Shaft")->InContext());

    owner->BeginInContextEdit({g_ptr<ZVPartRef>(ref, 2)});
    Turn();  // the notice has the tree look again
    EXPECT_TRUE(Part("Shaft")->InContext());
    EXPECT_TRUE(Part("Shaft")->Item()->font(0).italic());
    // The mark goes to the part being edited, not to the one that owns the reference.
    EXPECT_FALSE(Part("Bracket")->InContext());
    owner->EndInContextEdit();
    Turn();
    EXPECT_FALSE(Part("Shaft")->InContext());
    EXPECT_FALSE(Part("Shaft")->Item()->font(0).italic());
}

}  // namespace
