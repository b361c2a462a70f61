// The attribute editors: the record conversions, the page's settings, binding an entity (text
// entities, part references, polylines, previewing a new entity), OK on the page, set from entity,
// the active-attributes dialog, the change-attributes chooser as the command's runner, and the
// entities' generic edit sheet inside its transaction.
#include "dialog/controls/ZVAttrControls.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "dialog/dialogs/ZVAttrRules.h"
#include "dialog/dialogs/ZVAttributes.h"
#include "dialog/dialogs/ZVChangeAttrib.h"
#include "dialog/dialogs/ZVGenericEditSheet.h"
#include "dialog/controls/ZVImageLists.h"
#include "dialog/controls/ZVLevelCombo.h"
#include "dialog/controls/ZVSingleColorWell.h"
#include "dialog/framework/ZVStickySheet.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/object/ZVEntityEditSheet.h"
#include "entities/object/zv_experiment.h"
#include "select/ZVChangeAttribChoice.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/dialog/ZVDialogPickInput.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// A stand-in of the text entities, known to the attribute page by its class name.
class AttrTestText : public zv_stored<AttrTestText, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZVTEST", "ZVText", "ATX", 1};
    AttrTestText() = default;
    AttrTestText(ZVBase* parent, const ZVEntityAttrib& a) : zv_stored(parent, a) {}
};

// This stands outside the unnamed namespace and so has external linkage: another source file can
// declare and call it.
void RegisterAttrTestTypes() {
    RegisterEntityTestTypes();
    g_register_types<AttrTestText>();
}

namespace {

// The constant exists for its initializer, which runs before main and so registers the environment
// before any test starts. GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_attr_tests"));

using ZVAttrRules::Attr;

// Takes the bytes as an entity stores them, not the indexes an editor shows, with 255 for an
// attribute left unset. Style and pen indexes are one less than the byte and a width index is
// (width - 1) / 2, so Basic(7, 3, 9, 2) shows as colour 7, style 2, width 4, pen 1.
ZVBasicAttrib Basic(unsigned char c, unsigned char s, unsigned char w, unsigned char p) {
    ZVBasicAttrib a;
    a.colour = c;
    a.style = s;
    a.width = w;
    a.pen = p;
    return a;
}

// Adds the texts and the shared image lists that the dialogs need to the part fixture's document,
// and offers helpers to make lines, to act inside a modal window and to click a control by its id.
class AttrTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        host.texts = std::make_unique<ZVLanguageCatalog>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against an
        // empty catalogue.
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        ZVImageLists::Create();
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the image lists go while the base fixture is
        // still up.
        ZVImageLists::Release();
        ZVPartTestFixture::TearDown();
    }
    // The line runs from the origin to (1, 0, 0) in the test's document. Bytes of 255 in the
    // argument leave that attribute to be inherited, as the sample line of the set-from-entity
    // test does for its style.
    ZVLine* ColouredLine(ZVBasicAttrib a) {
        ZVEntityAttrib attrib;
        attrib.basic = a;
        return Add(store().create<ZVLine>(nullptr, attrib, ZVCoord(0, 0, 0), ZVCoord(1, 0, 0)));
    }
    // Runs `inside` on the modal window of type T once it is up.
    template <typename T>
    static void WhenOpen(std::function<void(T&)> inside) {
        // A timer of 0 ms fires only when an event loop runs, here the loop of the modal window.
        // WhenOpen therefore has to be called before the blocking call that opens the window. The
        // function is captured by copy because WhenOpen has returned by the time it runs.
        QTimer::singleShot(0, [inside] {
            // The cast gives null both when no modal window is up and when the active one has
            // another type, so the one assertion below covers both.
            auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            inside(*dialog);
        });
    }
    static void Click(ZVAttrControls& c, int id) {
        // Check boxes and buttons share one range of ids: the box is looked up first, and the
        // button only if there is no box of that id.
        QAbstractButton* b = c.Check(id) ? static_cast<QAbstractButton*>(c.Check(id)) : c.Button(id);
        ASSERT_NE(b, nullptr) << id;
        b->click();  // as the user's click, whatever the page's layout has done so far
    }
};

// ---- the records

