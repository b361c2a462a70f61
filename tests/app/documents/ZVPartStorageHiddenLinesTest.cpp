// A save while a drawing view's hidden lines are still being computed on the worker threads: the file
// gets the finished lines, not the view's empty or earlier result. A view of a part that shows another
// part through a reference: its lines name the other part's edges, and keep naming them in the file.
#include "tests/app/DesignFileFixture.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVEntityHLR.h"
#include "entities/drawing/ZVHiddenLineService.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "platform/graphics/ZVGPick.h"
#include "display/ZVDisplayDB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// Visible and hidden line lengths over all of a view's records.
std::pair<double, double> Lengths(const ZVDrawInst& view) {
    std::pair<double, double> total{0, 0};
    const auto add = [](const std::vector<ZVHiddenPolyline>& lines, double& sum) {
        for (const ZVHiddenPolyline& line : lines)
            for (std::size_t i = 1; i < line.size(); ++i)
                sum += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y, line[i].z - line[i - 1].z);
    };
    for (GAtom* a : view.hlr_list())
        if (const ZVEntityHLR* r = ZVEntityHLR::downcast(a)) {
            add(r->GetLineSet(ZVHiddenLineKind::kVisible), total.first);
            add(r->GetLineSet(ZVHiddenLineKind::kHidden), total.second);
        }
    return total;
}

// Views queue their jobs, as under a frame, for as long as the test runs.
class ZVPartStorageHiddenLinesTest : public DesignFileTest {
protected:
    void SetUp() override {
        DesignFileTest::SetUp();
        ZVHiddenLineService::Get().SetQueuedHook([] {});
    }
    void TearDown() override {
        ZVHiddenLineService::Get().SetQueuedHook({});
        DesignFileTest::TearDown();
    }
};

}  // namespace

TEST_F(ZVPartStorageHiddenLinesTest, ASaveDuringAHiddenLineJobWritesTheFinishedResult) {
    const std::string path = Path("computing.zvd");
    std::size_t records = 0;
    std::pair<double, double> lengths;
    {
        auto file = ZVDesignFileDoc::OnNewDocument();
        auto made = file->OnOpenPart("Block", ZVDesignFileDoc::OpenOrCreate);
        ASSERT_TRUE(made.ok());
        ZVPartDoc& part = **made;
        ZVStore& store = part.GetGDoc();
        ZVLevel* model = store.create<ZVLevel>(nullptr, "Model", 1, true, true, true);
        part.GetDatabase()->AddLevel(model);
        ASSERT_EQ(part.GetDatabase()->SetActiveLevel(model), 0);
        auto box = ZVModellerPrimitives::Box({0, 0, 0}, 30, 20, 10);
        ASSERT_TRUE(box.ok());
        ASSERT_NE(part.InsertBody(*box), nullptr);

        ZVLayout* sheet = store.create<ZVLayout>(1.0, 0L, "Sheet", "", true, 11.0, 8.5, true);
        part.GetDatabase()->add_layout(sheet);
        ZVLevel* views = store.create<ZVLevel>(nullptr, "Views", 2, true, true, true);
        ASSERT_EQ(sheet->AddLevel(views), 0);
        auto* view = store.create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Front");
        ASSERT_TRUE(view->add_level(model));
        ASSERT_EQ(view->SetRendering(3), 0);
        views->add_entity(view);
        part.NoteState();

        ZVHiddenLineService::Get().Refresh(*view);
        ASSERT_TRUE(view->IsHiddenLinePending()) << "queued, not computed on the spot";
        EXPECT_EQ(view->hlr_list_size(), 0u);
        // Saved before any idle processing took the job's lines in.
        ASSERT_TRUE(file->SaveAs(path).ok());
        EXPECT_FALSE(view->IsHiddenLinePending());
        records = view->hlr_list_size();
        lengths = Lengths(*view);
        ASSERT_GT(records, 0u);
        EXPECT_GT(lengths.second, 0.0) << "the block's hidden edges";
    }

    auto file = OpenFile(path);
    ASSERT_TRUE(file);
    auto part = file->OnOpenPart("Block");
    ASSERT_TRUE(part.ok()) << part.error().message;
    const std::vector<ZVLayout*> sheets = (*part)->GetDatabase()->GetLayouts();
    ASSERT_EQ(sheets.size(), 1u);
    std::vector<ZVDrawInst*> read;
    sheets[0]->GetInstances(read, true);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_FALSE(read[0]->IsHiddenLinePending()) << "the file's lines are current";
    EXPECT_EQ(read[0]->hlr_list_size(), records);
    const std::pair<double, double> again = Lengths(*read[0]);
    EXPECT_NEAR(again.first, lengths.first, 1e-4);
    EXPECT_NEAR(again.second, lengths.second, 1e-4);
}

