// The dump's sheet and view lines: what zvdtool and the replay comparisons read of a part's sheets.
#include "app/documents/ZVPartDump.h"

#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "tests/support/ZVPartLibrary.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ZVPartDump, ASheetListsItsViewsWithPlaceTurnScaleRenderingLevelsAndResults) {
    ZVPartDoc doc;
    ZVStore& store = doc.GetGDoc();
    ZVLevel* model = store.create<ZVLevel>(nullptr, "Model", 1, true, true, true);
    ASSERT_EQ(doc.GetDatabase()->AddLevel(model), 0);
    // The size is given in millimetres here and the dump prints inches: 297 / 25.4 =
    // 11.692913385826772 and 210 / 25.4 = 8.267716535433072.
    ZVLayout* sheet = store.create<ZVLayout>(0.5, 0L, "Sheet 1", "", true, 297.0, 210.0, false);
    doc.GetDatabase()->add_layout(sheet);
    ZVLevel* views = store.create<ZVLevel>(nullptr, "Views", 1, true, true, true);
    ASSERT_EQ(sheet->AddLevel(views), 0);
    ZVMatrix at;
    at.Translate(4, 3, 0);
    // The turn is passed in radians and dumped in degrees, so pi / 2 reads as 90. The dumped scale
    // is the 0.25, which differs from the sheet's 0.5, so a mix-up of the two would show.
    ZVDrawInst* front = store.create<ZVDrawInst>(views, ZVEntityAttrib(), at, std::acos(-1.0) / 2, 2.0, 1.0,
                                                 ZVMatrix(), ZVCoord(0, 0, 0), 0.25, std::uint8_t{3},
                                                 std::uint8_t{0}, true, false, true, "Front");
    views->add_entity(front);
    // The view itself lies on the sheet's level, while this adds a level of the model to those it
    // shows; that one is the "levels 1" in the dump.
    ASSERT_TRUE(front->add_level(model));

    const std::string dump = ZVPartDump::Model(doc);
    // Both lines are searched as one string, so the view's line has to follow its sheet's line
    // directly.
    EXPECT_NE(
        dump.find(
            "layout \"Sheet 1\" paper 6 11.692913385826772 x 8.267716535433072 in scale 0.5 instances 1\n"
            "instance \"Front\" at 4 3 rotation 90 scale 0.25 rendering 3 levels 1 results 0\n"),
        std::string::npos)
        << dump;
}

TEST(ZVPartDump, ASectionViewShowsItsPlanesSolidsHatchesEntitiesAndRecut) {
    ZVPartDoc doc;
    ZVStore& store = doc.GetGDoc();
    ZVLayout* sheet = store.create<ZVLayout>(1.0, 0L, "Sheet 1", "", true, 11.0, 8.5, true);
    doc.GetDatabase()->add_layout(sheet);
    ZVLevel* views = store.create<ZVLevel>(nullptr, "Views", 1, true, true, true);
    ASSERT_EQ(sheet->AddLevel(views), 0);
    auto* line = store.create<ZVCuttingPlaneLine>();
    views->add_entity(line);
    // The third value runs 0, 1, 1, 1, 0 over the five positions, and the dump reports two planes
    // for this line.
    for (int k = 0; k < 5; ++k) line->AddSamplePosition(k, 0, k == 0 || k == 4 ? 0 : 1);
    auto* section = store.create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
    views->add_entity(section);
    section->SetCuttingPlaneLine(line);
    auto* solid = store.create<ZVSolid>();
    views->add_entity(solid);
    section->SetSectionedSolids({solid});
    auto* hatch = store.create<ZVHatch>();
    // The same hatch is counted twice in the dump: as an entity because the section holds it, and
    // as a hatch because the mapping ties it to the solid. The solid lies on the level beside the
    // section, so it adds to "solids" but not to "entities".
    section->add_entity(hatch);
    section->AddHatchMapping(solid, hatch);

    const std::string dump = ZVPartDump::Model(doc);
    EXPECT_NE(dump.find("section view \"\" planes 2 solids 1 other 0 hatches 1 entities 1 recut 1\n"),
              std::string::npos)
        << dump;
}