TEST_F(AttrTest, RecordsConvertBetweenEntityValuesAndIndexes) {
    ZVAttrValues v;
    v.setColor = true;
    v.color = 5;
    v.setWidth = true;
    // Width index 3 stands for the stored width 2 * 3 + 1 = 7. Style and pen have no set flag
    // here, so they come out as 255.
    v.width = 3;
    ZVBasicAttrib out;
    ZVAttrRules::GetAttribs(v, out);
    EXPECT_EQ(out.colour, 5);
    EXPECT_EQ(out.style, 255);
    EXPECT_EQ(out.width, 7);
    EXPECT_EQ(out.pen, 255);

    // Each byte on its own: set flag and index.
    struct Case {
        ZVBasicAttrib in;
        bool c, s, w, p;
        int colour, style, width, pen;
    } cases[] = {
        {Basic(12, 3, 15, 8), true, true, true, true, 12, 2, 7, 7},
        {Basic(255, 1, 1, 255), false, true, true, false, 0, 0, 0, 0},
        {Basic(0, 255, 9, 1), true, false, true, true, 0, 0, 4, 0},
    };
    // The second case reads Basic(255, 1, 1, 255): colour and pen are unset and get index 0, while
    // style 1 and width 1 are set and get index 0 as well. The flag alone tells the two apart,
    // which is why flags and indexes are both compared.
    for (const Case& k : cases) {
        ZVAttrValues got;
        // The 99 shows that SetAttribs writes every index, also for an unset attribute, where 0 is
        // expected; an index left untouched would still read 99.
        got.color = got.style = got.width = got.pen = 99;
        ZVAttrRules::SetAttribs(got, k.in);
        EXPECT_EQ(std::tie(got.setColor, got.setStyle, got.setWidth, got.setPen),
                  std::tie(k.c, k.s, k.w, k.p));
        EXPECT_EQ(std::tie(got.color, got.style, got.width, got.pen),
                  std::tie(k.colour, k.style, k.width, k.pen));
        ZVBasicAttrib back;
        ZVAttrRules::GetAttribs(got, back);
        EXPECT_EQ(std::tie(back.colour, back.style, back.width, back.pen),
                  std::tie(k.in.colour, k.in.style, k.in.width, k.in.pen))
            << "a record goes round unchanged";
    }

    // The entity record's fill: shown with its colour, or hidden and -1 on the way back.
    ZVEntityAttrib withFill;
    withFill.fill = 12;
    ZVAttrValues f;
    ZVAttrRules::SetAttribs(f, withFill);
    EXPECT_FALSE(f.setColor);
    EXPECT_TRUE(f.fillShown);
    EXPECT_EQ(f.fill, 12);
    ZVEntityAttrib noFill;
    // The same record is filled again on purpose: the fill of 12 from the call before must be
    // cleared, not just left alone.
    ZVAttrRules::SetAttribs(f, noFill);
    EXPECT_FALSE(f.fillShown);
    EXPECT_EQ(f.fill, 0);
    ZVEntityAttrib round;
    ZVAttrRules::GetAttribs(f, round);
    // The index is 0 while the fill is hidden, but 0 must not go back as a fill colour; fillShown
    // decides, and the entity record gets -1.
    EXPECT_EQ(round.fill, -1);

    // The stored attributes: set means not inherited, and unset ones become inherited.
    ZVAttrib stored(Basic(4, 2, 5, 3));
    // Here the inherit flag, not a byte of 255, marks the pen as unset, although the pen byte
    // holds 3.
    stored.SetPenFlags(ZVAttrib::kInherit);
    ZVAttrValues s;
    ZVAttrRules::SetAttribs(s, stored);
    EXPECT_TRUE(s.setColor && s.setStyle && s.setWidth);
    EXPECT_FALSE(s.setPen);
    EXPECT_EQ(std::tie(s.color, s.style, s.width), std::make_tuple(4, 1, 2));
    ZVAttrib written;
    // Colour starts as inherited so that the test sees GetAttribs clear the flag for a set
    // attribute; the pen goes the other way, from its default to inherited.
    written.SetColorFlags(ZVAttrib::kInherit);
    ZVAttrRules::GetAttribs(s, written);
    EXPECT_EQ(written.GetColorFlags(), 0);
    EXPECT_EQ(written.GetColor(), 4);
    EXPECT_EQ(written.GetWidth(), 5);
    EXPECT_EQ(written.GetPenFlags(), ZVAttrib::kInherit);
}

// ---- settings

