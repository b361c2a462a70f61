// The attribute pickers, the toolbars' forms of them, the font pickers over the font manager's
// list, the in-place lists of tree cells and the arrowhead exchange: what each offers, what each
// row shows, and what a choice yields.
#include "dialog/controls/ZVAttrPickers.h"

#include "app/frame/ZVAttributeBar.h"
#include "dialog/controls/ZVDDXArrowhead.h"
#include "dialog/controls/ZVDataExchange.h"
#include "dialog/controls/ZVDrawItem.h"
#include "dialog/trees/ZVInPlaceEditOwner.h"
#include "dialog/trees/ZVInPlaceLists.h"
#include "dialog/controls/ZVToolbarButtonClass.h"
#include "dialog/detailing/common/ZVSetFontDlg.h"
#include "display/ZVFontManager.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVRes.h"
#include "tests/dialog/ZVTestFontList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both the row under test and the expected sample are painted into this rectangle on images of its
// size, so whole images can be compared pixel by pixel.
constexpr QRect kCell(0, 0, 80, 20);

// A new QImage has undefined contents, so the fill is what makes two images comparable. Green also
// shows through wherever a painter leaves pixels untouched, which the comparisons with a plain
// window-coloured image rely on.
QImage Blank() {
    QImage image(kCell.size(), QImage::Format_RGB32);
    image.fill(Qt::green);
    return image;
}

// Row `row` of a combo's list as its drop-down shows it.
QImage Row(const QComboBox& combo, int row, bool enabled = true) {
    QImage image = Blank();
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = kCell;
    // The delegate is called directly, with no view to prepare the option, so the rectangle and
    // state are set by hand. Without State_Enabled the delegate must paint the disabled form of
    // the row.
    option.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
    combo.view()->itemDelegate()->paint(&painter, option, combo.model()->index(row, 0));
    return image;
}

// Gives the expected side of a comparison: the drawing function runs on the same green background
// and in the same cell as Row() uses, so any difference comes from the drawing alone.
QImage Sample(const std::function<void(QPainter&, const QRect&)>& paint) {
    QImage image = Blank();
    QPainter painter(&image);
    paint(painter, kCell);
    return image;
}

QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
    return items;
}

