/*
 * Shows the sub-windows of an MDI area in a list and applies a button's action to the selected
 * ones. Fill rebuilds the list and stores each window in its item, Selected turns the selected
 * items back into windows, and UpdateButtons enables the buttons by their number. Press acts on
 * that selection and then fills the list again, except after activation, which closes the dialog.
 * Arrange and Tile set the geometry.
 */
#include "ui/CWindowDlg.h"

#include <QGridLayout>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

namespace {

constexpr int kWindowRole = Qt::UserRole;

}  // namespace

CWindowDlg::CWindowDlg(QMdiArea& mdi, std::function<void(QMdiSubWindow*)> save, QWidget* parent)
    : QDialog(parent), mdi_(mdi), save_(std::move(save)) {
    setWindowTitle(QStringLiteral("Windows"));
    auto* layout = new QGridLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName("windows1354");
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setTextElideMode(Qt::ElideMiddle);
    // Eight rows: seven action buttons and OK stand beside the list.
    layout->addWidget(list_, 0, 0, 8, 1);
    const struct {
        Button id;
        const char* text;
    } kButtons[] = {{Activate, "&Activate"},
                    {Close, "&Close Window(s)"},
                    {Save, "&Save"},
                    {TileHorizontally, "Tile &Horizontally"},
                    {TileVertically, "Tile &Vertically"},
                    {Cascade, "Ca&scade"},
                    {Minimise, "&Minimise"}};
    int row = 0;
    for (const auto& b : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setObjectName(QStringLiteral("button%1").arg(unsigned(b.id)));
        // The lambda needs its own copy, since the table behind `b` is gone once the constructor
        // returns.
        const Button id = b.id;
        connect(button, &QPushButton::clicked, this, [this, id] { Press(id); });
        layout->addWidget(button, row++, 1);
        buttons_[b.id] = button;
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, row, 1);
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // Press checks the Activate button, so a double click while several items are selected does
    // nothing.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Press(Activate); });
    // Comes last because it ends in UpdateButtons, which uses the entries of buttons_ without a
    // null check.
    Fill();
}

QPushButton* CWindowDlg::ButtonOf(Button id) const {
    const auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

void CWindowDlg::Fill() {
    list_->clear();
    // The current window is still known while this dialog has the focus. Stacking order runs from
    // back to front, so the topmost window is the last item.
    QMdiSubWindow* active = mdi_.currentSubWindow();
    for (QMdiSubWindow* window : mdi_.subWindowList(QMdiArea::StackingOrder)) {
        auto* item = new QListWidgetItem(window->windowTitle(), list_);
        item->setData(kWindowRole, QVariant::fromValue(static_cast<QObject*>(window)));
        if (window == active) item->setSelected(true);
    }
    if (list_->count() > 0)
        list_->scrollToItem(list_->item(list_->count() - 1), QAbstractItemView::PositionAtTop);
    // With a selection, this second scroll has the last word; without one, the list stays at the
    // topmost window.
    for (QListWidgetItem* item : list_->selectedItems()) list_->scrollToItem(item);
    UpdateButtons();
}

// Windows come back in list order, from back to front, whatever the order in which the user
// selected them.
QList<QMdiSubWindow*> CWindowDlg::Selected() const {
    QList<QMdiSubWindow*> windows;
    for (int i = 0; i < list_->count(); ++i) {
        const QListWidgetItem* item = list_->item(i);
        if (!item->isSelected()) continue;
        if (auto* window = qobject_cast<QMdiSubWindow*>(item->data(kWindowRole).value<QObject*>()))
            windows.push_back(window);
    }
    return windows;
}

void CWindowDlg::UpdateButtons() {
    const qsizetype selected = Selected().size();
    buttons_[Activate]->setEnabled(selected == 1);
    for (Button b : {Close, Save, Minimise}) buttons_[b]->setEnabled(selected >= 1);
    for (Button b : {TileHorizontally, TileVertically, Cascade}) buttons_[b]->setEnabled(selected >= 2);
}

void CWindowDlg::Press(Button id) {
    // A press from code obeys the same rule as a click: a disabled button does nothing.
    if (!ButtonOf(id) || !ButtonOf(id)->isEnabled()) return;
    const QList<QMdiSubWindow*> windows = Selected();
    switch (id) {
        case Activate:
            if (windows.size() != 1) return;
            if (windows.front()->isMinimized()) windows.front()->showNormal();
            mdi_.setActiveSubWindow(windows.front());
            accept();
            return;
        case Close:
            // Runs backwards through the list, so the topmost window closes first.
            for (auto it = windows.rbegin(); it != windows.rend(); ++it) (*it)->close();
            break;
        case Save:
            if (save_)
                for (QMdiSubWindow* window : windows) save_(window);
            break;
        case Minimise:
            for (QMdiSubWindow* window : windows) window->showMinimized();
            break;
        case TileHorizontally:
        case TileVertically:
        case Cascade:
            Arrange(id);
            break;
    }
    // The action may have changed titles, stacking or the set of windows. The selection falls back
    // to the active window.
    Fill();
}

void CWindowDlg::Arrange(Button how) {
    const QList<QMdiSubWindow*> chosen = Selected();
    QWidget& top = *mdi_.window();
    // Holds back painting while windows are restored and moved; every path below must reach the
    // call that turns it on again.
    top.setUpdatesEnabled(false);
    for (QMdiSubWindow* window : mdi_.subWindowList()) {
        if (chosen.contains(window))
            window->showNormal();
        else
            window->showMinimized();
    }
    if (how == Cascade) {
        int step = 0;
        for (QMdiSubWindow* window : chosen) {
            // Offsets run 0, 24, 48; in a viewport of 900 by 600 the third window sits at (48, 48)
            // with a size of 600 by 400.
            const int offset = 24 * step++;
            window->setGeometry(offset, offset, mdi_.viewport()->width() * 2 / 3,
                                mdi_.viewport()->height() * 2 / 3);
        }
    } else {
        Tile(mdi_, chosen, how == TileHorizontally ? Qt::Horizontal : Qt::Vertical);
    }
    top.setUpdatesEnabled(true);
}

void CWindowDlg::Tile(QMdiArea& mdi, const QList<QMdiSubWindow*>& windows, Qt::Orientation orientation) {
    if (windows.isEmpty()) return;
    const QRect area = mdi.viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QRect place;
        if (orientation == Qt::Horizontal) {
            // Both edges come from the same formula, so neighbours meet and rounding leaves no
            // gap: a height of 100 for three windows gives edges 0, 33, 66 and 100, the last strip
            // being one pixel taller.
            const int top = area.height() * i / n, bottom = area.height() * (i + 1) / n;
            place = QRect(0, top, area.width(), bottom - top);
        } else {
            const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
            place = QRect(left, 0, right - left, area.height());
        }
        // Restored first, so that the geometry applies to a normal window and not to a minimised
        // or maximised one.
        windows[i]->showNormal();
        windows[i]->setGeometry(place);
    }
}
