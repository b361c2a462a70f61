// The Solids options without their page: faceting off clears saved facets and late loading, the
// fields offered by their switches (the faceting choice not while a transaction is open), the
// coarse and default counts, counts out of range refused, and what applying asks of the open
// parts.
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/frame/ZVSolidsOptions.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/bodies/ZVModellerPrimitives.h"

#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using ZVSolidsOptionsTest = ZVHeadlessFixture;
using S = ZVSolidsOptions;
}  // namespace

// The switches form a chain: late loading needs saved facets, and saved facets need faceting to be
// always on. Switching off the outermost one has to clear both flags behind it, and switching off
// the middle one has to clear late loading.
TEST_F(ZVSolidsOptionsTest, FacetingOffClearsSavedFacetsAndLateLoading) {
    S m;
    m.Load();
    m.SetSaveFacets(true);
    // Written straight into cfg, so that SetAlwaysFacet(false) finds both dependent flags set and
    // the zeros below cannot simply be values that were never changed.
    m.cfg.bLateLoading = 1;
    EXPECT_TRUE(m.IsEnabled(S::kLateLoading));
    m.SetAlwaysFacet(false);
    EXPECT_EQ(m.cfg.bSaveFacets, 0);
    EXPECT_EQ(m.cfg.bLateLoading, 0);
    EXPECT_FALSE(m.IsEnabled(S::kSaveFacets));
    EXPECT_FALSE(m.IsEnabled(S::kLateLoading));
    m.SetAlwaysFacet(true);
    m.SetSaveFacets(true);
    m.cfg.bLateLoading = 1;
    m.SetSaveFacets(false);
    EXPECT_EQ(m.cfg.bLateLoading, 0);

    EXPECT_TRUE(m.IsEnabled(S::kFacetAlways));
    // The lock is held only around Load, and IsEnabled is asked after UnlockDB. The answers must
    // therefore come from what Load recorded: an object loaded during a transaction stays
    // restricted after the transaction ends.
    ZVWinApp::LockDB();
    S locked;
    locked.Load();
    ZVWinApp::UnlockDB();
    EXPECT_FALSE(locked.IsEnabled(S::kFacetAlways));
    EXPECT_FALSE(locked.IsEnabled(S::kGeodesic));
}

// A count equal to its default leaves no key in the store, so it is checked by absence. The
// fallback of -1 keeps a missing key from passing for a stored 1.
TEST_F(ZVSolidsOptionsTest, TheCoarseCountsAreStoredAndOutOfRangeIsRefused) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    S m;
    m.Load();
    m.SetCoarseCounts();
    ASSERT_TRUE(m.Apply());
    EXPECT_EQ(store.GetInt("Solids", "CylinderNumU", -1), 1);
    EXPECT_EQ(store.GetInt("Solids", "TorusNumV", -1), 1);
    EXPECT_FALSE(store.Exists("Solids", "SphereNumU")) << "4 is its default";
    m.SetDefaultCounts();
    // One bad count refuses the whole set. SetDefaultCounts has already put the cylinder count
    // back in m, yet the store must still hold the coarse 1, so the range check has to come before
    // that key is touched.
    m.cfg.SphereNumU = 3;
    EXPECT_FALSE(m.Apply()) << "spheres need 4";
    EXPECT_EQ(store.GetInt("Solids", "CylinderNumU", -1), 1) << "nothing stored";
    m.cfg.SphereNumU = 4;
    // The sphere count is valid again, so the negative nBeepSeconds alone causes this refusal. The
    // same object applies once the value is 60, so a refused Apply does not spoil it.
    m.cfg.nBeepSeconds = -1;
    EXPECT_FALSE(m.Apply());
    m.cfg.nBeepSeconds = 60;
    ASSERT_TRUE(m.Apply());
    EXPECT_FALSE(store.Exists("Solids", "CylinderNumU")) << "the defaults again";
}

