// The list of display views and construction planes: its entries and selection, renaming,
// deleting and renumbering the part's own items with one undo step each, and the dialog's buttons.
#include "dialog/dialogs/ZVViewList.h"

#include "dialog/dialogs/ZVStringDlg.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVPlane.h"
#include "tests/support/ZVPartFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace ViewRules = ZVViewListRules;

// A view that shows a chosen display view.
class ShowingView : public ZVPartView {
public:
    explicit ShowingView(unsigned long number) : number_(number) {}
    unsigned long GetViewNumber() const override { return number_; }

private:
    unsigned long number_;
};

class ZVViewListTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
    }
    ZVCPlane* Plane(unsigned long number, const char* name) {
        auto* p = store().create<ZVCPlane>(nullptr, name, number, store().create<ZVPlane>());
        doc.GetDatabase()->add_cplane(p);
        return p;
    }
    ZVDispView* View(unsigned long number, const char* name) {
        auto* v = store().create<ZVDispView>(nullptr, name, number, store().create<ZVPlane>());
        doc.GetDatabase()->add_dispview(v);
        return v;
    }
    std::vector<unsigned long> Numbers(bool planes) {
        std::vector<unsigned long> out;
        for (const ZVNamedPlane* p : ViewRules::UserItems(doc, planes)) out.push_back(p->GetNumber());
        return out;
    }
    static std::vector<std::string> Texts(const std::vector<ViewRules::Entry>& entries) {
        std::vector<std::string> out;
        for (const ViewRules::Entry& e : entries) out.push_back(e.text);
        return out;
    }
};

TEST_F(ZVViewListTest, EntriesFollowTheStandardOnesAndSelectTheCurrentNumber) {
    int selected = 0;
    std::vector<ViewRules::Entry> entries = ViewRules::Entries(doc, true, selected);
    ASSERT_EQ(entries.size(), 8u) << "a part without planes of its own";
    EXPECT_EQ(entries[0].text, "1  Top");
    EXPECT_EQ(entries[7].text, "8  Axonometric");
    EXPECT_EQ(selected, -1) << "no active plane";

    Plane(9, "Work");
    ZVCPlane* twelve = Plane(12, "");
    doc.SetActiveCPlane(twelve);
    entries = ViewRules::Entries(doc, true, selected);
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(Texts(entries)[8], "9  Work");
    EXPECT_EQ(Texts(entries)[9], "12  ") << "an unnamed plane";
    EXPECT_EQ(entries[9].number, 12u);
    EXPECT_EQ(selected, 9);

    // Display views: the entry of the view the active view shows, whatever its list position.
    View(9, "Side");
    View(14, "Detail");
    ShowingView shows14(14), showsFront(2);
    doc.AddView(&shows14);
    doc.SetActiveView(&shows14);
    ViewRules::Entries(doc, false, selected);
    EXPECT_EQ(selected, 9);
    doc.SetActiveView(&showsFront);
    ViewRules::Entries(doc, false, selected);
    EXPECT_EQ(selected, 1);
    doc.SetActiveView(nullptr);
    doc.RemoveView(&shows14);
}

TEST_F(ZVViewListTest, RenumberClosesTheGapsInOneUndoStep) {
    ZVCPlane* a = Plane(9, "A");
    Plane(12, "B");
    Plane(15, "C");
    doc.NoteState();
    ASSERT_TRUE(ViewRules::Renumber(doc, true));
    EXPECT_EQ(Numbers(true), (std::vector<unsigned long>{9, 10, 11}));
    EXPECT_STREQ(ViewRules::UserItems(doc, true)[2]->GetName(), "C") << "in the same order";
    EXPECT_EQ(doc.GetDatabase()->GetCPlaneByNumber(10)->GetName(), std::string("B"));
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Numbers(true), (std::vector<unsigned long>{9, 12, 15}));
    EXPECT_EQ(ViewRules::UserItems(doc, true)[0], a);

    EXPECT_FALSE(ViewRules::Renumber(doc, false)) << "no display views: nothing to do";
    EXPECT_FALSE(ViewRules::Rename(doc, true, 7, "Standard")) << "the standard entries are not the part's";
    EXPECT_FALSE(ViewRules::Delete(doc, true, 11)) << "past the end";
}