TEST_F(AttrTest, APageRemembersItsChoicesOnlyUnderAName) {
    ZVAttrValues v;
    v.setColor = v.setLevel = true;
    v.color = 9;
    // The width gets an index but no set flag. The index is stored all the same and comes back as
    // 4 further down, so an unchecked box keeps its last choice.
    v.width = 4;
    ZVAttrRules::WriteSettings(v, "", "3");
    EXPECT_EQ(ZVWinApp::GetSetting("AttrPage\\", "Color", -1), -1) << "no name, nothing written";
    ZVAttrValues untouched;
    untouched.color = 33;
    ZVAttrRules::ReadSettings(untouched, "");
    EXPECT_EQ(untouched.color, 33) << "no name, nothing read";

    ZVAttrRules::WriteSettings(v, "Note", "3");
    EXPECT_EQ(ZVWinApp::GetSetting("AttrPage\\Note", "Color", -1), 9);
    // The pen index is still 0, its default, so the lookup falls through to the -1 given here.
    EXPECT_EQ(ZVWinApp::GetSetting("AttrPage\\Note", "Pen", -1), -1) << "a default value is not stored";
    ZVAttrValues back;
    ZVAttrRules::ReadSettings(back, "Note");
    EXPECT_TRUE(back.setColor && back.setLevel);
    EXPECT_FALSE(back.setStyle);
    EXPECT_EQ(std::tie(back.color, back.width, back.levelText), std::make_tuple(9, 4, std::string("3")));

    // The page reads them when made and writes them on OK.
    ZVAttrPage page(0, &doc, "Note");
    EXPECT_EQ(page.Values().color, 9);
    page.Values().color = 11;
    // Nothing is stored under the new name, so the colour falls back to 0; the 11 set just before
    // is dropped, not carried over. This differs from an empty name, which leaves the values as
    // they are.
    page.SetRegistryName("Other");
    EXPECT_EQ(page.Values().color, 0) << "renaming reads the other name's choices";
}

// ---- binding, previewing and OK

TEST_F(AttrTest, ATextEntityHasNeitherStyleNorWidth) {
    ZVEntityAttrib a;
    a.basic = Basic(3, 2, 5, 4);
    auto* text = Add(store().create<AttrTestText>(nullptr, a));
    ZVAttrPage page(0, &doc, "");
    page.SetEntity(text, true);
    EXPECT_FALSE(page.Values().styleAllowed || page.Values().widthAllowed);
    EXPECT_FALSE(page.Values().setStyle) << "not taken from the text";
    EXPECT_TRUE(page.Values().setPen && page.Values().setColor);

    ZVStickySheet sheet("Edit", "");
    sheet.AddPage(&page, page.Caption());
    sheet.show();
    // The page's controls are used only after it reports itself initialised, so each test shows
    // the sheet and waits before it touches them.
    ASSERT_TRUE(ZVWaitFor([&] { return page.IsInitialised(); }));
    ZVAttrControls& c = *page.Controls();
    EXPECT_FALSE(c.Check(ZVAttrControls::kStyleOn)->isEnabled());
    EXPECT_FALSE(c.Check(ZVAttrControls::kWidthOn)->isEnabled());
    // Eight buttons, for the width indexes 0 to 7, that is the stored widths 1, 3, 5 and on to 15.
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(c.Button(ZVAttrControls::kFirstWidth + i)->isEnabled());
    EXPECT_FALSE(c.Button(ZVAttrControls::kFirstStyle)->isEnabled());
    EXPECT_TRUE(c.Button(ZVAttrControls::kFirstPen + 3)->isEnabled());
    // The text's pen is 4, which is index 3.
    EXPECT_TRUE(c.Button(ZVAttrControls::kFirstPen + 3)->isChecked());

    // OK leaves the text's style alone even when the values say otherwise.
    page.Values().setStyle = true;
    // Style index 3 would be stored as style 4. The text has to keep its 2, so OnApply must go by
    // what the entity allows and not by the set flag alone.
    page.Values().style = 3;
    // The page is a local object, and the sheet, declared after it, is destroyed first. Qt deletes
    // a widget's children with it, and removeTab leaves the page's parent in place, so the page
    // also needs setParent(nullptr), or it would be destroyed twice.
    sheet.Pages()->removeTab(0);
    page.setParent(nullptr);
    (void)page.OnApply();
    EXPECT_EQ(text->GetStyle(), 2);
}

