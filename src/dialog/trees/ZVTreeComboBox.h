#pragma once
// A combo box whose drop-down is a tree instead of a list, for values that form a hierarchy (the
// levels of a part). The tree (ZVTreeCtrlCombo) is a popup window below the combo; what the user
// chooses in it reaches the combo as the chosen item's data: the virtual OnSelChange and the signal
// selChanged carry it (0: nothing chosen, the combo's text counts). In an editable combo typing
// while the tree is hidden tells OnSelChange 0, since the typed text is now the value.
#include <QComboBox>
#include <QTreeWidget>

class ZVTreeComboBox;

// The drop-down tree of a ZVTreeComboBox. Each item carries its data (a pointer-sized value) in
// kDataRole. The chosen item is what the owner is told about: it changes by a click on an item,
// Enter, or SelectNextItem, never by moving the selection alone (the mouse hot-tracks it).
class ZVTreeCtrlCombo : public QTreeWidget {
public:
    static constexpr int kDataRole = Qt::UserRole;

    explicit ZVTreeCtrlCombo(ZVTreeComboBox* owner);
    ~ZVTreeCtrlCombo() override;

    static quintptr ItemData(const QTreeWidgetItem* item);
    static void SetItemData(QTreeWidgetItem* item, quintptr data);

    // Moves the tree's top-left corner to `screen` (its size stays) and shows it.
    void TreeDisplay(const QPoint& screen);
    // The selection moves to the next (or previous) visible item when there is one, which becomes
    // the chosen item; the owner is told either way. Nothing without a selected item.
    void SelectNextItem(bool next);
    QTreeWidgetItem* GetChosenItem() const { return chosen_; }
    // Makes the item (null: none) chosen and selected, without telling the owner.
    void SetChosenItem(QTreeWidgetItem* item);
    // Tells the owner the chosen item's data (0 without one); the owner takes the focus.
    void InformOwner();
    // The owner goes first when it is destroyed: from then on nobody is told.
    void ForgetOwner() { owner_ = nullptr; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the press lands on the expand button of an item that has children.
    bool OnExpandButton(const QPoint& viewportPos, QTreeWidgetItem* item) const;

    ZVTreeComboBox* owner_;
    QTreeWidgetItem* chosen_ = nullptr;
};

class ZVTreeComboBox : public QComboBox {
    Q_OBJECT
public:
    // The tree's window style when Init is given 0 (popup, child, border and the toolkit's tree
    // bits: buttons, lines, lines at the root, no dragging, whole-row selection).
    static constexpr unsigned kDefaultTreeStyle = 0xC0801017u;
    static constexpr unsigned kTreeLinesAtRoot = 0x4u;
    static constexpr int kDefaultTreeHeight = 200;

    explicit ZVTreeComboBox(QWidget* parent = nullptr);
    ~ZVTreeComboBox() override;

    // Makes the drop-down tree: `width` below 1 takes the combo's width, `height` not above 0 gives
    // 200 pixels; `style` 0 takes kDefaultTreeStyle (of its bits only "lines at the root" changes
    // how the tree looks here). Whether the combo is editable is taken from it now.
    virtual void Init(unsigned style, int width, int height);

    ZVTreeCtrlCombo& Tree() { return *tree_; }
    const ZVTreeCtrlCombo& Tree() const { return *tree_; }
    bool IsEditableCombo() const { return editable_; }
    unsigned TreeStyle() const { return treeStyle_; }

    // Shows the tree one pixel below the combo's lower-left corner.
    void DisplayTree();
    bool IsTreeVisible() const;

    // The combo's text: an editable combo's field, or the one entry of a list that shows it.
    QString ComboText() const;
    void ShowComboText(const QString& text);
    // Empties the combo's list (and an editable combo's field).
    void ResetContent();

    // What the tree tells its owner: OnSelChange with the data, then selChanged. Answers 1.
    int OnTreeChoice(quintptr data);

    // The combo's own drop-down is the tree: opening it shows the tree, a second time hides it.
    void showPopup() override;
    void hidePopup() override;

signals:
    void selChanged(quintptr data);

protected:
    // A choice in the tree (its item's data) or, with 0, typed text; the base does nothing.
    virtual void OnSelChange(quintptr data);
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Left and Up choose the previous item, Right and Down the next; Alt+Down shows the tree.
    bool HandleKey(QKeyEvent* event);
    void OnTextEdited();

    ZVTreeCtrlCombo* tree_;  // a child: destroyed with the combo
    bool editable_ = false;
    int treeWidth_ = 0;  // 0: the combo's width
    unsigned treeStyle_ = kDefaultTreeStyle;
};
