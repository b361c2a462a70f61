#pragma once
// The window list: the part windows of the main window, to activate, close, save, minimise and
// arrange them. Arranging restores the chosen windows, minimises the others and tiles or cascades the
// chosen ones.
#include <QDialog>

#include <functional>
#include <map>

class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;

class CWindowDlg : public QDialog {
public:
    enum Button : unsigned {
        Activate = 1627,
        Close = 1628,
        Save = 43075,
        TileHorizontally = 1017,
        TileVertically = 1629,
        Cascade = 1095,
        Minimise = 1091,
    };

    // `save` saves the document of a window (none: the button does nothing).
    CWindowDlg(QMdiArea& mdi, std::function<void(QMdiSubWindow*)> save = {}, QWidget* parent = nullptr);

    QListWidget* List() const { return list_; }
    QPushButton* ButtonOf(Button id) const;
    void Press(Button id);
    // Refills the list from the MDI client, keeping nothing selected but the active window.
    void Fill();

    // Our tilings (Qt tiles only in a grid): one above the other at full width (horizontally), or side
    // by side at full height (vertically).
    static void Tile(QMdiArea& mdi, const QList<QMdiSubWindow*>& windows, Qt::Orientation orientation);

private:
    QList<QMdiSubWindow*> Selected() const;
    void UpdateButtons();
    void Arrange(Button how);

    QMdiArea& mdi_;
    std::function<void(QMdiSubWindow*)> save_;
    QListWidget* list_ = nullptr;
    std::map<unsigned, QPushButton*> buttons_;
};
