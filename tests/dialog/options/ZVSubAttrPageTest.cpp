// The sub-attribute page over a small entity with three numbered parts: what it shows when bound
// with and without loading, what OK sets (only the chosen part, only what is checked), and an
// entity deleted while the page is open.
#include "dialog/controls/ZVAttrControls.h"
#include "dialog/controls/ZVImageLists.h"
#include "dialog/controls/ZVSingleColorWell.h"
#include "dialog/dialogs/ZVAttrRules.h"
#include "dialog/framework/ZVStickySheet.h"
#include "dialog/options/ZVSubAttrPage.h"
#include "entities/object/zv_experiment.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QTabWidget>

#include <gtest/gtest.h>

#include <array>
#include <tuple>

// An entity whose parts 0 to 2 keep attributes of their own.
class SubAttrTestEntity : public zv_stored<SubAttrTestEntity, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZVTEST", "SubAttrTestEntity", "SAT", 1};
    SubAttrTestEntity() = default;
    SubAttrTestEntity(ZVBase* parent, const ZVEntityAttrib& a) : zv_stored(parent, a) {}
    // An index outside 0 to 2 leaves out just as the caller passed it, and a valid one fills only
    // its basic attributes.
    void GetSubAttrib(int index, ZVEntityAttrib& out) const override {
        if (index >= 0 && index < 3) out.basic = parts[index];
    }
    // Fields that hold kUnset are skipped, so a caller can change one value alone: colour 30 with
    // the rest unset turns (2, 2, 3, 2) into (30, 2, 3, 2). An index out of range returns before
    // backup(), and backup() comes before the first write, while the old values are still in
    // place.
    void SetSubAttrib(int index, const ZVEntityAttrib& a) override {
        if (index < 0 || index >= 3) return;
        backup();
        ZVBasicAttrib& p = parts[index];
        if (a.basic.colour != ZVBasicAttrib::kUnset) p.colour = a.basic.colour;
        if (a.basic.style != ZVBasicAttrib::kUnset) p.style = a.basic.style;
        if (a.basic.width != ZVBasicAttrib::kUnset) p.width = a.basic.width;
        if (a.basic.pen != ZVBasicAttrib::kUnset) p.pen = a.basic.pen;
    }
    std::array<ZVBasicAttrib, 3> parts;
};

void RegisterSubAttrTestTypes() {
    RegisterEntityTestTypes();
    g_register_types<SubAttrTestEntity>();
}

namespace {

// Takes the values as an entity stores them, in the order colour, style, width, pen that Tuple
// also uses; the page's own indexes differ.
ZVBasicAttrib Basic(unsigned char c, unsigned char s, unsigned char w, unsigned char p) {
    ZVBasicAttrib a;
    a.colour = c;
    a.style = s;
    a.width = w;
    a.pen = p;
    return a;
}
// Widening to int makes the values compare with plain literals and print as numbers when a check
// fails.
auto Tuple(const ZVBasicAttrib& a) {
    return std::make_tuple(int(a.colour), int(a.style), int(a.width), int(a.pen));
}

class SubAttrTest : public ZVPartTestFixture {
protected:
    // The base set-up comes first because host belongs to it, and TearDown goes the other way
    // round, releasing the image lists before the base is taken down.
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        ZVImageLists::Create();
    }
    void TearDown() override {
        ZVImageLists::Release();
        ZVPartTestFixture::TearDown();
    }
    // The entity's own colour 5 occurs in none of the parts, and the parts differ from each other,
    // so a value read from or written to the wrong place shows up in the comparisons.
    SubAttrTestEntity* Entity() {
        ZVEntityAttrib own;
        own.basic = Basic(5, 1, 1, 1);
        auto* e = Add(store().create<SubAttrTestEntity>(nullptr, own));
        e->parts = {Basic(1, 1, 1, 1), Basic(2, 2, 3, 2), Basic(3, 3, 5, 3)};
        return e;
    }
    // Shows the page on a sheet so that it is set up, as a sheet's OK finds it.
    void Show(ZVSubAttrPage& page, ZVStickySheet& sheet) {
        sheet.AddPage(&page, page.Caption());
        sheet.show();
        ASSERT_TRUE(ZVWaitFor([&] { return page.IsInitialised(); }));
    }
    // The tests keep the page as a local declared before the sheet, so the sheet is destroyed
    // first and would delete a page that is still its child. Removing the tab does not delete the
    // page, and clearing its parent leaves its destruction to the test's scope.
    void Hide(ZVStickySheet& sheet, ZVSubAttrPage& page) {
        sheet.Pages()->removeTab(sheet.Pages()->indexOf(&page));
        page.setParent(nullptr);
    }
};

}  // namespace

