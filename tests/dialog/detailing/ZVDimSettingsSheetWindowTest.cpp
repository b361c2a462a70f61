// On a real display: the detail settings sheet on two dimensions and a note. Every page is shown
// (and left as a screenshot); values typed and clicked into three pages reach both dimensions on
// OK. The active-settings sheet has the five detail pages and no attribute page.
#include "dialog/detailing/dimensions/ZVDimSettingsSheet.h"

#include "dialog/detailing/common/ZVAttrPickerDlg.h"
#include "dialog/detailing/dimensions/ZVCenterlineSheet.h"
#include "dialog/detailing/common/ZVEditMoveSheet.h"
#include "dialog/detailing/dimensions/ZVCoordDimSheet.h"
#include "entities/dimensions/ZVCoordinateDim.h"

#include "dialog/detailing/dimensions/ZVDetailPage.h"
#include "dialog/controls/ZVHistoryCombo.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "core/ZVMath.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "entities/document/database/ZVDatabase.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "tests/dialog/detailing/ZVDetailingFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The call runs during static initialisation, before main starts the tests, and googletest takes
// ownership of the application object and calls its setup ahead of the first test. The constant is
// there to make the call happen and is not read again.
const auto* const kEnv =
    ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_detailing_window_tests"));

// The folder is made on demand at each call; mkpath also succeeds when it exists already. Its
// result is dropped, since a folder that can't be made shows up as a failed save in the calling
// test.
QString Shots() {
    const QString folder = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(folder);
    return folder;
}

using Sheet = ZVDimSettingsSheetModel;

class DimSettingsSheetWindow : public ZVDetailingFixture {
protected:
    // Goes through real key events, so the field reacts as it does to a user. Selecting everything
    // first makes the text replace the old value, and the Tab takes the focus away, which ends the
    // edit; callers look at the reformatted text and the model after that. The window has to be
    // active, or the field does not get the focus.
    static void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
};

}  // namespace