TEST(ZVAttrPickersTest, DialogPickersOfferTheirItemsAndSelectTheFirst) {
    QWidget dialog;  // no part open: the pickers need nothing but a parent
    ZVArrowheadCombo arrowhead(&dialog);
    ZVLeaderCombo leader(&dialog);
    ZVWitnessCombo witness(&dialog);
    ZVLTypeCombo style(&dialog);
    ZVLWidthCombo width(&dialog);
    // The case refers to the picker instead of owning it, so the pickers declared above must
    // outlive the table. The closure calls Init on the concrete class.
    struct Case {
        ZVAttrCombo& combo;
        std::function<void()> init;
        QStringList items;
    };
    const Case cases[] = {
        {arrowhead, [&] { arrowhead.Init(); }, {"0", "1", "2", "3", "4", "5", "6", "7", "8"}},
        {leader, [&] { leader.Init(); }, {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {witness, [&] { witness.Init(); }, {"1", "2", "3", "4"}},
        {style, [&] { style.Init(); }, {"1", "2", "3", "4"}},
        {width, [&] { width.Init(); }, {"1", "3", "5", "7", "9", "11", "13", "15"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.combo.count(), 0);
        c.init();
        // Moves the selection off the first row, so that finding index 0 after the second Init
        // proves that Init selects it. A picker left at row 0 would pass without that.
        c.combo.setCurrentIndex(c.items.size() - 1);
        c.init();  // again: the list is refilled, not added to
        EXPECT_EQ(Items(c.combo), c.items);
        EXPECT_EQ(c.combo.currentIndex(), 0);
    }
}

TEST(ZVAttrPickersTest, EachRowShowsTheSampleOfItsValueTheArrowheadsInTheirOwnOrder) {
    ZVArrowheadCombo arrowhead;
    arrowhead.Init();
    // The type drawn in each row. Row 2 draws type 6 and row 8 draws type 5, although their item
    // texts are "2" and "8". The arrowhead exchange has to use the same order, so the table in
    // ZVDDXArrowheadTest must agree with this one.
    const int types[] = {0, 1, 6, 2, 4, 3, 7, 8, 5};
    for (int row = 0; row < 9; ++row) {
        EXPECT_EQ(Row(arrowhead, row), Sample([&](QPainter& p, const QRect& r) {
                      DrawArrowheadItem(p, r, types[row], false, false);
                  }))
            << row;
        EXPECT_EQ(Row(arrowhead, row, false), Sample([&](QPainter& p, const QRect& r) {
                      DrawArrowheadItem(p, r, types[row], true, false);
                  }))
            << row;
    }
    // Proves that the order matters: row 2 draws type 6, so it must differ from the sample of type
    // 2. If the two samples looked alike, the loop above could not detect a picker that used the
    // row as the type.
    EXPECT_NE(Row(arrowhead, 2),
              Sample([](QPainter& p, const QRect& r) { DrawArrowheadItem(p, r, 2, false, false); }));

    ZVLeaderCombo leader;
    leader.Init();
    ZVLWidthCombo width;
    width.Init();
    ZVLTypeCombo style;
    style.Init();
    // These samples are chosen by row index, not by the item's text: the last width row reads "15"
    // but is drawn with index 7.
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(Row(leader, row),
                  Sample([&](QPainter& p, const QRect& r) { DrawLeaderItem(p, r, row, false, false); }));
        EXPECT_EQ(Row(width, row), Sample([&](QPainter& p, const QRect& r) {
                      DrawWidthItem(p, r, row, false, false, false, &width);
                  }));
    }
    EXPECT_EQ(Row(style, 3), Sample([&](QPainter& p, const QRect& r) {
                  DrawStyleItem(p, r, 3, false, false, false, &style);
              }));
}

// Two stroke fonts, then three TrueType fonts, one of them in a character set of its own.
class ZVFontPickerTest : public ::testing::Test {
protected:
    // Names and character sets are parallel lists, and the 2 says how many leading entries are
    // stroke fonts. "Roman" stands at index 1 as a stroke font and at index 5 as a TrueType font,
    // which gives the lookup by name a duplicate to resolve.
    ZVFontPickerTest()
        : fonts_({"Standard", "Roman", "DejaVu Sans", "Noto Sans CJK JP", "DejaVu Serif", "Roman"},
                 {0, 0, 0, ZVFontManager::kShiftJisCharSet, 1, 0}, 2) {}

private:
    // The pickers are never handed this object, yet they offer its fonts. As a fixture member it
    // exists before the test body starts and until after it ends, so it outlives the pickers made
    // there.
    ZVTestFontList fonts_;
};

TEST_F(ZVFontPickerTest, APickerWithoutStrokeFontsOffersTheTrueTypeFontsOnly) {
    ZVFontCombo trueType(false);
    trueType.Init("DejaVu Serif");
    EXPECT_EQ(Items(trueType), (QStringList{"DejaVu Sans", "Noto Sans CJK JP", "DejaVu Serif", "Roman"}));
    // Without stroke fonts a row is the index in the font list less 2: "DejaVu Serif" is entry 4
    // and so row 2.
    EXPECT_EQ(trueType.currentIndex(), 2);
    trueType.Init("Standard");
    EXPECT_EQ(trueType.currentIndex(), -1) << "a stroke font is not offered";
    trueType.Init("dejavu serif");
    EXPECT_EQ(trueType.currentIndex(), -1) << "names compare exactly";
    trueType.Init("");
    EXPECT_EQ(trueType.currentIndex(), -1);
    // A TrueType font that bears a stroke font's name: the last of that name is the TrueType one.
    trueType.Init("Roman");
    EXPECT_EQ(trueType.currentIndex(), 3);

    ZVFontCombo all(true);
    all.Init("Standard");
    EXPECT_EQ(all.count(), 6);
    EXPECT_EQ(all.currentIndex(), 0);
    // Both entries named "Roman" are offered here, at 1 and 5, and the later one is selected.
    all.Init("Roman");
    EXPECT_EQ(all.currentIndex(), 5);
}

// The dimension-font and note-font picker: all fonts, stroke fonts first, the part's font chosen;
// OK answers the entry chosen, or the part's own font when the list lacks it (never an empty name).
TEST_F(ZVFontPickerTest, TheFontPickerAnswersTheChosenFontOrKeepsTheGivenOne) {
    ZVSetFontDlg picker("DejaVu Sans", "Dimension Font");
    EXPECT_EQ(picker.windowTitle(), "Dimension Font");
    ASSERT_EQ(picker.FontList()->count(), 6);
    EXPECT_EQ(picker.FontList()->currentIndex(), 2);
    picker.FontList()->setCurrentIndex(0);
    picker.accept();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.Font(), "Standard");

    ZVSetFontDlg unknown("Gone Font", "");
    // An empty caption must not take over the title of the dialog made before. Which title appears
    // instead is left open here.
    EXPECT_FALSE(unknown.windowTitle() == "Dimension Font");
    EXPECT_EQ(unknown.FontList()->currentIndex(), -1);
    unknown.accept();
    EXPECT_EQ(unknown.Font(), "Gone Font");

    ZVSetFontDlg cancelled("Roman", "Note Font");
    EXPECT_EQ(cancelled.FontList()->currentIndex(), 5);
    // A different font is picked before the dialog is rejected, so the check below shows that
    // cancelling drops a choice already made in the list.
    cancelled.FontList()->setCurrentIndex(4);
    cancelled.reject();
    EXPECT_EQ(cancelled.Font(), "Roman");
}

// The second argument of DrawFontItemFont says whether the index counts the stroke fonts. Index -1
// names no entry and yields the interface font, which serves as the reference for the fonts that
// are not shown in their own face.
TEST_F(ZVFontPickerTest, FontNamesAreWrittenInTheirOwnFaceAndTheListIsAsWideAsTheWidest) {
    // Stroke fonts and fonts of another character set are named in the interface font.
    EXPECT_EQ(DrawFontItemFont(0, true).family(), DrawFontItemFont(-1, true).family());
    EXPECT_EQ(DrawFontItemFont(1, false).family(), DrawFontItemFont(-1, true).family())
        << "character set 128";
    EXPECT_EQ(DrawFontItemFont(0, false).families().value(0), "DejaVu Sans");
    // Both calls mean entry 4 of the font list: 2 when the two stroke fonts are left out, 4 when
    // they are counted.
    EXPECT_EQ(DrawFontItemFont(2, false), DrawFontItemFont(4, true));
    EXPECT_EQ(DrawFontItemFont(2, false).families().value(0), "DejaVu Serif") << "default character set";

    ZVFontCombo combo(false);
    int width = 0;
    combo.Init("DejaVu Sans", &width);
    int widest = 0;
    for (int i = 0; i < combo.count(); ++i) {
        // Each name is measured in the face it is drawn in, since a long name in a narrow face may
        // need less room than a shorter one in a wide face. The margin is one "0" of that face
        // plus 2 pixels; the scroll bar is added once, after the maximum is known.
        const QFontMetrics metrics(DrawFontItemFont(i, false));
        widest = std::max(widest,
                          metrics.horizontalAdvance(combo.itemText(i)) + metrics.horizontalAdvance("0") + 2);
    }
    EXPECT_EQ(width, widest + QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    EXPECT_EQ(combo.view()->minimumWidth(), width);

    // Items that are not there: only the window's colour, and no focus frame.
    const QColor window = QApplication::palette().color(QPalette::Base);
    // Index 4 is one past the four TrueType fonts and 6 is one past all six, so the last argument
    // counts stroke fonts only for 6 and 1000. A prefix is passed as well and must not appear
    // either.
    for (int index : {-1, 4, 6, 1000}) {
        const QImage image = Sample([&](QPainter& p, const QRect& r) {
            DrawFontItem(p, r, index, false, true, "Dimensions: ", index == 6 || index == 1000);
        });
        QImage plain(kCell.size(), QImage::Format_RGB32);
        plain.fill(window);
        EXPECT_EQ(image, plain) << index;
    }
    // Row 3 is the last TrueType font and 4 is past the end. Their difference shows that the loop
    // above does not pass merely because nothing is ever drawn.
    EXPECT_NE(Sample([](QPainter& p, const QRect& r) { DrawFontItem(p, r, 3, false, false, {}, false); }),
              Sample([](QPainter& p, const QRect& r) { DrawFontItem(p, r, 4, false, false, {}, false); }));
}

TEST_F(ZVFontPickerTest, TheToolbarsFontPickersOfferEveryFontWithTheirPrefixInTheFieldOnly) {
    ZVLanguageCatalog texts;
    texts.Parse("[texts]\n4794 = Dimensions:\n4795 = Notes:\n");
    // The catalogue must be current while the two pickers are constructed. It is withdrawn before
    // Prefix() is read, so the prefixes must have been fetched at construction, and no pointer to
    // the local catalogue stays behind.
    ZVRes::SetCurrent(&texts);
    QWidget bar;
    ZVFontTBCombo dimension(ZVAttributeBar::kDimensionFont, &bar);
    ZVFontTBCombo note(ZVAttributeBar::kNoteFont, &bar);
    ZVRes::SetCurrent(nullptr);
    // The picker appends one space to the catalogue's text, which is "Dimensions:" without it.
    EXPECT_EQ(dimension.Prefix(), "Dimensions: ");
    EXPECT_EQ(note.Prefix(), "Notes: ");
    EXPECT_EQ(dimension.count(), 6);
    EXPECT_EQ(dimension.currentIndex(), -1);

    // Draws the same entry with only the last flag changing, so the prefix alone accounts for the
    // difference between the field and the drop-down row.
    auto field = [&](bool selectionField) {
        return Sample(
            [&](QPainter& p, const QRect& r) { dimension.DrawItem(p, r, 2, false, false, selectionField); });
    };
    EXPECT_EQ(field(true), Sample([](QPainter& p, const QRect& r) {
                  DrawFontItem(p, r, 2, false, false, "Dimensions: ", true);
              }));
    EXPECT_EQ(field(false),
              Sample([](QPainter& p, const QRect& r) { DrawFontItem(p, r, 2, false, false, {}, true); }));
    EXPECT_NE(field(true), field(false));
}

TEST(ZVAttrPickersTest, TheToolbarsMakeEachPickerUnderItsCommandWithItsSizes) {
    RegisterAttributePickers();
    // A count of -1 marks the font pickers: their number of rows depends on the font manager's
    // list, so it is not checked, and they start with nothing selected.
    struct Case {
        unsigned id;
        int count, width, minimumWidth, dropDownHeight;
        const char* className;
    };
    const Case cases[] = {
        {43576, 8, 45, 45, 300, "ZVPenCombo"},       {43600, 4, 80, 40, 200, "ZVLTypeTBCombo"},
        {43638, 8, 80, 40, 400, "ZVLWidthTBCombo"},  {43559, 8, 80, 40, 400, "ZVLeaderTBCombo"},
        {43639, 4, 80, 40, 200, "ZVWitnessTBCombo"}, {43555, -1, 80, 40, 400, "ZVFontTBCombo"},
        {43575, -1, 80, 40, 400, "ZVFontTBCombo"},
    };
    QWidget bar;
    // The choices are static state shared by all tests. Clearing them first ensures that a choice
    // found in the loop was made there, and the Reset at the end leaves none for later tests.
    ZVAttributeBar::Reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const ZVToolbarButtonClass::Factory* factory = ZVToolbarButtonClass::Find(c.id);
        ASSERT_NE(factory, nullptr);
        auto* combo = qobject_cast<ZVAttrCombo*>((*factory)(c.id, &bar));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->parent(), &bar);
        // The meta-object reports a class's own name only if that class declares Q_OBJECT;
        // otherwise the name of its base would appear here.
        EXPECT_STREQ(combo->metaObject()->className(), c.className);
        EXPECT_EQ(combo->sizeHint().width(), c.width);
        EXPECT_EQ(combo->minimumSizeHint().width(), c.minimumWidth);
        // The drop-down height is given in pixels but applied as a number of rows, by integer
        // division, so a partly fitting row is not counted.
        EXPECT_EQ(combo->maxVisibleItems(), c.dropDownHeight / combo->ItemHeight());
        if (c.count >= 0) {
            EXPECT_EQ(combo->count(), c.count);
            EXPECT_EQ(combo->currentIndex(), 0);
            // The user's choice is handed on under the picker's command (no frame here to route it).
            emit combo->activated(c.count - 1);
            ASSERT_TRUE(ZVAttributeBar::GetChoice(c.id));
            EXPECT_EQ(ZVAttributeBar::GetChoice(c.id)->position, c.count - 1);
        } else {
            EXPECT_EQ(combo->currentIndex(), -1);
        }
    }
    // The value handed on is not the position: the last row is position 7 for both pickers, but
    // means width 15 in one and pen 8 in the other.
    EXPECT_EQ(ZVAttributeBar::GetChoice(43638)->value, 15);
    EXPECT_EQ(ZVAttributeBar::GetChoice(43576)->value, 8);
    EXPECT_EQ(ZVToolbarButtonClass::Find(43552), nullptr) << "the colour button is not a picker";
    ZVAttributeBar::Reset();
}