namespace {

// A sheet with one view in hidden-line rendering (hidden lines shown) of the level.
ZVDrawInst* AddView(ZVPartDoc& part, ZVLevel* level) {
    ZVStore& store = part.GetGDoc();
    ZVLayout* sheet = store.create<ZVLayout>(1.0, 0L, "Sheet", "", true, 11.0, 8.5, true);
    part.GetDatabase()->add_layout(sheet);
    ZVLevel* views = store.create<ZVLevel>(nullptr, "Views", 20, true, true, true);
    EXPECT_EQ(sheet->AddLevel(views), 0);
    auto* view = store.create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Front");
    EXPECT_TRUE(view->add_level(level));
    EXPECT_EQ(view->SetRendering(3), 0);
    views->add_entity(view);
    return view;
}

ZVDrawInst* OnlyView(ZVPartDoc& part) {
    const std::vector<ZVLayout*> sheets = part.GetDatabase()->GetLayouts();
    if (sheets.size() != 1) return nullptr;
    std::vector<ZVDrawInst*> views;
    sheets[0]->GetInstances(views, true);
    return views.size() == 1 ? views[0] : nullptr;
}

std::vector<ZVSolid*> Solids(ZVPartDoc& part) {
    std::vector<ZVSolid*> found;
    for (ZVLevel* level : part.GetDatabase()->level_list().elements())
        for (ZVEntity* e : level->entities())
            if (ZVSolid* solid = ZVSolid::downcast(e)) found.push_back(solid);
    return found;
}

// What a pick of each hidden line of the view on its sheet gives: with references followed, and not.
struct Pick {
    int code = -1;
    bool throughReference = false;
    const ZVEntity* followed = nullptr;
    const ZVEntity* reference = nullptr;
};

std::vector<Pick> PickHiddenLines(ZVPartDoc& part, ZVDrawInst& view) {
    std::vector<Pick> picks;
    part.SetLayoutMode(true);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const long root = db.OpenSegment("/sheet-" + part.GetPartName());
    EXPECT_EQ(part.GetDatabase()->GetLayouts().front()->AddToHDB(false), 0);
    db.CloseSegment();
    long hidden = 0;
    if (db.OpenSegmentByKey(view.GetModelGeometryKey()) != kZVGFailed) {
        hidden = db.FindSegment("HoopsHLR/Hidden");
        db.CloseSegment();
    }
    if (hidden != 0)
        for (const ZVGContent& c : db.ShowContents(hidden, "polyline", true)) {
            ZVGPickHit hit;
            hit.geometry = c.key;
            std::vector<ZVGKey> path;
            for (long k = db.ShowOwner(c.key); k != 0 && k != kZVGFailed; k = db.ShowOwner(k)) {
                path.insert(path.begin(), k);
                if (k == root) break;
            }
            hit.path = path;
            Pick p;
            zv_ptr<ZVEntity> picked;
            ZVDrawInst* through = nullptr;
            p.code = ZVEntity::ConvertHoopsSelection(hit, picked, through, true, &part);
            if (through != &view) p.code = -1;
            p.throughReference = picked.GetEntRef() != nullptr;
            p.followed = picked.get();
            if (ZVEntity::ConvertHoopsSelection(hit, picked, through, false, &part) != 0) p.code = -1;
            p.reference = picked.get();
            picks.push_back(p);
        }
    part.SetLayoutMode(false);
    return picks;
}

}  // namespace