// In these rows refacet is expected when faceting ends up always on and either that switch or the
// geodesic one has changed; reload is expected when late loading goes from on to off.
TEST_F(ZVSolidsOptionsTest, ApplyingSaysWhatTheOpenPartsMustDo) {
    struct Case {
        const char* what;
        int alwaysFacetBefore, geodesicBefore, lateBefore;
        int alwaysFacet, geodesic, late;
        bool reload, refacet;
    };
    const Case cases[] = {
        {"faceting on", 0, 0, 0, 1, 0, 0, false, true},
        {"faceting off", 1, 0, 0, 0, 0, 0, false, false},
        {"geodesic while faceting on demand", 0, 0, 0, 0, 1, 0, false, false},
        {"geodesic while always faceting", 1, 0, 0, 1, 1, 0, false, true},
        {"late loading off", 1, 0, 1, 1, 0, 0, true, false},
        {"nothing changed", 1, 0, 1, 1, 0, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVSolidsCfgVars& live = ZVSolidsSettings::CfgVars();
        live.bAlwaysFacet = c.alwaysFacetBefore;
        live.bGeodesic = c.geodesicBefore;
        // Saved facets take the row's late loading value because late loading depends on them. The
        // row that turns late loading off thus starts from 1 and 1, a combination the switches
        // allow.
        live.bSaveFacets = c.lateBefore;
        live.bLateLoading = c.lateBefore;
        // Saved before Load, so that the live settings and the store agree at the start of each
        // row.
        ASSERT_EQ(ZVSolidsSettings::SaveCfgVars(), 0);
        S m;
        m.Load();
        m.cfg.bAlwaysFacet = c.alwaysFacet;
        m.cfg.bGeodesic = c.geodesic;
        m.cfg.bLateLoading = c.late;
        // Set in every row, so promptChanged has to be reported independently of the faceting
        // flags, even in the row where nothing else changes.
        m.cfg.RenderPromptToSelect = 1;
        ASSERT_TRUE(m.Apply());
        EXPECT_EQ(m.refresh.reload, c.reload);
        EXPECT_EQ(m.refresh.refacet, c.refacet);
        EXPECT_TRUE(m.refresh.promptChanged) << "the prompt went from 0 to 1";
        EXPECT_EQ(ZVSolidsSettings::CfgVars().bLateLoading, c.late);
        // Back to 0 for the next row; left at 1, that row would have no change of the prompt to
        // report.
        ZVSolidsSettings::CfgVars().RenderPromptToSelect = 0;
        ASSERT_EQ(ZVSolidsSettings::SaveCfgVars(), 0);
    }
}

namespace {
// Sums the facet points of all faces, so 0 means that no face has any. A positive sum does not
// show that every face is faceted, which is why the test below also asks IsCompletelyFacetted.
std::size_t FacetPoints(const ZVSolid& solid) {
    std::size_t points = 0;
    for (const ZVSolidFace* face : solid.GetFaces()) points += face->GetFacetPoints().size();
    return points;
}
}  // namespace

// Through real solids in the parts of two open design files: turning faceting on facets the solids
// of every part, each part one undo step (undo takes its facets away again); a part without bodies
// gets no step. The geodesic switch while faceting on demand facets nothing.
TEST_F(ZVSolidsOptionsTest, FacetingTurnedOnFacetsTheSolidsOfEveryOpenPart) {
    ZVSolidsCfgVars& live = ZVSolidsSettings::CfgVars();
    live.bAlwaysFacet = 0;
    ASSERT_EQ(ZVSolidsSettings::SaveCfgVars(), 0);
    ZVDFDocTemplate docs;
    std::vector<ZVPartDoc*> parts;
    std::vector<ZVSolid*> solids;
    ZVPartDoc* empty = nullptr;
    // The radius also picks the part's name: 5.0 gives Wide, 2.0 gives Narrow. Each round opens a
    // file of its own, so the refresh has to reach beyond the first file.
    for (const double radius : {5.0, 2.0}) {
        ZVDesignFileDoc* file = docs.AddNewDesignFile(ZVDesignFileDoc::OnNewDocument());
        ASSERT_NE(file, nullptr);
        auto part = file->OnOpenPart(radius > 4 ? "Wide" : "Narrow", ZVDesignFileDoc::OpenOrCreate);
        ASSERT_TRUE(part.ok());
        auto cylinder = ZVModellerPrimitives::Cylinder({0, 0, 0}, {0, 0, 1}, radius, 10);
        ASSERT_TRUE(cylinder.ok());
        ZVSolid* solid = (*part)->InsertBody(*cylinder);
        ASSERT_NE(solid, nullptr);
        // Facets left over from the insertion would spoil the zero checks, so they are cleared.
        // The undo history is purged afterwards, so a later Undo can only meet a step made by the
        // refresh.
        for (ZVSolidFace* face : solid->GetFaces()) face->ClearFacetData();
        (*part)->PurgeUndo(true);
        parts.push_back(*part);
        solids.push_back(solid);
        // True in the first round only, so one file holds a part with a body beside a part
        // without.
        if (!empty) {
            auto bare = file->OnOpenPart("Bare", ZVDesignFileDoc::OpenOrCreate);
            ASSERT_TRUE(bare.ok());
            empty = *bare;
            empty->PurgeUndo(true);
        }
    }

    S geodesic;
    geodesic.Load();
    geodesic.cfg.bGeodesic = 1;
    ASSERT_TRUE(geodesic.Apply());
    geodesic.RefreshOpenParts(&docs);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(FacetPoints(*solids[i]), 0u) << "faceting on demand: nothing faceted";
        EXPECT_FALSE(parts[i]->Undo());
    }

    S m;
    m.Load();
    m.SetAlwaysFacet(true);
    ASSERT_TRUE(m.Apply());
    m.RefreshOpenParts(&docs);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(solids[i]->IsCompletelyFacetted(false));
        EXPECT_GT(FacetPoints(*solids[i]), 0u);
        // rfind from position 0 can match only at the start, so this is a prefix test: more text
        // may follow kFacetState.
        EXPECT_EQ(parts[i]->GetSolids(false).GetAcisStateName().rfind(S::kFacetState, 0), 0u)
            << parts[i]->GetSolids(false).GetAcisStateName();
        ASSERT_TRUE(parts[i]->Undo()) << "one undo step per part";
        EXPECT_EQ(FacetPoints(*solids[i]), 0u);
        EXPECT_FALSE(parts[i]->Undo());
    }
    EXPECT_FALSE(empty->Undo()) << "a part without bodies is left alone";
    // live refers to settings held outside this test, so they are set back and saved before it
    // ends.
    live.bAlwaysFacet = 1;
    live.bGeodesic = 0;
    ASSERT_EQ(ZVSolidsSettings::SaveCfgVars(), 0);
}

