// The level picker over a part: the items' texts, images and the active level's mark, typed text
// resolved with and without a transaction, multiple mode, and the drop-down tree driven by keys
// and the mouse (Escape, Enter, the expand button, the combo's arrow keys).
#include "dialog/controls/ZVImageLists.h"
#include "dialog/controls/ZVLevelCombo.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_levelpick_tests"));

quintptr Data(const ZVLevel* level) {
    return reinterpret_cast<quintptr>(level);
}

// A part with levels 1 "Geometry" (children 1.1 "Holes" and 1.2 "Hidden"), 3 "Notes", 5 without a
// name and 12 only where a test makes it; the pickers sit in a dialog.
class LevelComboTest : public EntityDb {
protected:
    void SetUp() override {
        ZVImageLists::Create();
        notes = TopLevel(3, "Notes");
        geometry = TopLevel(1, "Geometry");
        holes = ChildLevel(geometry, 1, "Holes");
        hidden = ChildLevel(geometry, 2, "Hidden");
        nameless = TopLevel(5, "");
        dialog.setLayout(new QVBoxLayout);
    }
    void TearDown() override { ZVImageLists::Release(); }

    // A picker in the dialog, editable unless told otherwise, initialised with the text.
    ZVLevelCombo& Picker(const std::string& text = "", bool multiple = false, bool editable = true,
                         int width = 0, int height = 0) {
        auto* combo = new ZVLevelCombo(&doc(), multiple, &dialog);
        combo->setEditable(editable);
        dialog.layout()->addWidget(combo);
        combo->SetLevelNumberString(text);
        combo->Init(0, width, height);
        return *combo;
    }
    static void Type(ZVLevelCombo& combo, const QString& text) {
        combo.lineEdit()->selectAll();
        QTest::keyClicks(combo.lineEdit(), text);
    }
    std::size_t LevelCount() { return db()->level_list_size(); }

    QDialog dialog;
    ZVLevel* notes = nullptr;
    ZVLevel* geometry = nullptr;
    ZVLevel* holes = nullptr;
    ZVLevel* hidden = nullptr;
    ZVLevel* nameless = nullptr;
};

TEST_F(LevelComboTest, ItemsReadNameAndNumberWithTheLevelStateImages) {
    ZVLevel* loose = TopLevel(0, "Loose");  // unnumbered: its number string is empty
    notes->SetSelectable(false);
    hidden->SetDisplayed(false);
    ASSERT_EQ(doc().SetActiveLevel(holes, nullptr), 0);
    ZVLevelCombo& combo = Picker();

    struct Case {
        ZVLevel* level;
        const char* text;
        int image;
        bool active;
    };
    for (const Case& c : std::vector<Case>{{geometry, "Geometry (1)", 0, false},
                                           {holes, "Holes (1.1)", 0, true},
                                           {hidden, "Hidden (1.2)", 2, false},
                                           {notes, "Notes (3)", 1, false},
                                           {nameless, " (5)", 0, false},
                                           {loose, "Loose", 0, false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ZVLevelCombo::ItemText(*c.level), c.text);
        EXPECT_EQ(ZVLevelCombo::ItemImage(*c.level), c.image);
        QTreeWidgetItem* item = combo.ItemOf(c.level);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(0).toStdString(), c.text);
        EXPECT_EQ(ZVTreeCtrlCombo::ItemData(item), Data(c.level));
        EXPECT_EQ(item->data(0, ZVLevelCombo::kImageRole).toInt(), c.image);
        EXPECT_EQ(item->data(0, ZVLevelCombo::kOverlayRole).toInt(), c.active ? 1 : 0);
        EXPECT_EQ(item->font(0).bold(), c.active);
        // The icon is the state's picture, with the active mark drawn over it for the active level.
        const QImage icon = item->icon(0).pixmap(16, 16).toImage();
        const ZVImageLists::List& list = ZVImageLists::LevelStates();
        const QImage expected =
            (c.active ? ZVImageLists::WithOverlay(list, c.image) : list.images[std::size_t(c.image)])
                .toImage();
        EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32),
                  expected.convertToFormat(QImage::Format_ARGB32));
    }
    // A level hidden with its parent shows as hidden too; levels sorted by number, unnumbered last.
    geometry->SetDisplayed(false);
    EXPECT_EQ(ZVLevelCombo::ItemImage(*holes), 2);
    ZVTreeCtrlCombo& tree = combo.Tree();
    ASSERT_EQ(tree.topLevelItemCount(), 4);
    const std::vector<ZVLevel*> order = {geometry, notes, nameless, loose};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ZVTreeCtrlCombo::ItemData(tree.topLevelItem(i)), Data(order[i])) << i;
    EXPECT_EQ(ZVTreeCtrlCombo::ItemData(tree.topLevelItem(0)->child(1)), Data(hidden));
}

