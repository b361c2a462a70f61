#pragma once
// The splitter of a part window between its tab pane (column 0) and its views: it remembers the
// tab pane's width so that the pane can be closed, opened and toggled back to it, and a negative
// width collapses the pane while remembering its size. A double click on the bar toggles.
#include <QSplitter>

class ZVSplitterWnd : public QSplitter {
public:
    // Widths of 10 pixels or less count as a collapsed pane.
    static constexpr int kCollapsed = 10;

    explicit ZVSplitterWnd(QWidget* parent = nullptr);

    // For column 0: an ideal width above 10 that leaves at least 10 pixels of the splitter free
    // is remembered; a negative one collapses the pane and remembers its absolute value.
    void SetColumnInfo(int column, int idealWidth, int minWidth);
    int ColumnWidth(int column) const;
    int RememberedWidth() const { return remembered_; }

    void ClosePane();
    void OpenPane();
    void TogglePane();

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int ClientWidth() const;
    void Place(int width);

    int remembered_ = 253;
    int pending_ = -1;  // a width set before the splitter had its size
};
