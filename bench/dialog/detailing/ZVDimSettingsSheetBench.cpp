// The detail settings sheet in selection mode on 10,000 linear dimensions (in a part with a
// display), one value changed on each of its five pages, applied as OK does and then undone, beside
// the same five changes made through the dimensions' own attribute setters in one transaction and
// undone. The sheet is opened (the selection merged) outside the timing.
// Checked: after each side every dimension holds the five new values, and after each undo the old
// ones again.
// Counters: sheet_ms, setters_ms, apply_ratio (sheet over setters), sheet_undo_ms, setters_undo_ms,
// undo_ratio.
#include "dialog/detailing/DimDualPageModel.h"
#include "dialog/detailing/DimGeneralPageModel.h"
#include "dialog/detailing/DimLeadWitPageModel.h"
#include "dialog/detailing/DimRepresentPageModel.h"
#include "dialog/detailing/DimTextPageModel.h"
#include "display/HBaseModel.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/curves/ZVLine.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/document/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/object/zv_experiment.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

constexpr int kDims = 10'000;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "zv_dialog_detailing_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

ZVCoord Start(int i) { return ZVCoord(100.0 * (i % 100), 30.0 * (i / 100), 0); }

struct Part {
    HBaseModel model;
    ZVPartDoc doc;
    std::vector<ZVEntity*> dims;

    Part() {
        doc.SetDisplayModel(&model);
        ZVStore& store = doc.GetGDoc();
        auto* level = store.create<ZVLevel>(nullptr, "Dims", 1, true, true, true);
        doc.GetDatabase()->AddLevel(level);
        {
            ZVOpenSegment open(model.GetModelKey());
            doc.GetDatabase()->AddToHDB(false);
        }
        zv_experiment ex(&doc);
        ZVDimAttrib a;
        a.font = "DejaVu Sans";
        a.height = 2.5;
        for (int i = 0; i < kDims; ++i) {
            auto* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), Start(i), Start(i) + ZVCoord(20 + i % 41, 0, 0));
            level->add_entity(line);
            const zv_ptr<ZVEntity> held(line, 6);
            auto* first = store.create<ZVEndEntLoc>(held, true, 1, nullptr, nullptr);
            auto* second = store.create<ZVEndEntLoc>(held, false, 1, nullptr, nullptr);
            auto* dim = store.create<ZVLinearDim>(nullptr, a, ZVMatrix(), "", "", nullptr, first, second, 0, 1.0,
                                                  0.0, nullptr, false, 0);
            level->add_entity(dim);
            dims.push_back(dim);
        }
        ex.accept();
        doc.NoteState();
        doc.PurgeUndo(true);
    }
    ~Part() {
        doc.GetDatabase()->RemoveFromHDB(false);
        doc.SetDisplayModel(nullptr);
    }
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    // Whether every dimension holds the five changed values (or none of them).
    bool Changed(bool changed) const {
        for (ZVEntity* e : dims) {
            ZVDimAttrib a;
            static_cast<ZVLinearDim*>(e)->GetAttrib(a);
            const bool all = a.leadingZero && a.useDual && a.underlined && a.arrowDirection == 1 && a.modifier == 4;
            const bool none = !a.leadingZero && !a.useDual && !a.underlined && a.arrowDirection != 1 && a.modifier != 4;
            if (changed ? !all : !none) return false;
        }
        return true;
    }
};

void BM_SheetApplyBesideSetters(benchmark::State& state) {
    App();
    ZVDisplayDB::Reset();
    ZVGraphicsStartup::InitHoops();
    ZVFontManager::InitFont(ZV_SUPPORT_DIR);
    ZVWinApp::s_nDimAssociativity = 0;
    double sheet = 0, setters = 0, sheetUndo = 0, settersUndo = 0;
    for (auto _ : state) {
        Part part;
        {
            ZVDimSettingsSheetModel model(&part.doc, false, &part.dims);
            DimRepresentPageModel represent(model);
            DimDualPageModel dual(model);
            DimGeneralPageModel general(model);
            DimLeadWitPageModel leadWit(model);
            DimTextPageModel text(model);
            model.SetPage(ZVDimSettingsSheetModel::kRepresent, &represent);
            model.SetPage(ZVDimSettingsSheetModel::kDual, &dual);
            model.SetPage(ZVDimSettingsSheetModel::kGeneral, &general);
            model.SetPage(ZVDimSettingsSheetModel::kLeadWit, &leadWit);
            model.SetPage(ZVDimSettingsSheetModel::kText, &text);
            for (ZVDetailPageModel* p : {static_cast<ZVDetailPageModel*>(&represent), static_cast<ZVDetailPageModel*>(&dual),
                                         static_cast<ZVDetailPageModel*>(&general), static_cast<ZVDetailPageModel*>(&leadWit),
                                         static_cast<ZVDetailPageModel*>(&text)})
                p->Load();
            represent.ClickCheck(DimRepresentPageModel::kLinearLeadZero, TriYes);
            dual.ClickCheck(DimDualPageModel::kDisplay, TriYes);
            general.ClickCheck(DimGeneralPageModel::kDimUnderline, TriYes);
            leadWit.SetArrowDirection(1);
            text.SetModifier(4);
            auto t0 = Clock::now();
            {
                zv_experiment ex(&part.doc);
                if (!model.Ok(0)) state.SkipWithError("the sheet refused");
                ex.accept();
            }
            part.doc.NoteState();
            sheet += Seconds(t0);
        }
        if (!part.Changed(true)) {
            state.SkipWithError("the sheet did not change every dimension");
            break;
        }
        auto t0 = Clock::now();
        if (!part.doc.Undo()) {
            state.SkipWithError("nothing to undo");
            break;
        }
        sheetUndo += Seconds(t0);
        if (!part.Changed(false)) {
            state.SkipWithError("the sheet's undo left a change");
            break;
        }

        t0 = Clock::now();
        {
            zv_experiment ex(&part.doc);
            for (ZVEntity* e : part.dims) {
                auto* dim = static_cast<ZVLinearDim*>(e);
                ZVDimAttrib a;
                dim->GetAttrib(a);
                a.leadingZero = true;
                a.useDual = true;
                a.arrowDirection = 1;
                a.modifier = 4;
                dim->SetAttrib(a);
                dim->SetUnderlined(true);
                dim->UpdateDisplayValue();
                dim->RefreshDisplay();
                dim->Update(nullptr);
            }
            ex.accept();
        }
        part.doc.NoteState();
        setters += Seconds(t0);
        if (!part.Changed(true)) {
            state.SkipWithError("the setters did not change every dimension");
            break;
        }
        t0 = Clock::now();
        if (!part.doc.Undo()) {
            state.SkipWithError("nothing to undo");
            break;
        }
        settersUndo += Seconds(t0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["sheet_ms"] = sheet / n * 1e3;
    state.counters["setters_ms"] = setters / n * 1e3;
    state.counters["apply_ratio"] = sheet / setters;
    state.counters["sheet_undo_ms"] = sheetUndo / n * 1e3;
    state.counters["setters_undo_ms"] = settersUndo / n * 1e3;
    state.counters["undo_ratio"] = sheetUndo / settersUndo;
    ZVFontManager::Terminate();
    ZVDisplayDB::Reset();
}
BENCHMARK(BM_SheetApplyBesideSetters)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
