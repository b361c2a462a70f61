// Two benchmarks of the detail settings sheet.
// 1. The sheet in selection mode on 10,000 linear dimensions (in a part with a
// display), one value changed on each of its five pages, applied as OK does and then undone, beside
// the same five changes made through the dimensions' own attribute setters in one transaction and
// undone. The sheet is opened (the selection merged) outside the timing.
// Checked: after each side every dimension holds the five new values, and after each undo the old
// ones again. The sides take turns at running first in each fresh part (an even number of
// iterations gives each the same share).
// Counters: sheet_ms, setters_ms, apply_ratio (sheet over setters), sheet_undo_ms, setters_undo_ms,
// undo_ratio.
// 2. Opening the active-settings sheet (built, its pages loaded, shown offscreen, closed) beside a
// bare Qt dialog with the same number of labels, fields, lists, checks, radios and buttons of each
// kind, shown with every tab laid out and closed. Counters: sheet_ms, bare_ms, open_ratio, widgets.
#include "dialog/detailing/dimensions/DimDualPageModel.h"
#include "dialog/detailing/dimensions/DimGeneralPageModel.h"
#include "dialog/detailing/dimensions/DimLeadWitPageModel.h"
#include "dialog/detailing/dimensions/DimRepresentPageModel.h"
#include "dialog/detailing/dimensions/DimTextPageModel.h"
#include "display/HBaseModel.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/curves/ZVLine.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/object/zv_experiment.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"

#include "dialog/detailing/dimensions/ZVDimSettingsSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kDims = 10'000;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

QApplication& WidgetsApp();
void App() { (void)WidgetsApp(); }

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
    // The side that runs first in a fresh part also pays for the allocator's first growth (page
    // faults, fresh arenas): the two sides take turns at going first.
    int round = 0;
    for (auto _ : state) {
        Part part;
        // The sheet as OK applies it, then its undo; false (with the reason given) on a failed check.
        const auto sheetSide = [&]() {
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
                for (ZVDetailPageModel* p :
                     {static_cast<ZVDetailPageModel*>(&represent), static_cast<ZVDetailPageModel*>(&dual),
                      static_cast<ZVDetailPageModel*>(&general), static_cast<ZVDetailPageModel*>(&leadWit),
                      static_cast<ZVDetailPageModel*>(&text)})
                    p->Load();
                represent.ClickCheck(DimRepresentPageModel::kLinearLeadZero, TriYes);
                dual.ClickCheck(DimDualPageModel::kDisplay, TriYes);
                general.ClickCheck(DimGeneralPageModel::kDimUnderline, TriYes);
                leadWit.SetArrowDirection(1);
                text.SetModifier(4);
                const auto t0 = Clock::now();
                {
                    zv_experiment ex(&part.doc);
                    if (!model.Ok(0)) {
                        state.SkipWithError("the sheet refused");
                        return false;
                    }
                    ex.accept();
                }
                part.doc.NoteState();
                sheet += Seconds(t0);
            }
            if (!part.Changed(true)) {
                state.SkipWithError("the sheet did not change every dimension");
                return false;
            }
            const auto t0 = Clock::now();
            if (!part.doc.Undo()) {
                state.SkipWithError("nothing to undo");
                return false;
            }
            sheetUndo += Seconds(t0);
            if (!part.Changed(false)) {
                state.SkipWithError("the sheet's undo left a change");
                return false;
            }
            return true;
        };
        // The same five changes through the dimensions' setters in one transaction, then its undo.
        const auto settersSide = [&]() {
            auto t0 = Clock::now();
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
                return false;
            }
            t0 = Clock::now();
            if (!part.doc.Undo()) {
                state.SkipWithError("nothing to undo");
                return false;
            }
            settersUndo += Seconds(t0);
            if (!part.Changed(false)) {
                state.SkipWithError("the setters' undo left a change");
                return false;
            }
            return true;
        };
        const bool sheetFirst = round++ % 2 == 0;
        if (!(sheetFirst ? sheetSide() && settersSide() : settersSide() && sheetSide())) break;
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
BENCHMARK(BM_SheetApplyBesideSetters)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

