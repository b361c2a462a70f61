// The part-settings page's model: it reads and writes the part edited in context, each named colour
// at its own number, and refuses a value the part would silently ignore.
#include "app/documents/ZVPartSettingsModel.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/structure/ZVLevel.h"

#include "tests/app/DesignFileFixture.h"
#include "tests/support/ZVPartLibrary.h"

#include <gtest/gtest.h>

namespace {
class ZVPartSettingsModelTest : public DesignFileTest {};

// Holds two parts with an in-context edit open between them: shown contains a reference that the
// library resolves to edited. The library is declared first, so it is destroyed after both
// documents.
struct InContext {
    ZVPartLibrary library;
    ZVPartDoc shown, edited;
    InContext() {
        ZVLevel* level = shown.GetActiveLevel(true, false);
        ZVPartRef* ref = shown.GetGDoc(false).create<ZVPartRef>(nullptr, ZVMatrix());
        level->add_entity(ref);
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(library.Show(*ref, edited));
        ZVPartDoc::PartRefChain chain;
        chain.emplace_back(ref, 2);
        shown.BeginInContextEdit(chain);
    }
    // Runs before the members are destroyed, so the edit ends while both documents still exist.
    ~InContext() { shown.EndInContextEdit(); }
};
}  // namespace

TEST_F(ZVPartSettingsModelTest, LoadAndApplyGoToThePartEditedInContextEachColourAtItsNumber) {
    InContext parts;
    // Only the edited part gets these values, so a model that read the shown part would fail the
    // checks after Load.
    parts.edited.SetActivePen(3);
    parts.edited.SetColorValue(64, 0x111111);
    parts.edited.SetColorValue(74, 0x747474);
    ZVPartSettingsModel model(parts.shown);
    model.Load();
    EXPECT_EQ(model.pen, 3);
    EXPECT_EQ(model.Named(64), 0x111111u);
    EXPECT_EQ(model.Named(74), 0x747474u);

    // Each number gets its own grey, 64 giving 0x404040 and 74 giving 0x4A4A4A, so a colour
    // written to a neighbour's number is caught.
    for (int id = 64; id <= 74; ++id) model.Named(static_cast<unsigned char>(id)) = 0x010101u * id;
    model.palette[0] = 0x0A0B0C;
    model.palette[63] = 0x3F3F3F;
    // Colour 63, pen 8, style 4 and width 15 lie just inside the limits; the next test has 64, 9,
    // 5 and 17 refused.
    model.colour = 63;
    model.pen = 8;
    model.style = 4;
    model.width = 15;
    model.polylineFill = 0x00ABCDEF;
    const ZVPartRecord shownBefore = parts.shown.Record();
    ASSERT_TRUE(model.Apply());

    for (int id = 64; id <= 74; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(parts.edited.GetColorValue(static_cast<unsigned char>(id)), 0x010101ul * id);
    }
    EXPECT_EQ(parts.edited.GetPalette()[0], 0x0A0B0Cu);
    EXPECT_EQ(parts.edited.GetPalette()[63], 0x3F3F3Fu);
    EXPECT_EQ(parts.edited.GetActiveColor(), 63);
    EXPECT_EQ(parts.edited.GetActivePen(), 8);
    EXPECT_EQ(parts.edited.GetActiveStyle(), 4);
    EXPECT_EQ(parts.edited.GetActiveWidth(), 15);
    EXPECT_EQ(parts.edited.GetActivePolylineFill(), 0x00ABCDEFu);
    EXPECT_TRUE(parts.shown.Record() == shownBefore);

    // A fresh model has nothing but what it loads, so equality here proves the values came back
    // from the part.
    ZVPartSettingsModel again(parts.shown);
    again.Load();
    EXPECT_EQ(again.named, model.named);
    EXPECT_EQ(again.palette, model.palette);
}

TEST_F(ZVPartSettingsModelTest, AValueThePartWouldIgnoreIsRefusedAndNothingIsWritten) {
    struct Case {
        const char* what;
        int colour, pen, style, width;
    };
    // Each row spoils one field and keeps the rest at 5, 2, 2, 3, so the refusal can only come
    // from that field. Width 4 is in range but even; 17 is odd but too large.
    const Case cases[] = {
        {"colour past the palette", 64, 2, 2, 3},
        {"negative colour", -1, 2, 2, 3},
        {"pen 0", 5, 0, 2, 3},
        {"pen 9", 5, 9, 2, 3},
        {"style 0", 5, 2, 0, 3},
        {"style 5", 5, 2, 5, 3},
        {"even width", 5, 2, 2, 4},
        {"width 17", 5, 2, 2, 17},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ZVPartDoc doc;
        ZVPartSettingsModel model(doc);
        model.Load();
        // A valid change beside the bad one, so an Apply that wrote colours before checking the
        // rest would leave a trace.
        model.Named(64) = 0x123456;
        model.colour = k.colour;
        model.pen = k.pen;
        model.style = k.style;
        model.width = k.width;
        const ZVPartRecord before = doc.Record();
        const unsigned char pen = doc.GetActivePen();
        EXPECT_FALSE(model.Apply());
        EXPECT_TRUE(doc.Record() == before);
        EXPECT_EQ(doc.GetActivePen(), pen);
    }
}
