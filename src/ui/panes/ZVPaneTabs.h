#pragma once
// The docking window's tab window (the part tree's tab at its foot). Its frame runs down the whole
// height of the dock beside the views, with a translucent inner line that the raster engine blends
// on its thread pool; the frame is painted in tiles of the strips its page leaves uncovered
// (ZVPaintInTiles), with the same style call on the same rectangle, so the pixels are those of a
// plain tab window.
#include <QTabWidget>

class ZVPaneTabs : public QTabWidget {
public:
    explicit ZVPaneTabs(QWidget* parent = nullptr) : QTabWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};