TEST_F(AttrTest, ANewEntityShowsThePagesChoicesAndAnEditedOneKeepsWhatIsUnchecked) {
    ZVLine* fresh = ColouredLine(Basic(1, 1, 1, 1));
    ZVLine* edited = ColouredLine(Basic(7, 3, 9, 2));
    zv_experiment step(&doc);

    // The new entity: the page's choices go in, and unchecking makes the entity inherit.
    ZVAttrPage drive(0, &doc, "");
    // The choices are made before SetEntity because binding with false copies from the page to the
    // entity: colour 20 goes in as it is, and width index 2 becomes 5.
    drive.Values().setColor = drive.Values().setWidth = true;
    drive.Values().color = 20;
    drive.Values().width = 2;
    drive.SetEntity(fresh, false);
    EXPECT_EQ(fresh->GetColor(), 20);
    EXPECT_EQ(fresh->GetWidth(), 5);
    // The line was made with a style and a pen of 1, but the page has neither checked, so binding
    // alone already turns both to inherited.
    EXPECT_EQ(fresh->GetStyleFlags(), ZVAttrib::kInherit);
    EXPECT_EQ(fresh->GetPenFlags(), ZVAttrib::kInherit);
    ZVStickySheet sheet("Place", "");
    sheet.AddPage(&drive, drive.Caption());
    sheet.show();
    ASSERT_TRUE(ZVWaitFor([&] { return drive.IsInitialised(); }));
    // The box was checked, so this click unchecks it. The entity is looked at with no OK in
    // between: the preview follows each click.
    Click(*drive.Controls(), ZVAttrControls::kColourOn);
    EXPECT_EQ(fresh->GetColorFlags(), ZVAttrib::kInherit);
    EXPECT_FALSE(drive.Controls()->ColourWell()->isEnabled());
    EXPECT_TRUE(drive.IsModified());

    // The existing entity: unchecking leaves its value; checking with a new value sets it.
    ZVAttrPage edit(0, &doc, "");
    // Binding with true copies the other way, from the entity to the page, so the bytes 7, 3, 9, 2
    // show as 7, 2, 4, 1.
    edit.SetEntity(edited, true);
    EXPECT_TRUE(edit.BoundMode());
    EXPECT_EQ(std::tie(edit.Values().color, edit.Values().style, edit.Values().width, edit.Values().pen),
              std::make_tuple(7, 2, 4, 1));
    sheet.AddPage(&edit, edit.Caption());
    sheet.Pages()->setCurrentIndex(1);
    ASSERT_TRUE(ZVWaitFor([&] { return edit.IsInitialised(); }));
    Click(*edit.Controls(), ZVAttrControls::kStyleOn);
    EXPECT_FALSE(edit.Values().setStyle);
    EXPECT_EQ(edited->GetStyle(), 3);
    EXPECT_EQ(edited->GetStyleFlags(), 0) << "unchecked, the style stays the entity's own";
    // Button 5 stands for pen 6. Unchecking and checking again must bring back this choice, not
    // the pen 2 the line was made with.
    Click(*edit.Controls(), ZVAttrControls::kFirstPen + 5);
    Click(*edit.Controls(), ZVAttrControls::kPenOn);
    Click(*edit.Controls(), ZVAttrControls::kPenOn);
    EXPECT_EQ(edited->GetPen(), 6) << "the pen chosen, checked again";

    for (ZVAttrPage* p : {&drive, &edit}) {
        // The index is looked up each time because removing the first tab moves the second from 1
        // to 0.
        sheet.Pages()->removeTab(sheet.Pages()->indexOf(p));
        p->setParent(nullptr);
    }
}

