// A part's palette and named colour values, and the construction plane its record names, through
// the document services and through a save and an open of its design file.
#include "tests/app/DesignFileFixture.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "tests/support/ZVPartLibrary.h"
#include "entities/planes/ZVPlane.h"

#include <gtest/gtest.h>

namespace {
// Adds nothing to DesignFileTest; it only gives these tests their own suite name. Path(), which
// the save and open test uses, comes from the base.
class ZVPartDocColoursTest : public DesignFileTest {};
}  // namespace

// Numbers 0 to 63 index the palette, 64 to 74 read the named colours, and a larger number falls
// back to palette entry 0. Entry 0 is set to 0x000011 because colours 64 and 74 start out black: a
// result of 0x000011 for 75 or 200 can then only be the fallback.
TEST_F(ZVPartDocColoursTest, ColourNumbersReadThePaletteOrTheNamedColours) {
    ZVPartDoc doc;
    doc.Record().palette[0] = 0x000011;
    doc.Record().palette[63] = 0x003F3F;
    struct Case {
        const char* what;
        unsigned char colour;
        unsigned long want;
    };
    const Case cases[] = {
        {"palette start", 0, 0x000011},       {"palette end", 63, 0x003F3F},
        {"first named", 64, 0x000000},        {"cursor", 65, 0xFFFFFF},
        {"pink", 67, 0xFFA0FF},               {"dark grey", 71, 0x3C3C3C},
        {"last named", 74, 0x000000},         {"past the named ones", 75, 0x000011},
        {"far past", 200, 0x000011},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(doc.GetColorValue(k.colour), k.want);
    }
}

// A number outside 64 to 74 is dropped without an error, yet the part still counts as modified.
// For 90 the value read before and after is palette entry 0, so the check also shows that the
// write did not land there.
TEST_F(ZVPartDocColoursTest, SettingWritesNamedColoursOnlyButAlwaysMarksThePartModified) {
    struct Case {
        const char* what;
        unsigned char colour;
        bool stored;
    };
    const Case cases[] = {{"first named", 64, true}, {"last named", 74, true}, {"palette entry", 10, false},
                          {"unknown number", 90, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ZVPartDoc doc;
        const unsigned long before = doc.GetColorValue(k.colour);
        doc.SetModifiedFlag(false);
        doc.SetColorValue(k.colour, 0x123456);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.GetColorValue(k.colour), k.stored ? 0x123456ul : before);
    }
}

TEST_F(ZVPartDocColoursTest, WithTheFlagTheColoursOfThePartInContextAreMeant) {
    ZVPartLibrary library;
    ZVPartDoc shown, edited;
    ZVLevel* level = shown.GetActiveLevel(true, false);
    ZVPartRef* ref = shown.GetGDoc(false).create<ZVPartRef>(nullptr, ZVMatrix());
    level->add_entity(ref);
    ASSERT_TRUE(library.Show(*ref, edited));
    ZVPartDoc::PartRefChain chain;
    chain.emplace_back(ref, 2);
    shown.BeginInContextEdit(chain);
    // Building the level and the reference may already have marked the documents, so both flags
    // are cleared here. What IsModified says below then comes from the one SetColorValue call.
    shown.SetModifiedFlag(false);
    edited.SetModifiedFlag(false);

    shown.SetColorValue(66, 0x010203, true);
    EXPECT_EQ(edited.GetColorValue(66), 0x010203ul);
    // 0xC0C0C0 is the value colour 66 starts with, so the holding document kept its own colour
    // while the write went to `edited`.
    EXPECT_EQ(shown.GetColorValue(66), 0xC0C0C0ul);
    EXPECT_EQ(shown.GetColorValue(66, true), 0x010203ul);
    EXPECT_TRUE(edited.IsModified());
    EXPECT_FALSE(shown.IsModified());
    shown.EndInContextEdit();
}

TEST_F(ZVPartDocColoursTest, NamedColoursAndTheActivePlaneSurviveASaveAndAnOpen) {
    const std::string path = Path("colours.zvd");
    {
        auto file = ZVDesignFileDoc::OnNewDocument();
        auto part = file->OnOpenPart("Plate", ZVDesignFileDoc::OpenOrCreate);
        ASSERT_TRUE(part.ok());
        ZVPartDoc* doc = *part;
        for (int id = 64; id <= 74; ++id)
            doc->SetColorValue(static_cast<unsigned char>(id), 0x010101ul * static_cast<unsigned long>(id));
        ZVStore& store = doc->GetGDoc(false);
        auto* plane = store.create<ZVCPlane>(nullptr, "Work", store.create<ZVPlane>());
        doc->GetDatabase()->AddCPlane(plane);
        // The plane is chosen by its number, so it is added to the database first.
        ASSERT_EQ(doc->SetCPlaneByNumber(static_cast<long>(plane->GetNumber())), 0);
        doc->NoteState();
        ASSERT_TRUE(file->SaveAs(path).ok());
    }
    auto file = ZVDesignFileDoc::OnOpenDocument(path);
    ASSERT_TRUE(file.ok()) << file.error().message;
    auto part = (*file)->OnOpenPart("Plate");
    ASSERT_TRUE(part.ok()) << part.error().message;
    ZVPartDoc* doc = *part;
    for (int id = 64; id <= 74; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(doc->GetColorValue(static_cast<unsigned char>(id)), 0x010101ul * static_cast<unsigned long>(id));
    }
    ZVCPlane* active = doc->GetActiveCPlane();
    ASSERT_TRUE(active);
    EXPECT_STREQ(active->GetName(), "Work");
    // The plane read back is hooked: deleting it leaves no plane active.
    g_forget(active);
    EXPECT_EQ(doc->GetActiveCPlane(), nullptr);
    // -1 stands for no active plane, as it does in the stored record.
    EXPECT_EQ(doc->GetCPlaneNumber(), -1);
}