// The two dimensions start with different witness gaps, 0.1 and 0.3, so the sheet has a value that
// it can't show as one number. The edits stay in the sheet's page models until OK, and the result
// is then read from the dimensions themselves.
TEST_F(DimSettingsSheetWindow, ValuesChangedOnThreePagesReachTheSelectedDimensions) {
    ZVDimAttrib narrow = Attrib();
    narrow.witnessGap = 0.1;
    ZVDimAttrib wide = Attrib();
    wide.witnessGap = 0.3;
    ZVLinearDim* a = Dim(0, narrow);
    ZVLinearDim* b = Dim(5, wide, 20);
    // The note makes the selection a mixed one; the values are read back from a and b below.
    const std::vector<ZVEntity*> set{a, b, Note("NOTE")};
    ZVDimSettingsSheet sheet(nullptr, &doc, 0, false, &set);
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    QTabWidget* tabs = sheet.Pages();
    // This must stop the test on a mismatch, because the loop below indexes the six names by page
    // number.
    ASSERT_EQ(tabs->count(), 6);
    EXPECT_EQ(tabs->widget(5), sheet.AttributePage());
    const char* names[] = {"represent", "dual", "general", "leader-witness", "text", "attributes"};
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        // Gives the event loop a moment to lay out and paint the page just chosen before its
        // picture is taken.
        QTest::qWait(20);
        EXPECT_TRUE(sheet.grab().save(Shots() + "/detail-sheet-" + names[i] + ".png"));
    }

    // Dual: show the dual value.
    tabs->setCurrentIndex(Sheet::kDual);
    auto* dual = qobject_cast<QCheckBox*>(sheet.Page(Sheet::kDual)->Control(DimDualPageModel::kDisplay));
    ASSERT_NE(dual, nullptr);
    // A check box reacts to a click on its box or label, not on the empty space beside them. The
    // click therefore goes 8 pixels from the left edge at half height instead of to the centre of
    // a possibly wide widget.
    QTest::mouseClick(dual, Qt::LeftButton, {}, QPoint(8, dual->height() / 2));
    EXPECT_EQ(dual->checkState(), Qt::Checked);
    // Leader/Witness: the gaps differ, so the field is empty; 40 percent for both.
    tabs->setCurrentIndex(Sheet::kLeadWit);
    auto* gap = qobject_cast<QLineEdit*>(sheet.Page(Sheet::kLeadWit)->Control(DimLeadWitPageModel::kWitnessGap));
    ASSERT_NE(gap, nullptr);
    EXPECT_TRUE(gap->text().isEmpty());
    // The field takes an expression and works it out when the edit ends: 20*2 becomes 40. It shows
    // a percentage, while the model holds the fraction, so 40 is read back as 0.4.
    Type(gap, QStringLiteral("20*2"));
    EXPECT_EQ(gap->text(), QStringLiteral("40"));
    EXPECT_TRUE(sheet.Model().GetPage(Sheet::kLeadWit)->IsModified());
    EXPECT_DOUBLE_EQ(static_cast<DimLeadWitPageModel*>(sheet.Model().GetPage(Sheet::kLeadWit))->WitnessGap(), 0.4);
    // Text: a suffix with a symbol.
    tabs->setCurrentIndex(Sheet::kText);
    auto* suffix = qobject_cast<QComboBox*>(sheet.Page(Sheet::kText)->Control(DimTextPageModel::kSuffix));
    ASSERT_NE(suffix, nullptr);
    // The suffix is an editable combo box, so the keys go to its inner line edit.
    Type(suffix->lineEdit(), QStringLiteral(" TYP"));
    EXPECT_TRUE(sheet.grab().save(Shots() + "/detail-sheet-text-typed.png"));

    // Button 1 is OK; the dimensions are read after this click.
    QTest::mouseClick(sheet.Button(1), Qt::LeftButton);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    for (ZVLinearDim* dim : {a, b}) {
        ZVDimAttrib got;
        dim->GetAttrib(got);
        EXPECT_TRUE(got.useDual);
        EXPECT_DOUBLE_EQ(got.witnessGap, 0.4);
        std::string shown;
        dim->GetFormattedText().GetAllText(shown);
        // The last four characters are compared, which includes the leading blank of the suffix;
        // the value in front of it does not matter here.
        EXPECT_EQ(shown.substr(shown.size() - 4), " TYP") << shown;
    }
}

// The slants that a drawn entity's segments give their text.
std::vector<std::string> DrawnSlants(const ZVGraphicsDB& db, ZVGKey key) {
    std::vector<std::string> out;
    // A key without attributes is passed over, and a font without a slant entry adds nothing, so
    // an empty result means that no slant was found in the whole tree.
    if (const ZVGAttributes* a = db.Attributes(key))
        if (const auto it = a->textFont.find("slant"); it != a->textFont.end()) out.push_back(it->second);
    // Walks the tree depth first, a parent's slant before those of its children. The returned
    // vector lives until the loop ends, so its strings can be moved out instead of copied.
    for (const ZVGKey child : db.Children(key))
        for (std::string& slant : DrawnSlants(db, child)) out.push_back(std::move(slant));
    return out;
}