TEST_F(AttrTest, OKSetsWhatIsCheckedAndMovesTheEntityToTheChosenLevel) {
    ZVLevel* other = AddLevel(doc, 4, "Other");
    ZVLine* line = ColouredLine(Basic(7, 3, 9, 2));
    std::vector<ZVCoord> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    auto* polyline = Add(store().create<ZVPolyline>(nullptr, ZVEntityAttrib(), square, true, false));
    auto* ref = Add(store().create<ZVPartRef>(nullptr, ZVMatrix()));
    (void)ref->SetColor(4);
    zv_experiment step(&doc);

    struct Case {
        ZVEntity* entity;
        bool boundMode;
    } cases[] = {{line, true}, {polyline, true}, {ref, true}};
    // The same values go to all three kinds, though only the polyline's fill is checked
    // afterwards. Width index 7 is stored as 15, and colour, style and pen stay unchecked so that
    // the kinds can be compared on what happens to them.
    for (const Case& k : cases) {
        ZVAttrValues v;
        v.setWidth = true;
        v.width = 7;
        v.setLevel = true;
        v.setFill = true;
        v.fill = 0x00FF00;
        ZVAttrRules::Apply(v, *k.entity, k.boundMode, other);
        EXPECT_EQ(k.entity->GetWidth(), 15);
        EXPECT_EQ(k.entity->GetLevel(), other) << "the level is set in bound mode";
    }
    EXPECT_EQ(line->GetColor(), 7) << "an unchecked attribute of a plain entity stays";
    EXPECT_EQ(line->GetColorFlags(), 0);
    // These defaults have the attributes checked with -1 as their value. Apply must tell this from
    // an unchecked attribute and from a real index, and leave colour 7 and pen 2 with their flags
    // at 0.
    ZVAttrValues nothingChosen = ZVAttrRules::ChangeDefaults();
    ZVAttrRules::Apply(nothingChosen, *line, true, nullptr);
    EXPECT_EQ(std::make_tuple(line->GetColor(), line->GetColorFlags(), line->GetPen(), line->GetPenFlags()),
              std::make_tuple(7, 0, 2, 0))
        << "checked without a value changes nothing rather than making the entity inherit";
    // The reference was given colour 4 above. With the colour unchecked it loses it and inherits,
    // where the plain line in the same loop kept its 7.
    EXPECT_EQ(ref->GetColorFlags(), ZVAttrib::kInherit) << "a part reference inherits what is unchecked";
    EXPECT_TRUE(polyline->IsFilled());
    EXPECT_EQ(polyline->FillColor(), 0x00FF00u);

    // The page's OK: the values it shows, and the settings under its name.
    ZVAttrPage page(0, &doc, "Line");
    page.SetEntity(line, true);
    ZVStickySheet sheet("Edit", "");
    sheet.AddPage(&page, page.Caption());
    sheet.show();
    ASSERT_TRUE(ZVWaitFor([&] { return page.IsInitialised(); }));
    // The well passes the colour on to the page's values; OnApply then writes it to the line and,
    // since the page has a name, to the settings too.
    page.Controls()->ColourWell()->SetColorNumber(30);
    EXPECT_TRUE(page.OnApply());
    EXPECT_EQ(line->GetColor(), 30);
    EXPECT_EQ(ZVWinApp::GetSetting("AttrPage\\Line", "Color", -1), 30);
    sheet.Pages()->removeTab(0);
    page.setParent(nullptr);
}

TEST_F(AttrTest, APartReferenceShowsWhatItInheritsAsNoChoice) {
    auto* ref = Add(store().create<ZVPartRef>(nullptr, ZVMatrix()));
    (void)ref->SetPen(3);
    ref->SetColorFlags(ZVAttrib::kInherit);
    ZVAttrValues v;
    ZVLevel* lvl = nullptr;
    ZVAttrRules::BindEntity(v, *ref, true, lvl);
    EXPECT_FALSE(v.setColor);
    // An inherited attribute of a part reference binds as -1, not as the 0 that SetAttribs gives
    // an unset byte. The pen has its own value, so 3 shows as index 2.
    EXPECT_EQ(v.color, -1);
    EXPECT_TRUE(v.setPen);
    EXPECT_EQ(v.pen, 2);
    // The level comes back through the last argument, which went in as null.
    EXPECT_EQ(lvl, level);
}

// ---- the width index in all three editors

