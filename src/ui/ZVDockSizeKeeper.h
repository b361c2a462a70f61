#pragma once
// Keeps the docks of a main window at the sizes the user gave them across a shrink of the window.
// Qt's dock layout takes the room a shrinking window loses from the docks, and gives all the room a
// growing one gains to the central widget, so a window made tiny and large again would keep its
// docks squashed. The keeper notes each dock's size while the window is whole (as large as it has
// been since) and gives the squashed docks their sizes back as the window grows again, as far as
// it has room for them.
#include <QObject>
#include <QPointer>
#include <QSize>

#include <map>

class QDockWidget;
class QMainWindow;

class ZVDockSizeKeeper : public QObject {
public:
    explicit ZVDockSizeKeeper(QMainWindow& window);

    // True while some dock waits for its size back.
    bool Remembers() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Kept {
        QPointer<QDockWidget> dock;
        int size = 0;           // along the direction it is sized in: width beside the centre, else height
        bool squashed = false;  // made smaller by a shrink of the window
    };
    void Watch(QDockWidget* dock);
    void DockResized(QDockWidget* dock, QSize before, QSize after);
    void GiveBack();
    bool Beside(QDockWidget* dock) const;

    QMainWindow& window_;
    std::map<QObject*, Kept> kept_;
    QSize whole_;  // the window's size when the docks' sizes were last noted
};