// The assembly shows the file's block (a box and a lying cylinder) twice, once suppressed; its view's
// lines are the block's own lines, each naming the block's edge (or, for the cylinder's outline, its
// face) through the reference that shows it.
TEST_F(ZVPartStorageHiddenLinesTest, AViewThroughAPartReferenceNamesTheReferencedPartsEdges) {
    const std::string path = Path("assembly.zvd");
    const std::string saved = Path("assembly-saved.zvd");
    std::pair<double, double> blockLengths;
    {
        auto file = ZVDesignFileDoc::OnNewDocument();
        ZVPartDoc& block = **file->OnOpenPart("Block", ZVDesignFileDoc::OpenOrCreate);
        ZVLevel* model = block.GetGDoc().create<ZVLevel>(nullptr, "Model", 1, true, true, true);
        block.GetDatabase()->AddLevel(model);
        ASSERT_EQ(block.GetDatabase()->SetActiveLevel(model), 0);
        auto box = ZVModellerPrimitives::Box({0, 0, 0}, 30, 20, 10);
        ASSERT_TRUE(box.ok());
        ASSERT_NE(block.InsertBody(*box), nullptr);
        auto cylinder = ZVModellerPrimitives::Cylinder({0, 40, 5}, {1, 0, 0}, 5, 30);
        ASSERT_TRUE(cylinder.ok());
        ASSERT_NE(block.InsertBody(*cylinder), nullptr);
        // The block's own view of itself: what the assembly's view must show.
        ZVDrawInst* own = AddView(block, model);
        block.NoteState();
        ZVHiddenLineService::Get().Refresh(*own);
        ASSERT_TRUE(ZVHiddenLineService::Get().WaitAll(&block.GetGDoc()));
        blockLengths = Lengths(*own);
        ASSERT_GT(blockLengths.second, 0.0);
        ZVPartDoc& assembly = **file->OnOpenPart("Assembly", ZVDesignFileDoc::OpenOrCreate);
        ZVLevel* parts = assembly.GetGDoc().create<ZVLevel>(nullptr, "Parts", 1, true, true, true);
        assembly.GetDatabase()->AddLevel(parts);
        assembly.NoteState();
        ASSERT_TRUE(file->SaveAs(path).ok());
    }

    std::size_t records = 0;
    {
        ZVDFDocTemplate docs;  // finds the part the references name
        ZVDesignFileDoc* f = docs.AddNewDesignFile(OpenFile(path));
        ASSERT_TRUE(f);
        ZVPartDoc& block = *f->OnOpenPart("Block").value();
        ZVPartDoc& assembly = *f->OnOpenPart("Assembly").value();
        const std::string blockBefore = Describe(block);
        const auto blockState = block.GetDatabase()->GetStateNumber();
        const std::vector<ZVSolid*> solids = Solids(block);
        ASSERT_EQ(solids.size(), 2u);
        ZVSolid* boxSolid = solids[0];
        ZVSolid* cylinderSolid = solids[1];
        const std::vector<ZVEntity*> boxEdges = boxSolid->GetEdgeEntities();
        ASSERT_EQ(boxEdges.size(), 12u);
        std::vector<const ZVEntity*> edges(boxEdges.begin(), boxEdges.end());
        for (ZVEntity* e : cylinderSolid->GetEdgeEntities()) edges.push_back(e);
        for (ZVSolidFace* face : cylinderSolid->GetFaces()) edges.push_back(face);

        ZVLevel* parts = assembly.GetDatabase()->level_list().elements().front();
        const auto place = [&](double x) {
            ZVMatrix m;
            m.Translate(x, 0, 0);
            ZVPartRef* ref = assembly.GetGDoc().create<ZVPartRef>(nullptr, m);
            parts->add_entity(ref);
            ref->SetReferencedPart("#Block", true);
            EXPECT_EQ(ref->LoadRefPart(false), 0);
            return ref;
        };
        ZVPartRef* shown = place(100);
        ZVPartRef* suppressed = place(300);
        suppressed->Suppress(true);
        ZVDrawInst* view = AddView(assembly, parts);
        assembly.NoteState();
        // Computed on a worker thread, from copies; the lines come back to the view afterwards.
        ZVHiddenLineService::Get().Refresh(*view);
        ASSERT_TRUE(view->IsHiddenLinePending());
        ASSERT_TRUE(ZVHiddenLineService::Get().WaitAll(&assembly.GetGDoc()));
        ASSERT_FALSE(view->IsHiddenLinePending());

        // The same lines as the block's own view (the reference only moves it), every one of them
        // named through the shown reference: the box by its edges, the cylinder by its circles' edges
        // and its outline's face.
        const std::pair<double, double> lengths = Lengths(*view);
        EXPECT_NEAR(lengths.first, blockLengths.first, 1e-3);
        EXPECT_NEAR(lengths.second, blockLengths.second, 1e-3);
        std::set<const ZVEntity*> named;
        for (GAtom* a : view->hlr_list()) {
            const ZVEntityHLR* r = ZVEntityHLR::downcast(a);
            ASSERT_NE(r, nullptr);
            const ZVIndirectEntRef* way = r->GetReference();
            ASSERT_NE(way, nullptr) << "no line stands for the reference itself";
            EXPECT_EQ(way->GetPartRef(), static_cast<ZVPartReference*>(shown)) << "nothing through the suppressed one";
            const ZVEntity* e = r->GetEntity();
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(way->GetIDs(), (std::vector<std::uint32_t>{e->GetID()}));
            ASSERT_NE(std::find(edges.begin(), edges.end(), e), edges.end()) << "an edge or face of the block's solids";
            named.insert(e);
        }
        std::size_t ofBox = 0;
        for (ZVEntity* e : boxEdges) ofBox += named.count(e);
        EXPECT_EQ(ofBox, 8u) << "seen from the front, all but the four edges along the view";
        std::size_t ofCylinder = 0;
        for (const ZVEntity* e : named) ofCylinder += e->GetParentEntity() == cylinderSolid;
        EXPECT_GE(ofCylinder, 3u) << "two circles and the outline";
        records = view->hlr_list_size();

        // Shown another way and back: the view takes the lines it remembers again, still with their
        // ways in.
        ASSERT_EQ(view->SetRendering(2), 0);
        ASSERT_TRUE(view->ComputeHiddenLine(true));
        ASSERT_EQ(view->SetRendering(3), 0);
        ASSERT_TRUE(view->ReuseHiddenLines()) << "no computation needed";
        ASSERT_EQ(view->hlr_list_size(), records);
        for (GAtom* a : view->hlr_list()) {
            const ZVEntityHLR* r = ZVEntityHLR::downcast(a);
            ASSERT_TRUE(r && r->GetReference());
            EXPECT_NE(std::find(edges.begin(), edges.end(), r->GetEntity()), edges.end());
        }

        // Picked on the sheet: the block's edge when references are followed, else the reference.
        const std::vector<Pick> picks = PickHiddenLines(assembly, *view);
        ASSERT_FALSE(picks.empty());
        for (const Pick& p : picks) {
            EXPECT_EQ(p.code, 0);
            EXPECT_TRUE(p.throughReference) << "the block's edge, reached through the reference";
            EXPECT_NE(std::find(edges.begin(), edges.end(), p.followed), edges.end());
            EXPECT_EQ(p.reference, shown);
        }

        EXPECT_EQ(Describe(block), blockBefore) << "the referenced part is left as it was";
        EXPECT_EQ(block.GetDatabase()->GetStateNumber(), blockState);
        ASSERT_TRUE(f->SaveAs(saved).ok());
    }

    ZVDFDocTemplate docs;
    ZVDesignFileDoc* f = docs.AddNewDesignFile(OpenFile(saved));
    ASSERT_TRUE(f);
    ZVPartDoc& assembly = *f->OnOpenPart("Assembly").value();
    ZVPartDoc& block = *f->OnOpenPart("Block").value();
    const std::vector<ZVSolid*> solids = Solids(block);
    ASSERT_EQ(solids.size(), 2u);
    std::vector<const ZVEntity*> edges;
    for (ZVSolid* solid : solids) {
        for (ZVEntity* e : solid->GetEdgeEntities()) edges.push_back(e);
        for (ZVSolidFace* face : solid->GetFaces()) edges.push_back(face);
    }
    ZVDrawInst* view = OnlyView(assembly);
    ASSERT_NE(view, nullptr);
    // The stored records, as read: each still finds its edge of the block through its reference.
    ASSERT_EQ(view->hlr_list_size(), records);
    std::size_t named = 0;
    for (GAtom* a : view->hlr_list()) {
        const ZVEntityHLR* r = ZVEntityHLR::downcast(a);
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->GetReference(), nullptr);
        const ZVEntity* e = r->GetEntity();
        ASSERT_NE(e, nullptr) << "the link still answers after the file was read";
        named += std::find(edges.begin(), edges.end(), e) != edges.end();
    }
    EXPECT_EQ(named, records) << "each record an edge or face of the block";
    // And a pick of a line still reaches the block's edge through the reference.
    const std::vector<Pick> picks = PickHiddenLines(assembly, *view);
    ASSERT_FALSE(picks.empty());
    for (const Pick& p : picks) {
        EXPECT_EQ(p.code, 0);
        EXPECT_TRUE(p.throughReference);
        EXPECT_NE(std::find(edges.begin(), edges.end(), p.followed), edges.end());
        const auto* ref = dynamic_cast<const ZVPartRef*>(p.reference);
        ASSERT_NE(ref, nullptr);
        EXPECT_FALSE(ref->IsSuppressed()) << "the reference that shows the block";
    }

    // The lines are drawn in the colour the reference gives what it shows, and in the view's own
    // colour for the reference once the view overrides it.
    auto* shown = const_cast<ZVPartRef*>(dynamic_cast<const ZVPartRef*>(picks.front().reference));
    ASSERT_NE(shown, nullptr);
    const auto drawnColours = [&] {
        std::set<float> colours;
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        long lines = 0;
        if (db.OpenSegmentByKey(view->GetModelGeometryKey()) != kZVGFailed) {
            lines = db.FindSegment("HoopsHLR");
            db.CloseSegment();
        }
        if (lines != 0)
            for (const ZVGContent& c : db.ShowContents(lines, "polyline", true)) {
                const std::optional<ZVGRendition> r = db.NetRendition(db.ShowOwner(c.key));
                colours.insert(r && r->color[zvg::kLines].byIndex ? r->color[zvg::kLines].index : -1.0f);
            }
        return colours;
    };
    ASSERT_EQ(shown->SetColor(5), 0);
    view->UpdateModelGeometry(shown);
    EXPECT_EQ(drawnColours(), std::set<float>{5.0f});
    ZVAttrib inView;
    ASSERT_EQ(inView.SetColor(9), 0);
    inView.SetColorFlags(2);
    view->AddAttribMod(shown, inView);
    view->UpdateModelGeometry(shown);
    EXPECT_EQ(drawnColours(), std::set<float>{9.0f});
}