// Follows a slant from the typed field through the dimension to the drawn segments, then back out
// again with an undo.
TEST_F(DimSettingsSheetWindow, ASlantTypedIntoTheSheetShowsInTheDimensionsNextDraw) {
    ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
    const ZVGraphicsDB& db = ZVDisplayDB::Get();
    OpenRoot();
    ZVLinearDim* dim = Dim(0);
    // Notes the state with the unslanted dimension, which is the one the undo near the end returns
    // to.
    doc.NoteState();
    doc.GetDatabase()->AddToHDB(false);
    // A key of zero would mean that the dimension has no segment, and the check for no slants
    // below would then prove nothing.
    ASSERT_NE(dim->GetSegmentKey(false), 0);
    EXPECT_TRUE(DrawnSlants(db, dim->GetSegmentKey(false)).empty());
    const std::vector<ZVEntity*> set{dim};
    {
        ZVDimSettingsSheet sheet(nullptr, &doc, 0, false, &set);
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        sheet.Pages()->setCurrentIndex(Sheet::kGeneral);
        auto* slant =
            qobject_cast<QLineEdit*>(sheet.Page(Sheet::kGeneral)->Control(DimGeneralPageModel::kDimSlant));
        ASSERT_NE(slant, nullptr);
        Type(slant, QStringLiteral("20"));
        QTest::mouseClick(sheet.Button(1), Qt::LeftButton);
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    // The field takes degrees and the dimension holds radians: 20 degrees are about 0.349.
    EXPECT_NEAR(dim->GetSlant(), 20 * ZVMath::DegToRad, 1e-12);
    doc.NoteState();  // as the command that opened the sheet does
    // The key is asked for again instead of being kept from before, so the check still holds if
    // the new draw made another segment.
    const std::vector<std::string> drawn = DrawnSlants(db, dim->GetSegmentKey(false));
    ASSERT_FALSE(drawn.empty());
    // The drawn slant is text in degrees with the opposite sign, so 20 typed into the sheet
    // appears as -20.
    for (const std::string& s : drawn) EXPECT_EQ(s, "-20");
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(DrawnSlants(db, dim->GetSegmentKey(false)).empty());
    // The drawing is taken down while the fonts are still loaded, and the fonts are given up last.
    doc.GetDatabase()->RemoveFromHDB(false);
    ZVFontManager::Terminate();
}

TEST_F(DimSettingsSheetWindow, AComponentsAttributeSheetOpensOnItsColourAndPen) {
    ASSERT_EQ(doc.Set(34, 1, true), 0);  // component attributes on
    ASSERT_EQ(doc.Set(7, 5, true), 0);   // arrow colour
    ASSERT_EQ(doc.Set(8, 2, true), 0);   // arrow pen
    ZVDimSettingsSheet sheet(nullptr, &doc, Sheet::kLeadWit, true, nullptr);
    // With no selection to read from, the sheet's working settings are filled from the document,
    // and this comes before the sheet is shown.
    doc.GetCurrentDetailSettings(sheet.Model().Working(), true);
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    QWidget* arrow = sheet.Page(Sheet::kLeadWit)->Control(DimLeadWitPageModel::kArrowAttrib);
    ASSERT_TRUE(arrow->isEnabled());
    // Set from inside the timer's function, so it stays false if no dialog came up or if the
    // dialog had no attribute page.
    bool seen = false;
    // OK without a change gives the component its own colour and pen back.
    QTimer::singleShot(200, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        seen = dialog->findChild<ZVAttrPage*>() != nullptr;
        EXPECT_TRUE(dialog->grab().save(Shots() + "/detail-sheet-arrow-attributes.png"));
        dialog->accept();
    });
    // The click does not return until the modal dialog has closed. The timer above had to be
    // started first, since it fires inside the dialog's own event loop and closes it from there.
    QTest::mouseClick(arrow, Qt::LeftButton);
    EXPECT_TRUE(seen);
    auto* model = static_cast<DimLeadWitPageModel*>(sheet.Model().GetPage(Sheet::kLeadWit));
    // Colour 5 and pen 2 are the values set in the document at the start, so accepting the dialog
    // unchanged has not altered them.
    EXPECT_EQ(model->Colour(DimLeadWitPageModel::kArrowPart), 5);
    EXPECT_EQ(model->Pen(DimLeadWitPageModel::kArrowPart), 2);
    sheet.reject();
}

TEST_F(DimSettingsSheetWindow, TheActiveSettingsSheetHasTheFiveDetailPages) {
    // The third argument is the page to open on, checked below as the current index.
    ZVDimSettingsSheet sheet(nullptr, &doc, 2, true, nullptr);
    doc.GetCurrentDetailSettings(sheet.Model().Working(), true);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    ASSERT_EQ(sheet.Pages()->count(), 5);
    EXPECT_EQ(sheet.AttributePage(), nullptr);
    EXPECT_EQ(sheet.Pages()->currentIndex(), 2);
    EXPECT_EQ(sheet.windowTitle().toStdString(), ZVWinApp::LoadString(ZVDimSettingsSheet::kActiveCaption));
    for (int id : {1, 2, ZVDimSettingsSheet::kApply, ZVDimSettingsSheet::kSave, ZVDimSettingsSheet::kDefaults})
        EXPECT_NE(sheet.Button(id), nullptr) << id;
    EXPECT_TRUE(sheet.grab().save(Shots() + "/detail-sheet-active.png"));
    sheet.reject();
}