TEST_F(LevelComboTest, TypedTextMakesALevelOnlyInATransactionOrThroughCreateLevel) {
    ZVLevelCombo& combo = Picker();
    Type(combo, "12");
    EXPECT_EQ(combo.GetLevel(), nullptr);
    EXPECT_TRUE(combo.GetLevels().empty());
    EXPECT_EQ(LevelCount(), 3u) << "nothing made outside a transaction";

    ZVLevel* made = combo.CreateLevel();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetLevelNumber(), 12);
    EXPECT_EQ(LevelCount(), 4u);
    EXPECT_EQ(combo.GetLevel(), made) << "found once it exists";

    // A name resolves as well, typed as it is: the shown item text "Notes (3)" does not complete
    // it. Inside a transaction a missing level is made on reading.
    combo.SetLevel(notes);
    Type(combo, "Notes");
    EXPECT_EQ(combo.ComboText(), "Notes");
    EXPECT_EQ(combo.GetLevel(), notes);
    Type(combo, "14");
    ZVWinApp::LockDB();
    ZVLevel* locked = combo.GetLevel();
    ZVWinApp::UnlockDB();
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->GetLevelNumber(), 14);
}

TEST_F(LevelComboTest, TheLevelTextChoosesAtInitAndTypingDropsTheChoice) {
    ZVLevelCombo& found = Picker("1.1");
    EXPECT_EQ(found.ComboText(), "Holes (1.1)");
    EXPECT_EQ(found.GetLevel(), holes);
    EXPECT_EQ(found.Tree().GetChosenItem(), found.ItemOf(holes));
    QSignalSpy told(&found, &ZVTreeComboBox::selChanged);
    Type(found, "3");
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last().at(0).value<quintptr>(), 0u) << "typed text counts from now on";
    EXPECT_TRUE(found.ChosenLevels().empty());
    EXPECT_EQ(found.GetLevel(), notes);

    // A missing level is shown as typed, not made; inside a transaction Init makes it.
    ZVLevelCombo& missing = Picker("9");
    EXPECT_EQ(missing.ComboText(), "9");
    EXPECT_EQ(LevelCount(), 3u);
    ZVWinApp::LockDB();
    ZVLevelCombo& made = Picker("9");
    ZVWinApp::UnlockDB();
    EXPECT_EQ(LevelCount(), 4u);
    ASSERT_NE(made.GetLevel(), nullptr);
    EXPECT_EQ(made.GetLevel()->GetLevelNumber(), 9);
    EXPECT_EQ(made.ComboText().toStdString(), ZVLevelCombo::ItemText(*made.GetLevel()));

    // A list that is not editable still shows the chosen level.
    ZVLevelCombo& fixed = Picker("3", false, false);
    EXPECT_EQ(fixed.ComboText(), "Notes (3)");
    fixed.SetLevel(nullptr);
    EXPECT_EQ(fixed.ComboText(), "");
    EXPECT_EQ(fixed.GetLevel(), nullptr);
}

TEST_F(LevelComboTest, MultipleModeReadsAndShowsALevelList) {
    ZVLevelCombo& many = Picker("", true);
    many.SetLevels({geometry, notes, holes});
    EXPECT_EQ(many.ComboText(), "1,3,1.1");
    EXPECT_EQ(many.GetLevels(), (std::vector<ZVLevel*>{geometry, notes, holes}));
    Type(many, "1, 3,5-7");
    EXPECT_EQ(many.GetLevels(), (std::vector<ZVLevel*>{geometry, notes, nameless}))
        << "missing levels 6 and 7 are not made";
    EXPECT_EQ(LevelCount(), 3u);

    // One level only without the multiple flag, in text and through SetLevels.
    ZVLevelCombo& one = Picker();
    Type(one, "3,5");
    EXPECT_EQ(one.GetLevels(), (std::vector<ZVLevel*>{notes}));
    one.SetLevels({nameless, notes});
    EXPECT_EQ(one.ComboText(), " (5)");
    EXPECT_EQ(one.GetLevels(), (std::vector<ZVLevel*>{nameless}));
}