TEST_F(SubAttrTest, LoadedThePageShowsThePartAndOKSetsOnlyThatPart) {
    SubAttrTestEntity* e = Entity();
    zv_experiment step(&doc);
    ZVSubAttrPage page(0, &doc, "SubAttrLoaded");
    page.SetEntity(e, true, 1);
    // Part 1 is stored as (2, 2, 3, 2). Colour 2 carries over as it is, style 2 and pen 2 become
    // the zero-based index 1, and width 3 becomes index 1.
    EXPECT_EQ(std::make_tuple(page.Values().setColor, page.Values().color, page.Values().style, page.Values().width,
                              page.Values().pen),
              std::make_tuple(true, 2, 1, 1, 1))
        << "part 1's values as page indexes";
    EXPECT_FALSE(page.Values().fillShown) << "a part has no fill";

    ZVStickySheet sheet("Edit", "");
    Show(page, sheet);
    // Only the colour is changed after loading, so the part must end as (30, 2, 3, 2), with its
    // other three values intact.
    page.Controls()->ColourWell()->SetColorNumber(30);
    ASSERT_TRUE(page.OnApply());
    EXPECT_EQ(Tuple(e->parts[1]), std::make_tuple(30, 2, 3, 2));
    EXPECT_EQ(Tuple(e->parts[0]), std::make_tuple(1, 1, 1, 1)) << "the other parts stay";
    EXPECT_EQ(Tuple(e->parts[2]), std::make_tuple(3, 3, 5, 3));
    EXPECT_EQ(e->GetColor(), 5) << "the entity's own colour stays";
    EXPECT_EQ(ZVWinApp::GetSetting("AttrPage\\SubAttrLoaded", "Color", -1), 30) << "the choice is remembered";
    Hide(sheet, page);
}

TEST_F(SubAttrTest, UnloadedThePageKeepsItsRememberedChoicesAndOKGivesThemToThePart) {
    ZVAttrValues remembered;
    // Style and width stay unchecked, so OK has to leave those two alone in the part.
    remembered.setColor = remembered.setPen = true;
    remembered.color = 12;
    remembered.pen = 5;
    // Written before the page is built under the same name, so that the page finds these choices
    // when it starts.
    ZVAttrRules::WriteSettings(remembered, "SubAttrRemembered", "");
    SubAttrTestEntity* e = Entity();
    zv_experiment step(&doc);

    ZVSubAttrPage page(0, &doc, "SubAttrRemembered");
    page.SetEntity(e, false, 2);
    EXPECT_EQ(std::make_tuple(page.Values().color, page.Values().pen), std::make_tuple(12, 5))
        << "not the part's colour 3 and pen index 2";
    ZVStickySheet sheet("Edit", "");
    Show(page, sheet);
    ASSERT_TRUE(page.OnApply());
    // Pen index 5 is stored as 6 and colour 12 as 12, while style 3 and width 5 are what part 2
    // had from the start.
    EXPECT_EQ(Tuple(e->parts[2]), std::make_tuple(12, 3, 5, 6)) << "colour and pen set, style and width unchecked";
    EXPECT_EQ(Tuple(e->parts[1]), std::make_tuple(2, 2, 3, 2));
    Hide(sheet, page);
}

TEST_F(SubAttrTest, AnEntityDeletedWhileThePageIsOpenIsLeftAlone) {
    SubAttrTestEntity* e = Entity();
    zv_experiment step(&doc);
    ZVSubAttrPage page(0, &doc, "");
    page.SetEntity(e, true, 0);
    ZVStickySheet sheet("Edit", "");
    Show(page, sheet);
    ASSERT_EQ(page.SubEntity(), e);
    // The pointer e is not followed after this. The page has to notice the loss by itself:
    // SubEntity() turns null, and OnApply() still returns true although there is no entity left to
    // write to.
    g_forget(e);
    EXPECT_EQ(page.SubEntity(), nullptr);
    EXPECT_TRUE(page.OnApply());
    Hide(sheet, page);
}