// The tolerance, prefix and suffix fields offer what was typed before and remember what is typed
// now once the sheet applies it: a tolerance typed without its leading zero is stored with it, a
// suffix keeps its trailing blank, and a tolerance list keeps eight values.
TEST_F(DimSettingsSheetWindow, ToleranceAndAffixFieldsRememberWhatWasTyped) {
    // Nine values, 0.01 to 0.09, are one more than a tolerance list keeps, so the limit of eight
    // is put to the test.
    std::vector<std::string> nine;
    for (int i = 1; i <= 9; ++i) nine.push_back("0.0" + std::to_string(i));
    // The histories are stored before the sheet is built, so that its fields can offer them.
    ASSERT_EQ(ZVWinApp::PutSetting(ZVHistoryCombo::kSection, "DetailLinUpTol", nine), 1);
    ASSERT_EQ(ZVWinApp::PutSetting(ZVHistoryCombo::kSection, "DetailSuffix", std::vector<std::string>{" REF"}), 1);
    ZVDimSettingsSheet sheet(nullptr, &doc, Sheet::kRepresent, true, nullptr);
    doc.GetCurrentDetailSettings(sheet.Model().Working(), true);
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    auto* model = static_cast<DimRepresentPageModel*>(sheet.Model().GetPage(Sheet::kRepresent));
    auto* upper = qobject_cast<ZVHistoryCombo*>(
        sheet.Page(Sheet::kRepresent)->Control(DimRepresentPageModel::kLinearUpper));
    ASSERT_NE(upper, nullptr);
    const QString shown = QString::fromStdString(DimRepresentPageModel::ToleranceText(model->LinearUpper()));
    EXPECT_EQ(upper->currentText(), shown);
    EXPECT_EQ(upper->itemText(0), shown) << "the part's tolerance heads the list";
    // At most nine entries: the part's own tolerance and up to eight remembered ones.
    EXPECT_LE(upper->count(), 9);
    EXPECT_EQ(upper->itemText(1), "0.01");
    EXPECT_FALSE(upper->AutoComplete());

    // Plus-and-minus tolerances, which take an upper value.
    auto* mode = qobject_cast<QComboBox*>(
        sheet.Page(Sheet::kRepresent)->Control(DimRepresentPageModel::kLinearTolMode));
    ASSERT_NE(mode, nullptr);
    mode->setCurrentIndex(2);
    // Setting the index from code does not send the activated signal, which Qt keeps for a choice
    // by the user, so it is sent by hand.
    emit mode->activated(2);
    ASSERT_TRUE(upper->isEnabled());
    Type(upper->lineEdit(), QStringLiteral(".005"));
    // The missing leading zero is added when the edit ends, and the completed text, not the typed
    // one, goes to the head of the list.
    EXPECT_EQ(upper->currentText(), "0.005");
    EXPECT_EQ(upper->itemText(0), "0.005");
    EXPECT_DOUBLE_EQ(model->LinearUpper(), 0.005);
    EXPECT_TRUE(sheet.grab().save(Shots() + "/detail-sheet-tolerance-history.png"));

    sheet.Pages()->setCurrentIndex(Sheet::kText);
    auto* suffix = qobject_cast<ZVHistoryCombo*>(sheet.Page(Sheet::kText)->Control(DimTextPageModel::kSuffix));
    ASSERT_NE(suffix, nullptr);
    EXPECT_NE(suffix->findText(" REF"), -1);
    Type(suffix->lineEdit(), QStringLiteral("X "));
    QTest::mouseClick(sheet.Button(1), Qt::LeftButton);
    ASSERT_EQ(sheet.result(), QDialog::Accepted);

    std::vector<std::string> stored;
    ASSERT_EQ(ZVWinApp::GetSetting(ZVHistoryCombo::kSection, "DetailLinUpTol", stored), 1);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.front(), "0.005");
    // The new value came in at the front and the list was cut back to eight.
    EXPECT_EQ(stored.size(), 8u);
    ASSERT_EQ(ZVWinApp::GetSetting(ZVHistoryCombo::kSection, "DetailSuffix", stored), 1);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.front(), "X ") << "the trailing blank is kept";
    std::string partSuffix;
    // The suffix has to reach the part's settings as well as the history, with its trailing blank
    // in both.
    ASSERT_EQ(doc.Get(37, partSuffix, true), 0);
    EXPECT_EQ(partSuffix, "X ");
}

