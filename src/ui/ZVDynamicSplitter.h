#pragma once
// The viewport area of a model frame in its first layout: one pane that the user splits on demand
// into two columns, two rows or both, through the split boxes at its edges or the keyboard split
// command. Panes are made by the frame's factory when a split needs them and destroyed when a
// split is taken back (a bar dragged until a pane is under 10 pixels). Columns line up across the
// rows, as in one grid.
#include <QWidget>

#include <functional>

class QSplitter;
class QToolButton;

class ZVDynamicSplitter : public QWidget {
public:
    using PaneFactory = std::function<QWidget*()>;
    static constexpr int kMinPane = 10;

    // Makes the first pane at once.
    explicit ZVDynamicSplitter(PaneFactory factory, QWidget* parent = nullptr);

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    // The pane at (row, column); null outside the current grid.
    QWidget* Pane(int row, int column) const;
    // Splits to the grid asked for (1 or 2 each way), each new split through the middle; panes
    // outside it go.
    void SetSplit(int rows, int columns);
    // The keyboard split (command 57653): an unsplit area splits both ways through the middle; a
    // split one is left as it is.
    void DoKeyboardSplit();
    // Called after panes were made or destroyed.
    void SetChangedHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    void Rebuild();
    void Collapse();

    PaneFactory factory_;
    std::function<void()> changed_;
    QSplitter* rowSplitter_ = nullptr;
    QSplitter* rowOf_[2] = {nullptr, nullptr};
    QWidget* panes_[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    QToolButton* rowBox_ = nullptr;
    QToolButton* columnBox_ = nullptr;
    int rows_ = 1, columns_ = 1;
    bool syncing_ = false;
};
