#pragma once
// The history bar: the toolbar at the right of the main window with the commands run last. It is
// empty until the first command runs, and it is then a tall, narrow strip that the style paints
// with a gradient and edge lines down its whole height. Qt's raster engine hands every fill of
// more than about a hundred rows to its thread pool and waits for it; for a strip a few pixels
// wide that costs more than the fill, and the empty bar paints while the window first shows. The
// bar therefore paints its face in bands short enough to stay on the painting thread: the same
// style calls on the same rectangle, only clipped, so the pixels are the same.
#include <QToolBar>

class ZVHistoryBar : public QToolBar {
public:
    // Rows per band: below the count at which the raster engine spreads a fill over threads.
    static constexpr int kBandRows = 64;

    explicit ZVHistoryBar(const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