TEST_F(DimSettingsSheetWindow, ThePickersShowThePartsValueAndAnswerIt) {
    doc.SetActiveWidth(7, true);
    ZVAttrPickerDlg width(ZVAttrPickerModel::kWidth, &doc);
    width.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&width));
    ASSERT_EQ(width.RadioButtons().size(), 8u);
    // The buttons stand for width values, not for their own positions: width 7 is the fourth of
    // the eight, at index 3.
    EXPECT_TRUE(width.RadioButtons()[3]->isChecked());
    EXPECT_TRUE(width.grab().save(Shots() + "/width-picker.png"));
    width.accept();
    // Accepting without a click answers the width that the document had.
    EXPECT_EQ(width.Model().Value(), 7);

    // A double click on the second leader style answers it at once.
    ZVAttrPickerDlg leader(ZVAttrPickerModel::kLeader, &doc);
    leader.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&leader));
    QTest::mouseDClick(leader.RadioButtons()[1], Qt::LeftButton);
    EXPECT_EQ(leader.result(), QDialog::Accepted);
    EXPECT_EQ(leader.Model().Value(), 1);

    // Without a document there is no entity to take a colour from, so the picker leaves that
    // button out; with one it is there.
    ZVAttrPickerDlg colour(ZVAttrPickerModel::kColour, nullptr);
    EXPECT_EQ(colour.SetFromEntityButton(), nullptr);
    ZVAttrPickerDlg partColour(ZVAttrPickerModel::kColour, &doc);
    EXPECT_NE(partColour.SetFromEntityButton(), nullptr);
}