TEST(ZVPartDump, AGeometricToleranceShowsItsRowCount) {
    ZVPartDoc doc;
    ZVStore& store = doc.GetGDoc();
    ZVLevel* model = store.create<ZVLevel>(nullptr, "Model", 1, true, true, true);
    ASSERT_EQ(doc.GetDatabase()->AddLevel(model), 0);
    ZVGeoTol* tolerance = store.create<ZVGeoTol>(nullptr, ZVTextAttrib(), 0.5, 0.25, ZVMatrix(), nullptr);
    model->add_entity(tolerance);
    EXPECT_NE(ZVPartDump::Model(doc).find(" rows 0\n"), std::string::npos);
    // The first dump was taken with no rows, so the second shows that the count is read from the
    // entity on every call. The newline in the searched text pins the count to the end of its
    // line.
    tolerance->SetNumFrames(2);
    EXPECT_NE(ZVPartDump::Model(doc).find(" rows 2\n"), std::string::npos) << ZVPartDump::Model(doc);
}

TEST(ZVPartDump, ADimensionShowsItsTextAndItsValueInTheShortestForm) {
    // The mode is a static shared by the whole test program, so its old value is kept here and put
    // back once the dimension exists. The dump is taken after that.
    const int mode = ZVWinApp::s_nDimAssociativity;
    ZVWinApp::s_nDimAssociativity = 2;
    ZVPartDoc doc;
    ZVStore& store = doc.GetGDoc();
    ZVLevel* model = store.create<ZVLevel>(nullptr, "Model", 1, true, true, true);
    ASSERT_EQ(doc.GetDatabase()->AddLevel(model), 0);
    ZVDimAttrib a;
    a.precision = 2;
    // In doubles 0.1 + 0.2 is not 0.3 but the next value up, and 0.30000000000000004 is the
    // shortest decimal that reads back as it. The text is the rounded form: at precision 2 it is
    // ".3", without the leading or trailing zero.
    model->add_entity(store.create<ZVLinearDim>(a, ZVMatrix(), zv_string(), 0, 1.0, ZVCoord(),
                                                ZVRefLine({0, 0, 0}, {0.1 + 0.2, 0, 0})));
    ZVWinApp::s_nDimAssociativity = mode;
    const std::string dump = ZVPartDump::Model(doc);
    EXPECT_NE(dump.find(" text \".3\" value 0.30000000000000004\n"), std::string::npos) << dump;
}

TEST(ZVPartDump, APartReferenceShowsItsRecordOnOneLine) {
    ZVPartDoc doc, shown;
    ZVStore& store = doc.GetGDoc();
    ZVLevel* model = store.create<ZVLevel>(nullptr, "Model", 1, true, true, true);
    ASSERT_EQ(doc.GetDatabase()->AddLevel(model), 0);
    // The description holds quotes and a line break on purpose. The dump has to escape them, or
    // the record would spill onto a second line and its quoted fields could not be told apart.
    ZVPartRef* ref = store.create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "file:/w/a b.zvd#P",
                                             "say \"hi\"\nthere");
    model->add_entity(ref);
    ref->Hide(true);
    ref->SetBox(ZVCoord(-1.5, 0, 0.1), ZVCoord(2, 3, 4));
    // The text stops just before the loaded digit, so one string serves both checks and everything
    // else in the record must stay the same across the load.
    const std::string line =
        "partref " + std::to_string(ref->GetID()) +
        " \"say \\\"hi\\\"\\nthere\" \"file:/w/a b.zvd#P\" relative 0 hidden 1 suppressed 0"
        " exploded 0 box (-1.5,0,0.1) (2,3,4) loaded ";
    EXPECT_NE(ZVPartDump::Model(doc).find(line + "0\n"), std::string::npos) << ZVPartDump::Model(doc);
    ZVPartLibrary library;
    // The library is keyed by the path alone, "/w/a b.zvd", without the "file:" in front and the
    // "#P" behind that the reference carries.
    library.Put("/w/a b.zvd", shown);
    // A return of 0 does not prove that a part was found, since an unresolved reference can return
    // it too; the "loaded 1" in the next dump does.
    ASSERT_EQ(ref->LoadRefPart(false), 0);
    EXPECT_NE(ZVPartDump::Model(doc).find(line + "1\n"), std::string::npos) << ZVPartDump::Model(doc);
}