TEST_F(LevelComboTest, EscapeKeepsThePreviousChoiceAndEnterChoosesTheSelectedItem) {
    ZVLevelCombo& combo = Picker("3", false, true, 0, 0);
    QSignalSpy told(&combo, &ZVTreeComboBox::selChanged);
    ZVTreeCtrlCombo& tree = combo.Tree();
    EXPECT_EQ(tree.height(), ZVTreeComboBox::kDefaultTreeHeight);
    dialog.show();
    combo.DisplayTree();
    ASSERT_TRUE(combo.IsTreeVisible());
    EXPECT_EQ(tree.width(), combo.width());
    EXPECT_EQ(tree.geometry().topLeft(), combo.mapToGlobal(QPoint(0, combo.height() + 1)));

    tree.setCurrentItem(combo.ItemOf(nameless));
    QTest::keyClick(&tree, Qt::Key_Escape);
    EXPECT_FALSE(combo.IsTreeVisible());
    EXPECT_EQ(combo.GetLevel(), notes);
    EXPECT_EQ(combo.ComboText(), "Notes (3)");

    combo.DisplayTree();
    tree.setCurrentItem(combo.ItemOf(nameless));
    QTest::keyClick(&tree, Qt::Key_Return);
    EXPECT_FALSE(combo.IsTreeVisible());
    EXPECT_EQ(combo.GetLevel(), nameless);
    EXPECT_EQ(combo.ComboText(), " (5)");
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last().at(0).value<quintptr>(), Data(nameless));

    // The combo's arrow keys step through the tree's items and choose them.
    QTest::keyClick(&combo, Qt::Key_Up);
    EXPECT_EQ(combo.GetLevel(), notes);
    QTest::keyClick(combo.lineEdit(), Qt::Key_Left);
    EXPECT_EQ(combo.GetLevel(), geometry);
    QTest::keyClick(&combo, Qt::Key_Left);
    EXPECT_EQ(combo.GetLevel(), geometry) << "nothing before the first item";
    QTest::keyClick(&combo, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(combo.IsTreeVisible());
    QTest::keyClick(&tree, Qt::Key_Escape);
}

TEST_F(LevelComboTest, TheExpandButtonExpandsWithoutChoosingAndAClickChooses) {
    ZVLevelCombo& combo = Picker("3", false, true, 260, 150);
    ZVTreeCtrlCombo& tree = combo.Tree();
    EXPECT_EQ(tree.size(), QSize(260, 150));
    dialog.show();
    combo.DisplayTree();
    QSignalSpy told(&combo, &ZVTreeComboBox::selChanged);
    QTreeWidgetItem* parent = combo.ItemOf(geometry);
    ASSERT_FALSE(parent->isExpanded());
    const QRect cell = tree.visualItemRect(parent);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      QPoint(cell.left() - tree.indentation() / 2, cell.center().y()));
    EXPECT_TRUE(parent->isExpanded());
    EXPECT_TRUE(combo.IsTreeVisible());
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(combo.GetLevel(), notes);

    // A click on an item's text chooses it and closes the tree.
    const QRect child = tree.visualItemRect(combo.ItemOf(holes));
    QTest::mouseMove(tree.viewport(), child.center());
    EXPECT_EQ(tree.currentItem(), combo.ItemOf(holes)) << "the mouse tracks the selection";
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, child.center());
    EXPECT_FALSE(combo.IsTreeVisible());
    EXPECT_EQ(combo.GetLevel(), holes);
    EXPECT_EQ(combo.ComboText(), "Holes (1.1)");
}

TEST_F(LevelComboTest, OpensFromCodeOverAnOpenPart) {
    // What the control gallery does: a picker on a part with a parent, dropped down by code.
    auto* combo = new ZVLevelCombo(&doc(), false, &dialog);
    combo->SetLevelNumberString("1");
    combo->Init(0, 0, 0);
    dialog.layout()->addWidget(combo);
    dialog.show();
    combo->DisplayTree();
    EXPECT_TRUE(combo->IsTreeVisible());
    EXPECT_EQ(combo->Tree().topLevelItemCount(), 3);
    QTest::keyClick(&combo->Tree(), Qt::Key_Escape);
    EXPECT_EQ(combo->GetLevel(), geometry);

    // A picker without a part is empty and answers nothing; deleting a picker with its tree
    // open tells nobody.
    ZVLevelCombo empty(nullptr, true);
    empty.Init(0, 0, 0);
    EXPECT_EQ(empty.Tree().topLevelItemCount(), 0);
    EXPECT_EQ(empty.GetLevel(), nullptr);
    EXPECT_TRUE(empty.GetLevels().empty());
    combo->DisplayTree();
    delete combo;
}

}  // namespace
