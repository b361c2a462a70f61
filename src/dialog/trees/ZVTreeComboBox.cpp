#include "dialog/trees/ZVTreeComboBox.h"

#include "dialog/framework/ZVInterfaceFonts.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

// ---- the drop-down tree ---------------------------------------------------------------------------

ZVTreeCtrlCombo::ZVTreeCtrlCombo(ZVTreeComboBox* owner) : QTreeWidget(owner), owner_(owner) {
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setFont(ZVInterfaceFonts::fontCommon());
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::Box);
    setMouseTracking(true);
    // Qt delivers a click outside a popup to the popup itself; the filter closes the tree then.
    installEventFilter(this);
    resize(owner ? owner->width() : 100, ZVTreeComboBox::kDefaultTreeHeight);
}

ZVTreeCtrlCombo::~ZVTreeCtrlCombo() {
    owner_ = nullptr;  // hiding on the way out tells nobody
}

quintptr ZVTreeCtrlCombo::ItemData(const QTreeWidgetItem* item) {
    return item ? item->data(0, kDataRole).value<quintptr>() : 0;
}

void ZVTreeCtrlCombo::SetItemData(QTreeWidgetItem* item, quintptr data) {
    if (item) item->setData(0, kDataRole, QVariant::fromValue(data));
}

void ZVTreeCtrlCombo::TreeDisplay(const QPoint& screen) {
    // A popup leaves the dialog's window active while it is open, so its caption stays lit.
    move(screen);
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
    if (QTreeWidgetItem* item = currentItem()) scrollToItem(item);
}

void ZVTreeCtrlCombo::SetChosenItem(QTreeWidgetItem* item) {
    chosen_ = item;
    if (item) {
        setCurrentItem(item);
    } else {
        clearSelection();
        setCurrentItem(nullptr);
    }
}

void ZVTreeCtrlCombo::SelectNextItem(bool next) {
    QTreeWidgetItem* from = currentItem();
    if (!from) return;
    if (QTreeWidgetItem* to = next ? itemBelow(from) : itemAbove(from)) {
        setCurrentItem(to);
        chosen_ = to;
    }
    InformOwner();
}

void ZVTreeCtrlCombo::InformOwner() {
    if (!owner_) return;
    // The combo may be told to forget everything (a new content) while it reacts: keep only the
    // value, never the item.
    const quintptr data = ItemData(chosen_);
    ZVTreeComboBox* owner = owner_;
    owner->OnTreeChoice(data);
    owner->setFocus(Qt::OtherFocusReason);
}

bool ZVTreeCtrlCombo::OnExpandButton(const QPoint& viewportPos, QTreeWidgetItem* item) const {
    if (!item || item->childCount() == 0) return false;
    // The button fills the last indentation step, just left of the item's own cell.
    const QRect cell = visualItemRect(item);
    return viewportPos.x() >= cell.left() - indentation() && viewportPos.x() < cell.left() &&
           viewportPos.y() >= cell.top() && viewportPos.y() <= cell.bottom();
}

void ZVTreeCtrlCombo::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem* hit = itemAt(pos);
    if (OnExpandButton(pos, hit)) {
        hit->setExpanded(!hit->isExpanded());
        return;
    }
    chosen_ = hit ? hit : currentItem();
    if (chosen_) setCurrentItem(chosen_);
    hide();
}

void ZVTreeCtrlCombo::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void ZVTreeCtrlCombo::mouseMoveEvent(QMouseEvent* event) {
    if (QTreeWidgetItem* item = itemAt(event->position().toPoint()); item && item != currentItem())
        setCurrentItem(item);
    QTreeWidget::mouseMoveEvent(event);
}

void ZVTreeCtrlCombo::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            hide();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            chosen_ = currentItem();
            hide();
            return;
        default:
            QTreeWidget::keyPressEvent(event);
    }
}

void ZVTreeCtrlCombo::hideEvent(QHideEvent* event) {
    QTreeWidget::hideEvent(event);
    // However the tree went (a choice, Escape, a click elsewhere), the owner hears the chosen item.
    InformOwner();
}