TEST_F(DimSettingsSheetWindow, TheCentreLineSheetsLabelsFollowTheChoices) {
    ZVCenterlineSheet sheet;
    sheet.Model().SetStyle(3);
    sheet.Model().SetAxial(5);
    // The sheet's own Show comes after the model has its values and before Qt's show, and the
    // button of style 3 is then expected to be checked.
    sheet.Show();
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    EXPECT_EQ(sheet.Pages()->count(), 2);
    EXPECT_TRUE(sheet.StyleButton(3)->isChecked());
    // The value type applies to both extensions, so the axial and the radial label must change
    // together. The click aims at the left edge to hit the button's circle or text.
    QTest::mouseClick(sheet.ValueTypeButton(1), Qt::LeftButton, {}, QPoint(8, sheet.ValueTypeButton(1)->height() / 2));
    EXPECT_EQ(sheet.ExtensionLabel(true)->text(), sheet.ExtensionLabel(false)->text());
    EXPECT_EQ(sheet.ExtensionLabel(true)->text().toStdString(), sheet.Model().ValueTypeNames().at(1));
    QTest::mouseClick(sheet.StyleButton(2), Qt::LeftButton, {}, QPoint(8, sheet.StyleButton(2)->height() / 2));
    EXPECT_EQ(sheet.Model().Style(), 2);
    EXPECT_EQ(sheet.StyleLabel()->text().toStdString(), ZVCLinePageModel::StyleNames()[2]);
    QLineEdit* radial = sheet.Extension(false);
    radial->setFocus();
    radial->selectAll();
    QTest::keyClicks(radial, QStringLiteral("2*2.5"));
    QTest::keyClick(radial, Qt::Key_Tab);
    // The expression 2*2.5 gives exactly 5 in floating point, so a plain comparison is enough.
    EXPECT_EQ(sheet.Model().Radial(), 5.0);
    EXPECT_EQ(radial->text(), QStringLiteral("5"));
    EXPECT_TRUE(sheet.grab().save(Shots() + "/centre-line-sheet.png"));
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(DimSettingsSheetWindow, ASymbolSheetForPlacingEndsWithEditOrMoveAndAnEntitysOwnHasNeither) {
    // Either button closes the sheet, so a new one is built for each.
    for (int button : {ZVEditMoveSheet::kEdit, ZVEditMoveSheet::kMove}) {
        ZVEditMoveSheet placing("Symbol");
        placing.AddPage(new QWidget, QStringLiteral("Symbol"));
        placing.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&placing));
        ASSERT_NE(placing.Button(button), nullptr);
        // One row: OK, Cancel, Help, Edit, Move from left to right.
        int left = -1;
        for (int id : {1, 2, ZVEditMoveSheet::kHelp, ZVEditMoveSheet::kEdit, ZVEditMoveSheet::kMove}) {
            const QPushButton* b = placing.Button(id);
            ASSERT_NE(b, nullptr) << id;
            EXPECT_GT(b->x(), left) << id;
            EXPECT_EQ(b->y(), placing.Button(1)->y()) << id;
            left = b->x();
        }
        if (button == ZVEditMoveSheet::kEdit) {
            EXPECT_TRUE(placing.grab().save(Shots() + "/edit-move-sheet.png"));
        }
        QTest::mouseClick(placing.Button(button), Qt::LeftButton);
        // The sheet ends with the id of the button as its result, which tells the caller whether
        // Edit or Move was chosen.
        EXPECT_EQ(placing.result(), button);
    }
    ZVEditMoveSheet editing("Symbol");
    // Set before the sheet is shown; the two buttons are then absent, not just hidden.
    editing.SetNoButtons(true);
    editing.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editing));
    EXPECT_EQ(editing.EditButton(), nullptr);
    EXPECT_EQ(editing.MoveButton(), nullptr);
    editing.reject();
}

TEST_F(DimSettingsSheetWindow, TheCoordinateSheetWritesIntoItsDimensionAndEditingHasNoPlacingChoices) {
    ZVLine* line = Line({0, 0, 0}, {10, 5, 0});
    auto* end = store().create<ZVEndEntLoc>(E(line), false, 1, nullptr, nullptr);
    auto* dim = Add(store().create<ZVCoordinateDim>(nullptr, Attrib(), ZVMatrix(), 0, 1.0, false, 0.0, 0, nullptr,
                                                     end, nullptr));
    {
        ZVCoordDimSheet placing(*dim, false);
        placing.show();
        placing.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&placing));
        EXPECT_NE(placing.EditButton(), nullptr);
        EXPECT_TRUE(placing.PointCheck()->isVisible());
        placing.UnitsList(false)->setCurrentIndex(1);
        // The signal that a user's choice would send; setting the index alone does not send it.
        emit placing.UnitsList(false)->activated(1);
        // 25.4 is the number of millimetres in an inch. The chosen unit fixes the scale, so the
        // field shows it but can't be typed into.
        EXPECT_EQ(placing.ScaleField(false)->text(), QStringLiteral("25.4"));
        EXPECT_TRUE(placing.ScaleField(false)->isReadOnly());
        EXPECT_TRUE(placing.grab().save(Shots() + "/coordinate-sheet.png"));
        placing.reject();
    }
    ZVDimAttrib a;
    dim->GetAttrib(a);
    // The sheet was rejected, yet the scale is in the dimension: a choice is written there as it
    // is made, not on OK.
    EXPECT_DOUBLE_EQ(a.unitScale, 25.4);
    ZVCoordDimSheet editing(*dim, true);
    editing.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editing));
    EXPECT_EQ(editing.EditButton(), nullptr);
    // Unlike the Edit button, the point check still exists when editing and is merely hidden.
    // Visibility is asked for after the sheet is shown, because a widget in a hidden window does
    // not count as visible.
    EXPECT_FALSE(editing.PointCheck()->isVisible());
    editing.reject();
}

