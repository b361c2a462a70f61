// The level pane of a part of 10,000 levels three deep (10 top levels, 9 below each, 110 below
// each of those) holding 1,000,000 entities (100 a level), on Qt's offscreen platform, unshown.
//   Build...: the pane's rows made from the part (rows, their change callbacks, the sort by
//             number, the root expanded), against a plain QTreeWidget filled in the same run with
//             the same rows, texts and icons in the part's own order (it needs no sort), built
//             away from the tree and handed to it whole, as the pane builds its rows.
//   Toggle...: one level's display switched (one undo step of the part, then its row and its
//             children's rows refreshed), for a level of the middle rank (110 children) and a top
//             level (9 children, 1,000 rows below it); against Build, the pane made again.
// Only the making is timed; the trees' destruction is not.
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "ui/panes/ZVLevelNode.h"
#include "ui/panes/ZVLevelView.h"

#include <QApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTop = 10, kMiddle = 9, kBottom = 110;  // 10 + 90 + 9,900 = 10,000 levels
constexpr int kEntitiesPerLevel = 100;                // 1,000,000 entities

QApplication& Application() {
    static int argc = 1;
    static char name[] = "zv_ui_level_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Left to the process's end on purpose, as in the other widget benchmarks.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

struct Part {
    ZVPartDoc doc;
    std::vector<ZVLevel*> levels;  // in tree order
    ZVLevel* top = nullptr;
    ZVLevel* middle = nullptr;

    Part() {
        ZVStore& store = doc.GetGDoc(false);
        const auto make = [&](const std::string& name, int number) {
            ZVLevel* l = store.create<ZVLevel>(nullptr, name.c_str(), number, true, true, true);
            for (int e = 0; e < kEntitiesPerLevel; ++e) l->add_entity(store.create<ZVEntity>());
            levels.push_back(l);
            return l;
        };
        for (int t = 1; t <= kTop; ++t) {
            ZVLevel* top_ = make("top " + std::to_string(t), t);
            doc.GetDatabase()->AddLevel(top_);
            for (int m = 1; m <= kMiddle; ++m) {
                ZVLevel* mid = make("middle " + std::to_string(m), m);
                top_->AddLevel(mid);
                for (int b = 1; b <= kBottom; ++b) mid->AddLevel(make("bottom " + std::to_string(b), b));
            }
        }
        top = doc.GetDatabase()->level_list().elements()[kTop / 2];
        middle = top->level_list()[kMiddle / 2];
        (void)doc.SetActiveLevel(levels.front(), nullptr);
        doc.NoteState();
    }
};

Part& ThePart() {
    Application();
    static Part* part = new Part;  // left to the process's end: freeing a million entities is not measured
    return *part;
}

std::unique_ptr<ZVLevelView> BuildView() {
    auto view = std::make_unique<ZVLevelView>(&ThePart().doc);
    view->OnInitialUpdate();
    return view;
}

// The plain tree: the same root row, the same rows with the texts of the name, number and count
// columns and the level's icon, in the part's own order.
void FillPlain(QTreeWidget& tree, QTreeWidgetItem* under, const ZVLevel* level, const QIcon& icon) {
    auto* item = new QTreeWidgetItem(under);
    item->setText(0, QString::fromStdString(level->GetDescriptor()));
    item->setText(1, QString::fromStdString(level->GetLevelNumberString()));
    item->setText(6, QString::number(level->entity_list_size()));
    item->setTextAlignment(6, Qt::AlignRight | Qt::AlignVCenter);
    item->setIcon(0, icon);
    for (const ZVLevel* child : level->level_list()) FillPlain(tree, item, child, icon);
}

std::unique_ptr<QTreeWidget> BuildPlain() {
    Part& part = ThePart();
    auto tree = std::make_unique<QTreeWidget>();
    tree->setColumnCount(ZVLevelView::kColumns);
    QPixmap picture(16, 16);
    picture.fill(Qt::blue);
    const QIcon icon(picture);
    // Filled away from the tree, then handed to it: the quickest way to fill a QTreeWidget.
    auto* root = new QTreeWidgetItem(QStringList{"Model"});
    for (const ZVLevel* level : part.doc.GetDatabase()->level_list().elements())
        FillPlain(*tree, root, level, icon);
    tree->addTopLevelItem(root);
    root->setExpanded(true);
    return tree;
}

void BM_BuildLevelView(benchmark::State& state) {
    ThePart();
    for (auto _ : state) {
        auto view = BuildView();
        benchmark::DoNotOptimize(view->RootNode());
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(ThePart().levels.size());
}

void BM_BuildPlainQTreeWidget(benchmark::State& state) {
    ThePart();
    for (auto _ : state) {
        auto tree = BuildPlain();
        benchmark::DoNotOptimize(tree->topLevelItem(0));
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
}

void Toggle(benchmark::State& state, ZVLevel* level) {
    auto view = BuildView();
    const ZVLevelNode* row = view->FindNode(level);
    if (!row) {
        state.SkipWithError("no row for the level");
        return;
    }
    for (auto _ : state) {
        if (!view->ToggleFlag(level, ZVLevelView::kDisplayed)) {
            state.SkipWithError("the toggle was refused");
            return;
        }
    }
    // The row shows what the level has: the refresh reached it.
    if (row->Displayed() != level->IsDisplayedFlagSet()) state.SkipWithError("the row did not follow");
}

void BM_ToggleMiddleLevel(benchmark::State& state) {
    Toggle(state, ThePart().middle);
}

void BM_ToggleTopLevel(benchmark::State& state) {
    Toggle(state, ThePart().top);
}

BENCHMARK(BM_BuildLevelView)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_BuildPlainQTreeWidget)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ToggleMiddleLevel)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_ToggleTopLevel)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