bool ZVTreeCtrlCombo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::MouseButtonPress && isVisible()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!rect().contains(mouse->position().toPoint())) {
            // A click on the combo only closes the tree; the combo must not open it again.
            const QPoint global = mouse->globalPosition().toPoint();
            setAttribute(Qt::WA_NoMouseReplay,
                         owner_ && owner_->rect().contains(owner_->mapFromGlobal(global)));
            hide();
            return true;
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}

// ---- the combo --------------------------------------------------------------------------------------

ZVTreeComboBox::ZVTreeComboBox(QWidget* parent) : QComboBox(parent), tree_(new ZVTreeCtrlCombo(this)) {
    setInsertPolicy(QComboBox::NoInsert);
}

ZVTreeComboBox::~ZVTreeComboBox() {
    tree_->ForgetOwner();
    delete tree_;
}

void ZVTreeComboBox::Init(unsigned style, int width, int height) {
    editable_ = isEditable();
    treeStyle_ = style != 0 ? style : kDefaultTreeStyle;
    tree_->setRootIsDecorated((treeStyle_ & kTreeLinesAtRoot) != 0);
    treeWidth_ = width >= 1 ? width : 0;
    tree_->resize(treeWidth_ > 0 ? treeWidth_ : this->width(), height > 0 ? height : kDefaultTreeHeight);
    if (QLineEdit* edit = lineEdit()) {
        // The list holds only the shown text (an item's "name (number)"): completing typed text
        // from it would turn a typed name into text that names nothing.
        setCompleter(nullptr);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, &ZVTreeComboBox::OnTextEdited, Qt::UniqueConnection);
    }
}

void ZVTreeComboBox::DisplayTree() {
    // A dialog's layout may have sized the combo since Init: the tree follows its present width.
    if (treeWidth_ <= 0) tree_->resize(width(), tree_->height());
    tree_->TreeDisplay(mapToGlobal(QPoint(0, height() + 1)));
}

bool ZVTreeComboBox::IsTreeVisible() const {
    return tree_->isVisible();
}

QString ZVTreeComboBox::ComboText() const {
    return currentText();
}

void ZVTreeComboBox::ShowComboText(const QString& text) {
    const QSignalBlocker quiet(this);
    clear();
    if (!text.isEmpty()) {
        addItem(text);
        setCurrentIndex(0);
    }
    if (isEditable()) setEditText(text);
    update();
}

void ZVTreeComboBox::ResetContent() {
    const QSignalBlocker quiet(this);
    clear();
    if (isEditable()) clearEditText();
}

int ZVTreeComboBox::OnTreeChoice(quintptr data) {
    OnSelChange(data);
    emit selChanged(data);
    return 1;
}

void ZVTreeComboBox::OnSelChange(quintptr) {}

void ZVTreeComboBox::showPopup() {
    if (tree_->isVisible())
        tree_->hide();
    else
        DisplayTree();
}

void ZVTreeComboBox::hidePopup() {
    if (tree_->isVisible()) tree_->hide();
}

bool ZVTreeComboBox::HandleKey(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        DisplayTree();
        return true;
    }
    if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return false;
    if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
        tree_->SelectNextItem(key == Qt::Key_Right || key == Qt::Key_Down);
        update();
        return true;
    }
    return false;
}

void ZVTreeComboBox::keyPressEvent(QKeyEvent* event) {
    if (!HandleKey(event)) QComboBox::keyPressEvent(event);
}

bool ZVTreeComboBox::eventFilter(QObject* watched, QEvent* event) {
    // The keys of an editable combo's field are the combo's first.
    if (watched == lineEdit() && event->type() == QEvent::KeyPress &&
        HandleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

void ZVTreeComboBox::OnTextEdited() {
    if (tree_->isVisible()) return;
    // The typed text is the value now: the tree's choice no longer holds.
    tree_->SetChosenItem(nullptr);
    OnTreeChoice(0);
}