QApplication& WidgetsApp() {
    // The widget sheets need a QApplication; one per process, made before any part of this run.
    static int argc = 1;
    static char name[] = "zv_dialog_detailing_bench";
    static char* argv[] = {name, nullptr};
    if (auto* made = qobject_cast<QApplication*>(QCoreApplication::instance())) return *made;  // by another benchmark
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The widgets of one kind in a sheet, by class name.
std::map<std::string, int> Census(QWidget& root) {
    std::map<std::string, int> count;
    for (QWidget* w : root.findChildren<QWidget*>()) {
        const std::string name = w->metaObject()->className();
        for (const char* kind : {"QLabel", "QLineEdit", "QComboBox", "QCheckBox", "QRadioButton", "QPushButton",
                                 "QToolButton", "QGroupBox"})
            if (name == kind || w->inherits(kind)) {
                ++count[kind];
                break;
            }
    }
    return count;
}

// A bare dialog with the same widgets: five tabs of labelled rows, the buttons in a column.
void OpenBare(const std::map<std::string, int>& census) {
    QDialog dialog;
    auto* row = new QHBoxLayout(&dialog);
    auto* tabs = new QTabWidget(&dialog);
    row->addWidget(tabs);
    auto* column = new QVBoxLayout;
    row->addLayout(column);
    std::vector<QFormLayout*> forms;
    for (int i = 0; i < 5; ++i) {
        auto* page = new QWidget;
        auto* group = new QGroupBox(QStringLiteral("Group"), page);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(group);
        forms.push_back(new QFormLayout(group));
        tabs->addTab(page, QStringLiteral("Page %1").arg(i));
    }
    int n = 0;
    auto next = [&] { return forms[static_cast<std::size_t>(n++ % 5)]; };
    for (const auto& [kind, count] : census) {
        for (int i = 0; i < count; ++i) {
            if (kind == "QLabel") next()->addRow(new QLabel(QStringLiteral("Label")));
            if (kind == "QLineEdit") next()->addRow(QStringLiteral("Value"), new QLineEdit(QStringLiteral("0.125")));
            if (kind == "QComboBox") {
                auto* combo = new QComboBox;
                combo->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
                next()->addRow(QStringLiteral("List"), combo);
            }
            if (kind == "QCheckBox") next()->addRow(new QCheckBox(QStringLiteral("Check")));
            if (kind == "QRadioButton") next()->addRow(new QRadioButton(QStringLiteral("Radio")));
            if (kind == "QPushButton") column->addWidget(new QPushButton(QStringLiteral("Button")));
            if (kind == "QToolButton") next()->addRow(new QToolButton);
            if (kind == "QGroupBox" && i >= 5) next()->addRow(new QGroupBox(QStringLiteral("Group")));
        }
    }
    dialog.show();
    for (int i = 0; i < tabs->count(); ++i) tabs->setCurrentIndex(i);  // every page laid out, as ours
    QCoreApplication::processEvents();
    dialog.close();
}

void BM_SheetOpensBesideABareDialog(benchmark::State& state) {
    WidgetsApp();
    ZVPartDoc doc;
    std::map<std::string, int> census;
    {
        ZVDimSettingsSheet probe(nullptr, &doc, 0, true, nullptr);
        probe.show();
        census = Census(probe);
        probe.reject();
    }
    if (census["QLineEdit"] < 10 || census["QComboBox"] < 10) {
        state.SkipWithError("the sheet has fewer fields than its pages should");
        return;
    }
    double ours = 0, bare = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            ZVDimSettingsSheet sheet(nullptr, &doc, 0, true, nullptr);
            doc.GetCurrentDetailSettings(sheet.Model().Working(), true);
            sheet.show();
            QCoreApplication::processEvents();
            sheet.reject();
        }
        ours += Seconds(t0);
        t0 = Clock::now();
        OpenBare(census);
        bare += Seconds(t0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["sheet_ms"] = ours / n * 1e3;
    state.counters["bare_ms"] = bare / n * 1e3;
    state.counters["open_ratio"] = ours / bare;
    int widgets = 0;
    for (const auto& [kind, count] : census) widgets += count;
    state.counters["widgets"] = widgets;
}
BENCHMARK(BM_SheetOpensBesideABareDialog)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