TEST_F(ZVViewListTest, ThousandsOfPlanesTakeOneUndoStepPerAction) {
    constexpr int kCount = 3000;
    for (int i = 0; i < kCount; ++i) Plane(static_cast<unsigned long>(9 + 2 * i), "P");
    doc.NoteState();

    ASSERT_TRUE(ViewRules::Renumber(doc, true));
    std::vector<unsigned long> numbers = Numbers(true);
    ASSERT_EQ(numbers.size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(numbers.back(), static_cast<unsigned long>(8 + kCount));
    ASSERT_TRUE(ViewRules::Rename(doc, true, 8 + 1500, "Middle"));
    ASSERT_TRUE(ViewRules::Delete(doc, true, 8));
    EXPECT_EQ(Numbers(true).size(), static_cast<std::size_t>(kCount - 1));
    EXPECT_EQ(Numbers(true).front(), 10u) << "the rest keep their numbers";

    ASSERT_TRUE(doc.Undo());  // the delete
    EXPECT_EQ(Numbers(true).size(), static_cast<std::size_t>(kCount));
    EXPECT_STREQ(ViewRules::UserItems(doc, true)[1500]->GetName(), "Middle");
    ASSERT_TRUE(doc.Undo());  // the rename
    EXPECT_STREQ(ViewRules::UserItems(doc, true)[1500]->GetName(), "P");
    EXPECT_EQ(Numbers(true).back(), static_cast<unsigned long>(8 + kCount));
    ASSERT_TRUE(doc.Undo());  // the renumbering
    numbers = Numbers(true);
    EXPECT_EQ(numbers[1], 11u);
    EXPECT_EQ(numbers.back(), static_cast<unsigned long>(9 + 2 * (kCount - 1)));
}

TEST_F(ZVViewListTest, TheDialogRenamesDeletesRenumbersAndChooses) {
    Plane(9, "Work");
    ZVCPlane* twelve = Plane(12, "Side");
    Plane(15, "Top face");
    doc.SetActiveCPlane(twelve);
    doc.NoteState();

    ZVViewList dlg(&doc, true);
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(dlg.windowTitle(), "Construction Planes");
        EXPECT_EQ(dlg.List()->count(), 11);
        EXPECT_EQ(dlg.List()->currentRow(), 9) << "the active plane";
        EXPECT_TRUE(dlg.RenameButton()->isEnabled());
        dlg.List()->setCurrentRow(3);
        EXPECT_FALSE(dlg.RenameButton()->isEnabled()) << "a standard plane";
        EXPECT_FALSE(dlg.DeleteButton()->isEnabled());

        // Rename the last plane through the text entry.
        dlg.List()->setCurrentRow(10);
        QTimer::singleShot(0, [&] {
            auto* ask = dlg.findChild<ZVStringDlg*>();
            ASSERT_NE(ask, nullptr);
            EXPECT_EQ(ask->windowTitle(), "Rename Construction Plane");
            EXPECT_EQ(ask->Field()->text(), "Top face");
            ask->Field()->setText("Lid");
            ask->accept();
        });
        dlg.RenameButton()->click();
        EXPECT_EQ(dlg.List()->item(10)->text(), "15  Lid");

        dlg.List()->setCurrentRow(8);
        dlg.DeleteButton()->click();
        EXPECT_EQ(dlg.List()->count(), 10);
        dlg.findChild<QPushButton*>("1605")->click();
        EXPECT_EQ(dlg.List()->item(8)->text(), "9  Side");
        EXPECT_EQ(dlg.List()->item(9)->text(), "10  Lid");
        EXPECT_EQ(dlg.List()->currentRow(), 8) << "the active plane, now number 9";

        // A double click ends with that entry chosen.
        dlg.List()->scrollToItem(dlg.List()->item(9));
        const QRect r = dlg.List()->visualItemRect(dlg.List()->item(9));
        QTest::mouseClick(dlg.List()->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(dlg.List()->viewport(), Qt::LeftButton, {}, r.center());
        if (dlg.isVisible()) dlg.reject();  // a failed step ends the run instead of hanging it
    });
    ASSERT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.chosen, 9);
    EXPECT_EQ(dlg.ChosenNumber(), 10u);

    // Three actions, three undo steps.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Numbers(true), (std::vector<unsigned long>{12, 15}));
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Numbers(true), (std::vector<unsigned long>{9, 12, 15}));
    ASSERT_TRUE(doc.Undo());
    EXPECT_STREQ(ViewRules::UserItems(doc, true)[2]->GetName(), "Top face");

    ZVViewList views(&doc, false);
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(views.List()->count(), 8);
        EXPECT_FALSE(views.DeleteButton()->isEnabled());
        views.findChild<QPushButton*>("1140")->click();
    });
    EXPECT_EQ(views.exec(), ZVViewList::kNew);
}

}  // namespace