// The tree that opened an in-place list: takes the value when told to end the edit.
class StandInTree : public ZVInPlaceEditOwner {
public:
    // The value is read before the list is given up. The call arrives while the list is still
    // handling the mouse click, so deletion is deferred with deleteLater; deleting at once would
    // destroy an object whose event handler is still running.
    void ProcessAndDestroyEditLabel(bool accept) override {
        accepts.push_back(accept);
        if (list) {
            values.push_back(list->GetValue());
            list->deleteLater();
        }
    }
    // Becomes null when the list is destroyed, which is how the test observes the destruction. It
    // is also null until the test assigns it, since the list is built first.
    QPointer<ZVInPlaceList> list;
    std::vector<bool> accepts;
    std::vector<int> values;
};

TEST(ZVInPlaceListsTest, ListsOpenBelowTheCellAndHandTheirChoiceToTheTree) {
    QWidget view;
    view.resize(400, 400);
    view.show();
    const QRect cell(10, 20, 120, 18);
    struct Case {
        std::function<ZVInPlaceList*(StandInTree&)> make;
        int rows;
        QStringList texts;
        std::vector<int> values;  // of each row
    };
    const Case cases[] = {
        {[&](StandInTree& t) { return new ZVStyleListBox(&t, &view, cell); },
         5,
         {"0", "1", "2", "3", "4"},
         {0, 1, 2, 3, 4}},
        {[&](StandInTree& t) { return new ZVWidthListBox(&t, &view, cell); },
         9,
         {"0", "1", "2", "3", "4", "5", "6", "7", "8"},
         {-1, 1, 3, 5, 7, 9, 11, 13, 15}},
        {[&](StandInTree& t) { return new ZVPenListBox(&t, &view, cell); },
         9,
         {"", "1", "2", "3", "4", "5", "6", "7", "8"},
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        for (int row = 0; row < c.rows; ++row) {
            SCOPED_TRACE(c.texts.join(",").toStdString() + " row " + std::to_string(row));
            // Each row gets a new tree and a new list, so the recorded vectors must hold exactly
            // one entry after the click.
            StandInTree tree;
            ZVInPlaceList* list = c.make(tree);
            tree.list = list;
            // The list starts where the cell ends, at 20 + 18 = 38, keeps the cell's left edge and
            // width, and is one cell height per row: 9 rows give 162 pixels.
            EXPECT_EQ(list->geometry(), QRect(10, 38, 120, c.rows * 18));
            EXPECT_TRUE(list->isVisible());
            ASSERT_EQ(list->count(), c.rows);
            EXPECT_EQ(list->item(row)->text(), c.texts[row]);
            EXPECT_EQ(list->visualItemRect(list->item(row)).height(), 16);
            EXPECT_EQ(list->GetValue(), c.values[0]) << "before a choice: the empty row";
            // Item views take mouse input on their viewport, and visualItemRect is in viewport
            // coordinates, so the click has to be sent there and not to the list itself.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(row)).center());
            EXPECT_EQ(tree.accepts, std::vector<bool>{true});
            EXPECT_EQ(tree.values, std::vector<int>{c.values[row]});
            // deleteLater only posts an event and no event loop runs here, so the deferred
            // deletion is delivered by hand. Without this the pointer below would still be set.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(tree.list.isNull()) << "the tree destroyed it";
        }
    }
}

TEST(ZVInPlaceListsTest, RowsShowTheSampleBeforeThemAndTheEmptyRowNothing) {
    QWidget view;
    StandInTree tree;
    // Declared after its parent, so it is destroyed first and removes itself from the parent's
    // children. In the reverse order the parent would try to delete an object on the stack.
    ZVWidthListBox widths(&tree, &view, QRect(0, 0, 80, 22));
    const QColor window = QApplication::palette().color(QPalette::Base);
    QImage empty = Sample([&](QPainter& p, const QRect& r) { widths.DrawItem(p, r, 0, false, false); });
    QImage plain(kCell.size(), QImage::Format_RGB32);
    plain.fill(window);
    EXPECT_EQ(empty, plain);
    // The empty row shifts the samples by one: list row 8 shows width sample 7, the one for value
    // 15.
    EXPECT_EQ(
        Sample([&](QPainter& p, const QRect& r) { widths.DrawItem(p, r, 8, false, false); }),
        Sample([&](QPainter& p, const QRect& r) { DrawWidthItem(p, r, 7, false, false, false, &widths); }));
    // The rows run from 0 to 8, so 9 is the first index past the end. It yields -1, the same value
    // as the empty row.
    EXPECT_EQ(widths.ValueOf(9), -1);
    EXPECT_EQ(widths.ValueOf(-1), -1);
}

TEST(ZVDDXArrowheadTest, TheTypeIsShownAtItsPositionAndReadBackAsAType) {
    QWidget dialog;
    ZVArrowheadCombo combo(&dialog);
    combo.Init();
    struct Case {
        int type;
        int position;
    };
    // Pairs each type with its row in the picker; type 6 is at row 2, for example. The last two
    // types have no row, so loading them must clear the selection.
    const Case cases[] = {{0, 0}, {1, 1}, {6, 2}, {2, 3},  {4, 4},  {3, 5},
                          {7, 6}, {8, 7}, {5, 8}, {9, -1}, {-1, -1}};
    for (const Case& c : cases) {
        int type = c.type;
        // With false the exchange goes from the variable to the picker, with true from the picker
        // to the variable.
        ZVDataExchange load(&dialog, false);
        DDX_Arrowhead(&load, combo, type);
        EXPECT_EQ(combo.currentIndex(), c.position) << c.type;
        EXPECT_EQ(type, c.type) << "loading leaves the variable";
        ZVDataExchange save(&dialog, true);
        // No case uses 42, so a save that fails to write the variable is noticed.
        int back = 42;
        DDX_Arrowhead(&save, combo, back);
        // With nothing selected the save yields -1. Type 9 therefore does not survive the round
        // trip: it is loaded as no selection and comes back as -1.
        EXPECT_EQ(back, c.position < 0 ? -1 : c.type);
        // The enumeration's overload does the same.
        auto named = static_cast<ZVS::ArrowheadType>(c.type);
        ZVDataExchange loadNamed(&dialog, false);
        // Moves the picker away from the row the first overload selected, so that the next check
        // depends on what the second overload does.
        combo.setCurrentIndex(0);
        DDX_Arrowhead(&loadNamed, combo, named);
        EXPECT_EQ(combo.currentIndex(), c.position);
        ZVDataExchange saveNamed(&dialog, true);
        DDX_Arrowhead(&saveNamed, combo, named);
        EXPECT_EQ(static_cast<int>(named), c.position < 0 ? -1 : c.type);
    }
    // After a failed exchange nothing more is read or written.
    ZVDataExchange failed(&dialog, true);
    failed.Fail();
    // Row 3 stands for type 2, so an exchange that ran in spite of the failure would turn the 8
    // below into 2.
    combo.setCurrentIndex(3);
    int untouched = 8;
    DDX_Arrowhead(&failed, combo, untouched);
    EXPECT_EQ(untouched, 8);
}

}  // namespace
