// A tree view of 100,000 nodes (1,000 parents of 99 children each, three columns) with 1,000 of
// them selected, sorted by its second column through the header's path (SetSortColumn: the sort
// that keeps the selection and the caret), against a plain QTreeWidget of the same texts with the
// same 1,000 rows selected, sorted by the same column. Both run unshown on Qt's offscreen
// platform; each side's resulting order is checked against the other's before timing.
//   Fill...: filling, selecting and sorting, then the tree's end (the whole life of such a pane).
//   Sort...: the sort alone, on a tree filled outside the timing (alternating the direction, so
//            that every run reorders).
#include "dialog/trees/ZVTreeNode.h"
#include "dialog/trees/ZVTreeView.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kParents = 1000;
constexpr int kChildren = 99;  // 1,000 parents + 99,000 children = 100,000 nodes
constexpr int kSelectEvery = 100;

QApplication& Application() {
    static int argc = 1;
    static char name[] = "zv_dialog_tree_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Left to the process's end on purpose, as in the other widget benchmarks.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The rows' texts, the same for both trees: lower case, so that the view's case-blind compare and
// the plain tree's exact one give the same order.
struct Texts {
    std::vector<QStringList> rows;  // parents first, then each parent's children in turn
    Texts() {
        std::mt19937 random(20261213);
        char buffer[16];
        const auto word = [&](char prefix) {
            std::snprintf(buffer, sizeof buffer, "%c%07u", prefix,
                          static_cast<unsigned>(random() % 10000000u));
            return QString::fromLatin1(buffer);
        };
        rows.reserve(kParents * (kChildren + 1));
        for (int i = 0; i < kParents * (kChildren + 1); ++i)
            rows.push_back({word('n'), word('k'), word('v')});
    }
};

const Texts& TheTexts() {
    static const Texts texts;
    return texts;
}

// Row i is selected when i % kSelectEvery == 0: 1,000 rows of parents and children, selected once
// the tree is filled.
bool Selected(int row) {
    return row % kSelectEvery == 0;
}

std::unique_ptr<ZVTreeView> FillView() {
    auto view = std::make_unique<ZVTreeView>(3);
    const std::vector<QStringList>& rows = TheTexts().rows;
    std::vector<ZVTreeNode*> nodes;
    nodes.reserve(rows.size());
    int row = 0;
    for (int p = 0; p < kParents; ++p, ++row) {
        auto* parent = new ZVTreeNode(view.get(), nullptr, nullptr, -1, rows[row][0]);
        parent->SetItemText(1, rows[row][1]);
        parent->SetItemText(2, rows[row][2]);
        nodes.push_back(parent);
    }
    for (int p = 0; p < kParents; ++p) {
        QTreeWidgetItem* under = view->topLevelItem(p);
        for (int c = 0; c < kChildren; ++c, ++row) {
            auto* child = new ZVTreeNode(view.get(), under, nullptr, -1, rows[row][0]);
            child->SetItemText(1, rows[row][1]);
            child->SetItemText(2, rows[row][2]);
            nodes.push_back(child);
        }
    }
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (Selected(static_cast<int>(i))) nodes[i]->SetSelectedState(true);
    return view;
}

std::unique_ptr<QTreeWidget> FillPlain() {
    auto tree = std::make_unique<QTreeWidget>();
    tree->setColumnCount(3);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const std::vector<QStringList>& rows = TheTexts().rows;
    std::vector<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    int row = 0;
    for (int p = 0; p < kParents; ++p, ++row) items.push_back(new QTreeWidgetItem(tree.get(), rows[row]));
    for (int p = 0; p < kParents; ++p) {
        QTreeWidgetItem* under = tree->topLevelItem(p);
        for (int c = 0; c < kChildren; ++c, ++row) items.push_back(new QTreeWidgetItem(under, rows[row]));
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        if (Selected(static_cast<int>(i))) items[i]->setSelected(true);
    return tree;
}

// The texts of column 1 in tree order, and the selected rows' labels.
QStringList Order(const QTreeWidget& tree) {
    QStringList out;
    for (int p = 0; p < tree.topLevelItemCount(); ++p) {
        const QTreeWidgetItem* parent = tree.topLevelItem(p);
        out << parent->text(1);
        for (int c = 0; c < parent->childCount(); ++c) out << parent->child(c)->text(1);
    }
    return out;
}

QStringList SelectedLabels(const QTreeWidget& tree) {
    QStringList out;
    for (const QTreeWidgetItem* item : tree.selectedItems()) out << item->text(0);
    out.sort();
    return out;
}

// Both sides sort by the second column ascending to the same order and keep the same 1,000 rows.
bool SameResults() {
    Application();
    auto view = FillView();
    view->SetSortColumn(1);
    auto plain = FillPlain();
    plain->sortItems(1, Qt::AscendingOrder);
    const QStringList selected = SelectedLabels(*view);
    return Order(*view) == Order(*plain) && selected == SelectedLabels(*plain) &&
           selected.size() == kParents * (kChildren + 1) / kSelectEvery;
}

bool Checked(benchmark::State& state) {
    static const bool same = SameResults();
    if (!same) state.SkipWithError("the two trees sorted differently");
    return same;
}

void BM_FillSortZVTreeView(benchmark::State& state) {
    if (!Checked(state)) return;
    for (auto _ : state) {
        auto view = FillView();
        view->SetSortColumn(1);
        benchmark::DoNotOptimize(view->topLevelItem(0));
    }
}

void BM_FillSortPlainQTreeWidget(benchmark::State& state) {
    if (!Checked(state)) return;
    for (auto _ : state) {
        auto tree = FillPlain();
        tree->sortItems(1, Qt::AscendingOrder);
        benchmark::DoNotOptimize(tree->topLevelItem(0));
    }
}

void BM_SortZVTreeView(benchmark::State& state) {
    if (!Checked(state)) return;
    auto view = FillView();
    for (auto _ : state) view->SetSortColumn(1);  // turns the direction every time
}

void BM_SortPlainQTreeWidget(benchmark::State& state) {
    if (!Checked(state)) return;
    auto tree = FillPlain();
    bool ascending = false;
    for (auto _ : state) {
        tree->sortItems(1, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending = !ascending;
    }
}

BENCHMARK(BM_FillSortZVTreeView)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FillSortPlainQTreeWidget)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SortZVTreeView)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SortPlainQTreeWidget)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
