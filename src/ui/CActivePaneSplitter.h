#pragma once
// A splitter of the model frame's viewports that marks the viewport with the focus: its border is
// drawn in two colours derived from the system highlight colour (top-left and bottom-right), and
// redrawn as the focus moves.
#include <QColor>
#include <QSplitter>

#include <utility>

class CActivePaneSplitter : public QSplitter {
public:
    explicit CActivePaneSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The border colours (top-left, bottom-right) for a highlight colour: black gives dark grey
    // and black; otherwise the highlight keeps its hue and saturation and the other colour is a
    // quarter or a half brighter, or a quarter darker for bright highlights.
    static std::pair<QColor, QColor> ActivePaneColors(QColor highlight);
    // Recomputes the shared colours from the palette's highlight (after a colour change).
    static void UpdateActivePaneColors();
    static QColor TopLeftColor();
    static QColor BottomRightColor();

    // Redraws this splitter's bars and borders, then those of an enclosing active-pane splitter.
    void RedrawSplitBars();
    // The child pane (direct or nested) that has the focus, or null.
    QWidget* ActivePane() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