TEST_F(AttrTest, AWidthOf15IsIndex7InEveryEditor) {
    ZVLine* line = ColouredLine(Basic(2, 1, 15, 1));
    doc.SetActiveWidth(15);
    // The five records are filled by five different functions, and each must give (15 - 1) / 2 =
    // 7. The one for the change command starts from its defaults, so its width is -1 until the
    // entity is taken.
    ZVAttrValues page, active, change = ZVAttrRules::ChangeDefaults(), record, fromActive;
    ZVLevel* l = nullptr;
    ZVAttrRules::BindEntity(page, *line, true, l);
    ZVAttrRules::TakeFromEntityActive(active, *line, l);
    ZVAttrRules::TakeForChange(change, *line, l);
    ZVAttrRules::SetAttribs(record, Basic(255, 255, 15, 255));
    ZVAttrRules::FromActive(fromActive, doc);
    for (const ZVAttrValues* v : {&page, &active, &change, &record, &fromActive}) EXPECT_EQ(v->width, 7);
    // Width 0 is no odd width from 1 to 15, yet it must still give a usable index, the first one.
    // From 1 up both functions have to agree.
    EXPECT_EQ(ZVAttrRules::ActiveWidthIndex(0), 0);
    for (int w = 1; w <= 15; w += 2)
        EXPECT_EQ(ZVAttrRules::ActiveWidthIndex(static_cast<unsigned char>(w)), ZVAttrRules::WidthIndex(w));
}

// ---- the active-attributes dialog

TEST_F(AttrTest, TheActiveAttributesFollowAChosenLevelAndOKWritesThem) {
    doc.SetActiveColor(3);
    doc.SetActiveStyle(2);
    ZVLevel* red = AddLevel(doc, 6, "Red");
    // The level sets only colour 40 and width 11, index 5. Its style and pen are 255, so choosing
    // it must leave the document's active style 2, index 1, in the dialog.
    ASSERT_EQ(red->SetAttrib(Basic(40, 255, 11, 255)), 0);

    ZVAttributes dialog(&doc);
    EXPECT_EQ(dialog.Values().color, 3);
    EXPECT_EQ(dialog.Values().style, 1);
    dialog.show();
    ASSERT_TRUE(ZVWaitFor([&] { return dialog.isVisible(); }));
    dialog.Controls()->LevelCombo()->SetLevel(red);
    // The handler is called directly after the combo is set from code, so the test does not depend
    // on the combo announcing the change.
    dialog.OnLevelChanged();
    EXPECT_EQ(dialog.Values().color, 40);
    EXPECT_EQ(dialog.Values().width, 5);
    EXPECT_EQ(dialog.Values().style, 1) << "a style the level leaves unset stays";
    // Button 6 stands for pen 7, the value the document has after OK.
    Click(*dialog.Controls(), ZVAttrControls::kFirstPen + 6);
    dialog.accept();
    EXPECT_EQ(doc.GetActiveColor(), 40);
    EXPECT_EQ(doc.GetActiveWidth(), 11);
    EXPECT_EQ(doc.GetActiveStyle(), 2);
    EXPECT_EQ(doc.GetActivePen(), 7);
    EXPECT_EQ(doc.GetActiveLevel(false), red);

    // A level typed that does not exist is made and becomes active.
    ZVAttributes typed(&doc);
    typed.show();
    ASSERT_TRUE(ZVWaitFor([&] { return typed.isVisible(); }));
    // The chosen level is cleared before the number is typed, so the dialog has only the text to
    // go by when it is accepted.
    typed.Controls()->LevelCombo()->SetLevel(nullptr);
    typed.Controls()->LevelCombo()->setEditText("9");
    typed.accept();
    ASSERT_NE(doc.GetActiveLevel(false), nullptr);
    EXPECT_EQ(doc.GetActiveLevel(false)->GetLevelNumberString(), "9");
}

// ---- set from entity