// The sheet with all its pages fits a 1024 x 768 screen, below a title bar and above a panel,
// with every button of it inside; each page shows whole or scrolls.
TEST_F(DimSettingsSheetWindow, TheSheetFitsASmallScreenWithItsButtonsInside) {
    const std::vector<ZVEntity*> set{Dim(0, Attrib()), Note("NOTE")};
    ZVDimSettingsSheet sheet(nullptr, &doc, 0, false, &set);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QTabWidget* tabs = sheet.Pages();
    for (int page = 0; page < tabs->count(); ++page) {
        SCOPED_TRACE(page);
        tabs->setCurrentIndex(page);
        QApplication::processEvents();
        // The limits leave 68 pixels of the screen's height for the title bar and the panel, and
        // 24 of its width.
        EXPECT_LE(sheet.height(), 700);
        EXPECT_LE(sheet.width(), 1000);
        // The layout's minimum has to fit too, or Qt would not let the window become small enough.
        EXPECT_LE(sheet.minimumSizeHint().height(), 700);
        for (int id : {1, 2, ZVDimSettingsSheet::kApply}) {
            QPushButton* button = sheet.Button(id);
            ASSERT_NE(button, nullptr) << id;
            // The button's position is relative to its parent, so its corner is mapped to the
            // sheet's coordinates before the comparison.
            const QRect inside(button->mapTo(&sheet, QPoint(0, 0)), button->size());
            EXPECT_TRUE(sheet.rect().contains(inside)) << id;
        }
    }
    EXPECT_TRUE(sheet.grab().save(Shots() + "/detail-sheet-small-screen.png"));
    sheet.reject();
}

// The zero checks of the value pages say what a tick does: each holds the "zeros shown" setting,
// so a tick shows the zeros it names.
TEST_F(DimSettingsSheetWindow, TheZeroChecksShowTheZerosTheyName) {
    const std::vector<ZVEntity*> set{Dim(0, Attrib())};
    ZVDimSettingsSheet sheet(nullptr, &doc, 0, false, &set);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    struct Case {
        Sheet::Page page;
        int control;
        const char* label;
    };
    const Case cases[] = {
        {Sheet::kRepresent, DimRepresentPageModel::kLinearLeadZero, "Show leading zero"},
        {Sheet::kRepresent, DimRepresentPageModel::kLinearTrailZero, "Show trailing zeros"},
        {Sheet::kRepresent, DimRepresentPageModel::kAngularLeadZero, "Show leading zero"},
        {Sheet::kRepresent, DimRepresentPageModel::kAngularTrailZero, "Show trailing zeros"},
        {Sheet::kDual, DimDualPageModel::kLeadZero, "Show leading zero"},
        {Sheet::kDual, DimDualPageModel::kTrailZero, "Show trailing zeros"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // The page is brought to the front before its control is looked up, as a user would reach
        // it.
        sheet.Pages()->setCurrentIndex(c.page);
        auto* check = qobject_cast<QCheckBox*>(sheet.Page(c.page)->Control(c.control));
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->text().toStdString(), c.label);
    }
    // Ticking the linear trailing zeros check on a dimension that hides them shows them.
    sheet.Pages()->setCurrentIndex(Sheet::kRepresent);
    auto* trail = qobject_cast<QCheckBox*>(
        sheet.Page(Sheet::kRepresent)->Control(DimRepresentPageModel::kLinearTrailZero));
    ASSERT_NE(trail, nullptr);
    // Clears the check first, whatever the dimension's setting was, so that the single click below
    // has to end at checked. The click also sends the signal of a user's action, which setting the
    // state does not.
    trail->setCheckState(Qt::Unchecked);
    trail->click();
    ASSERT_EQ(trail->checkState(), Qt::Checked);
    auto* model = static_cast<DimRepresentPageModel*>(sheet.Model().GetPage(Sheet::kRepresent));
    EXPECT_EQ(model->LinearTrailZero(), TriYes);
    sheet.reject();
}