// Picking the solids to render turned off lets the picked solids of every open part go; an apply
// that leaves it on keeps them.
TEST_F(ZVSolidsOptionsTest, PickingTurnedOffLetsThePickedSolidsOfEveryOpenPartGo) {
    ZVSolidsCfgVars& live = ZVSolidsSettings::CfgVars();
    live.RenderPromptToSelect = 1;
    ASSERT_EQ(ZVSolidsSettings::SaveCfgVars(), 0);
    ZVDFDocTemplate docs;
    std::vector<ZVPartDoc*> parts;
    // Both run parallel to parts: index i gives the picked and the unpicked box of part i.
    std::vector<ZVSolid*> picked, left;
    for (const char* name : {"First", "Second"}) {
        ZVDesignFileDoc* file = docs.AddNewDesignFile(ZVDesignFileDoc::OnNewDocument());
        ASSERT_NE(file, nullptr);
        auto part = file->OnOpenPart(name, ZVDesignFileDoc::OpenOrCreate);
        ASSERT_TRUE(part.ok());
        ZVSolid* a = (*part)->InsertBody(*ZVModellerPrimitives::Box({0, 0, 0}, 2, 2, 2));
        ZVSolid* b = (*part)->InsertBody(*ZVModellerPrimitives::Box({5, 0, 0}, 2, 2, 2));
        ASSERT_TRUE(a && b);
        (*part)->GetDatabase()->SetSolidRendering({a});
        parts.push_back(*part);
        picked.push_back(a);
        left.push_back(b);
    }
    // Without a solid really picked, the false checks at the end would pass even if the refresh
    // did nothing.
    ASSERT_TRUE(picked[0]->GetSelectRendering());

    S same;
    same.Load();
    ASSERT_TRUE(same.Apply());
    same.RefreshOpenParts(&docs);
    EXPECT_TRUE(picked[1]->GetSelectRendering()) << "nothing changed";

    S off;
    off.Load();
    off.cfg.RenderPromptToSelect = 0;
    ASSERT_TRUE(off.Apply());
    off.RefreshOpenParts(&docs);
    // The flag on the solid and the database's list of selected solids are both checked, since
    // clearing one could leave the other stale.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(picked[i]->GetSelectRendering());
        EXPECT_FALSE(left[i]->GetSelectRendering());
        EXPECT_TRUE(parts[i]->GetDatabase()->GetSelectedSolids().empty());
    }
    live.RenderPromptToSelect = 0;
    ASSERT_EQ(ZVSolidsSettings::SaveCfgVars(), 0);
}