TEST_F(AttrTest, SetFromEntityTakesTheNetValuesAndEscapeClosesTheSheet) {
    // The level gives only a style, 4, and the sample line has every attribute but the style.
    // Taken together they give 17, style 4 as index 3, width 13 as index 6 and pen 5 as index 4.
    ASSERT_EQ(level->SetAttrib(Basic(255, 4, 255, 255)), 0);
    ZVLine* sample = ColouredLine(Basic(17, 255, 13, 5));
    ZVLine* bound = ColouredLine(Basic(1, 1, 1, 1));
    ZVDialogPickInput input;
    ZVAttrPage page(0, &doc, "");
    page.SetEntity(bound, true);
    ZVStickySheet sheet("Edit", "");
    sheet.AddPage(&page, page.Caption());
    // The pick input needs the sheet to record, at the moment the pick is asked for, whether it
    // was showing.
    input.dialog = &sheet;
    sheet.show();
    ASSERT_TRUE(ZVWaitFor([&] { return page.IsInitialised(); }));

    input.pick = sample;
    Click(*page.Controls(), ZVAttrControls::kSetFromEntity);
    ASSERT_EQ(input.asked.size(), 1u);
    EXPECT_EQ(input.asked[0].prompt, ZVWinApp::LoadString(ZVAttrPage::kSetFromEntityPrompt));
    EXPECT_FALSE(input.asked[0].dialogShown) << "the sheet steps aside";
    EXPECT_TRUE(sheet.isVisible());
    const ZVAttrValues& v = page.Values();
    EXPECT_EQ(std::tie(v.color, v.style, v.width, v.pen), std::make_tuple(17, 3, 6, 4))
        << "the style comes from the level";
    EXPECT_TRUE(v.setColor && v.setStyle && v.setWidth && v.setPen && v.setLevel);
    EXPECT_EQ(bound->GetColor(), 17) << "the bound entity shows the values taken";

    // Backing out of the pick returns to the open sheet; only the escape below closes it, and as a
    // cancel.
    input.answer = EvBackup;
    Click(*page.Controls(), ZVAttrControls::kSetFromEntity);
    EXPECT_TRUE(sheet.isVisible());

    input.answer = EvEscape;
    Click(*page.Controls(), ZVAttrControls::kSetFromEntity);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    sheet.Pages()->removeTab(0);
    page.setParent(nullptr);
}

// ---- the change-attributes chooser

TEST_F(AttrTest, TheChangeAttributesChooserFillsTheCommandsChoice) {
    // Registering puts this dialog behind ZVChangeAttribDialog::Run, which the test calls as the
    // command would.
    ZVChangeAttrib::Register();
    ZVChangeAttribChoice choice;
    WhenOpen<ZVChangeAttrib>([](ZVChangeAttrib& d) {
        // The chooser opens with these boxes checked, so each click takes one off. Colour stays
        // checked and gets a value; the level is given by typing its number.
        for (const int id : {ZVAttrControls::kStyleOn, ZVAttrControls::kWidthOn, ZVAttrControls::kPenOn})
            Click(*d.Controls(), id);
        d.Controls()->ColourWell()->SetColorNumber(5);
        d.Controls()->LevelCombo()->setEditText("12");
        d.accept();
    });
    ASSERT_TRUE(ZVChangeAttribDialog::Run(doc, choice));
    EXPECT_TRUE(choice.setColor);
    EXPECT_EQ(choice.color, 5);
    EXPECT_FALSE(choice.setStyle || choice.setWidth || choice.setPen || choice.setFill);
    EXPECT_TRUE(choice.setLevel);
    ASSERT_NE(choice.level, nullptr) << "a missing level is made";
    EXPECT_EQ(choice.level->GetLevelNumberString(), "12");

    // Defaults: every attribute checked with no value; cancel answers false.
    WhenOpen<ZVChangeAttrib>([](ZVChangeAttrib& d) {
        EXPECT_TRUE(d.Controls()->Check(ZVAttrControls::kColourOn)->isChecked());
        EXPECT_FALSE(d.Controls()->Check(ZVAttrControls::kFillOn)->isChecked());
        EXPECT_EQ(d.Values().pen, -1);
        d.reject();
    });
    ZVChangeAttribChoice cancelled;
    EXPECT_FALSE(ZVChangeAttribDialog::Run(doc, cancelled));
    // The runner outlives the test, so it is cleared here to keep the dialog from answering in
    // tests that run later.
    ZVChangeAttribDialog::SetRunner(nullptr);
}

TEST_F(AttrTest, TheChooserTakesAPickedEntityWithTheFillLeftOff) {
    std::vector<ZVCoord> pts{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    ZVEntityAttrib a;
    a.basic = Basic(8, 2, 3, 6);
    auto* polyline = Add(store().create<ZVPolyline>(nullptr, a, pts, true, true));
    polyline->SetFillColor(0x123456);
    ZVDialogPickInput input;
    ZVChangeAttrib dialog(&doc);
    input.dialog = &dialog;
    dialog.show();
    ASSERT_TRUE(ZVWaitFor([&] { return dialog.isVisible(); }));
    input.pick = polyline;
    Click(*dialog.Controls(), ZVAttrControls::kSetFromEntity);
    ASSERT_EQ(input.asked.size(), 1u);
    EXPECT_EQ(input.asked[0].flags, ZVChangeAttrib::kPickFlags);
    EXPECT_EQ(input.asked[0].prompt, ZVWinApp::LoadString(ZVChangeAttrib::kSetFromEntityPrompt));
    const ZVAttrValues& v = dialog.Values();
    // The bytes 8, 2, 3, 6 show as 8, 1, 1, 5, with width 3 as index (3 - 1) / 2 = 1. The fill
    // colour is taken over as it is, although its box stays off.
    EXPECT_EQ(std::tie(v.color, v.style, v.width, v.pen, v.fill), std::make_tuple(8, 1, 1, 5, 0x123456));
    EXPECT_FALSE(v.setFill);
    EXPECT_EQ(dialog.GetLevel(false), level);
    input.answer = 15;  // another command takes over
    Click(*dialog.Controls(), ZVAttrControls::kSetFromEntity);
    EXPECT_FALSE(dialog.isVisible());
}

// ---- the generic edit sheet

class ModifyTestPage : public ZVPropertyPage {
public:
    ModifyTestPage() : ZVPropertyPage(QStringLiteral("Line")) {}
    bool OnApply() override {
        // Counted before the answer is given, so a refused OK counts as well; the last test relies
        // on this when it expects 2.
        ++applied;
        return accept;
    }
    int applied = 0;
    bool accept = true;
};

TEST_F(AttrTest, TheEditSheetKeepsItsChangesOnOKAsOneStepAndTakesThemBackOnCancel) {
    ZVGenericEditSheet::Register();
    ZVLine* line = ColouredLine(Basic(7, 1, 1, 1));
    doc.NoteState(true);

    WhenOpen<ZVGenericEditSheet>([line](ZVGenericEditSheet& sheet) {
        EXPECT_EQ(sheet.windowTitle().toStdString(), ZVWinApp::FormatString(10567, {line->GetTypeString()}));
        EXPECT_EQ(sheet.PositionName(), "GenericEdit");
        EXPECT_EQ(sheet.Pages()->count(), 1) << "the attribute page alone";
        sheet.AttrPage()->Controls()->ColourWell()->SetColorNumber(44);
        sheet.accept();
    });
    // Edit blocks until the sheet closes, so what to do inside it is set up beforehand. It answers
    // 0 after OK and 13 after a cancel.
    EXPECT_EQ(line->Edit(ZVCoord(0, 0, 0)), 0);
    EXPECT_EQ(line->GetColor(), 44);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(line->GetColor(), 7) << "one undo step takes the edit back";

    WhenOpen<ZVGenericEditSheet>([](ZVGenericEditSheet& sheet) {
        sheet.AttrPage()->Controls()->ColourWell()->SetColorNumber(50);
        // Applying before the cancel makes sure that colour 50 has been through the page's own OK,
        // so the 7 found afterwards shows that the change was taken back and not merely never
        // made.
        sheet.AttrPage()->OnApply();
        sheet.reject();
    });
    EXPECT_EQ(line->Edit(ZVCoord(0, 0, 0)), 13);
    EXPECT_EQ(line->GetColor(), 7) << "cancel takes back what the pages changed";

    // A modify page comes first, may refuse OK, and is given back when the sheet goes.
    ModifyTestPage modify;
    // Capturing the page by reference works because Run returns only after the sheet has closed,
    // while the page still exists.
    WhenOpen<ZVGenericEditSheet>([&modify](ZVGenericEditSheet& sheet) {
        EXPECT_EQ(sheet.Pages()->count(), 2);
        EXPECT_EQ(sheet.Pages()->widget(0), &modify);
        modify.accept = false;
        sheet.accept();
        EXPECT_TRUE(sheet.isVisible()) << "a refusing page keeps the sheet open";
        modify.accept = true;
        sheet.accept();
    });
    EXPECT_EQ(ZVEntityEditSheet::Run(*line, &modify, false), true);
    // One call for the refused OK and one for the accepted one.
    EXPECT_EQ(modify.applied, 2);
    // The page is a local object of the test, so the sheet must let go of it before it is
    // destroyed; otherwise Qt would delete the page along with its parent.
    EXPECT_EQ(modify.parent(), nullptr);
    ZVEntityEditSheet::SetRunner(nullptr);
    // With no runner set, Edit gives the same 13 as a cancel and does not open or wait for
    // anything.
    EXPECT_EQ(line->Edit(ZVCoord(0, 0, 0)), 13) << "no sheet, no user to ask";
}

}  // namespace
