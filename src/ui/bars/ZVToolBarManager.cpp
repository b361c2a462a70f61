/*
 * Builds the main window's customizable toolbars and turns presses on their buttons into command
 * ids for the sink. DefineToolbar and RestoreState both go through MakeToolbar and AddButton,
 * which stamp ids onto bars, actions and widgets as dynamic properties; later lookups, saving and
 * dragging read those properties back instead of keeping a table of buttons. The list of bars, the
 * registered pictures and the large, locked and customizing flags are shared state. A drag starts
 * in the event filter, takes the button off its bar and carries the command id as mime data, and a
 * drop puts a new button in.
 */
#include "ui/bars/ZVToolBarManager.h"

#include "app/frame/ZVCommandTexts.h"
#include "dialog/controls/ZVToolbarButtonClass.h"
#include "services/ZVRegularFile.h"
#include "ui/bars/ZVButtonImage.h"
#include "ui/ZVBandedPaint.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDockWidget>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdint>

namespace {

// Set on the bar's actions and also on the widgets that show them: IdOf and Buttons read the
// action, while the event filter knows just the widget that was pressed.
constexpr char kIdProperty[] = "zvCommandId";
constexpr char kBarIdProperty[] = "zvBarId";
constexpr char kExtensionProperty[] = "zvExtensionBar";  // made by CreateExtensionToolbar
// The saved form of the toolbars: a tag, a version, then per toolbar its bar id, title and buttons.
constexpr quint32 kStateTag = 0x5A56544Du;  // "ZVTM"
// RestoreState accepts this exact number and nothing else, so a change to what SaveState writes
// needs a new one.
constexpr quint32 kStateVersion = 1;
// Bounds the button count read from saved data before the loop that trusts it: 1000 passes, 1001
// makes RestoreState fail.
constexpr quint32 kMaxButtons = 1000;

// Buttons with a second command in a menu beside them.
unsigned SecondCommand(unsigned id) {
    // The result is the command for the menu, so 43603 gets 43556 beside it. Zero tells AddButton
    // to make a plain button.
    switch (id) {
        case 43603:
            return 43556;
        case 43553:
            return 43554;
        default:
            return 0;
    }
}

// An action without the property yields 0, the same value as kSeparator.
unsigned IdOf(const QAction* action) {
    return action->property(kIdProperty).toUInt();
}

// A toolbar of the window. The style draws its face with translucent edge lines, a span per pixel,
// which the raster engine hands to its thread pool and waits for; drawn in tiles the same face stays
// on the painting thread. Floating, or with its extension shown (it may then be expanded, which
// paints differently), the bar paints as any toolbar does.
class TiledToolBar final : public QToolBar {
public:
    using QToolBar::QToolBar;

protected:
    void paintEvent(QPaintEvent* event) override {
        // The extension button is found by the object name Qt gives it. If no such child exists,
        // the bar falls back to the ordinary painting below.
        const auto* extension =
            findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
        if (isWindow() || !extension || extension->isVisible()) return QToolBar::paintEvent(event);
        QPainter painter(this);
        QStyleOptionToolBar option;
        initStyleOption(&option);
        QStyle* style = this->style();
        ZVPaintInTiles(painter, event->rect(),
                       [&] { style->drawControl(QStyle::CE_ToolBar, &option, &painter, this); });
        // The option is reused for the handle, so its rectangle may be narrowed only after the
        // face is drawn. A bar that cannot be moved has no valid handle rectangle and gets no
        // handle.
        option.rect = style->subElementRect(QStyle::SE_ToolBarHandle, &option, this);
        if (option.rect.isValid()) style->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &option, &painter, this);
    }
};

QSize IconSizeFor(bool large) {
    return large ? QSize(ZVButtonImage::kLarge, ZVButtonImage::kLarge)
                 : QSize(ZVButtonImage::kSmall, ZVButtonImage::kSmall);
}

}  // namespace

ZVToolBarManager::ZVToolBarManager(QMainWindow& frame) : QObject(&frame), frame_(frame) {}

// Takes what follows the first line feed: "Opens a file\nOpen" gives "Open", and a text without a
// line feed is used whole. An id without a text gives an empty string, which GetButtonBitmap tests
// for.
QString ZVToolBarManager::ShortName(unsigned id) const {
    std::string text;
    if (!ZVCommandTexts::GetFunctionText(id, text, texts_)) return {};
    const std::size_t feed = text.find('\n');
    return QString::fromStdString(feed == std::string::npos ? text : text.substr(feed + 1));
}

ZVToolBarManager::~ZVToolBarManager() = default;

// Takes the lowest free id, so an id given back by a removed toolbar is used again. The range
// 59396 to 59423 holds 28 toolbars; 0 means that all are taken.
unsigned ZVToolBarManager::NextBarId() const {
    for (unsigned id = kFirstBarId; id <= kLastBarId; ++id)
        if (!Toolbar(id)) return id;
    return 0;
}

// Makes and registers the bar but does not dock it; both callers add it to the frame themselves.
// It picks up the current large and locked settings, which the setters otherwise apply to existing
// bars.
QToolBar* ZVToolBarManager::MakeToolbar(unsigned barId, const QString& title) {
    auto* bar = new TiledToolBar(title, &frame_);
    // QMainWindow recognizes toolbars by object name when it saves and restores its layout, so the
    // name is derived from the bar id and must stay stable.
    bar->setObjectName(QStringLiteral("ZVToolBar%1").arg(barId));
    bar->setProperty(kBarIdProperty, barId);
    bar->setIconSize(IconSizeFor(large_));
    bar->setMovable(!locked_);
    bar->setAcceptDrops(true);
    bar->installEventFilter(this);
    bars_.push_back(bar);
    // The list holds plain pointers, so a bar deleted by anyone has to leave it. The pointer is
    // merely compared here, and erasing one that RemoveCommandButtons has already taken out does
    // nothing.
    connect(bar, &QObject::destroyed, this, [this, bar] { std::erase(bars_, bar); });
    return bar;
}

QToolBar* ZVToolBarManager::DefineToolbar(const QString& title, const std::vector<unsigned>& ids,
                                          Qt::ToolBarArea area) {
    const unsigned barId = NextBarId();
    if (barId == 0) return nullptr;
    QToolBar* bar = MakeToolbar(barId, title);
    frame_.addToolBar(area, bar);
    for (unsigned id : ids) AddButton(*bar, id);
    return bar;
}

// Entries other than popups are skipped at the top, and inside a popup just separators and
// commands become buttons. The result counts the toolbars really made, so it falls short of the
// number of popups once the bar ids run out.
int ZVToolBarManager::DefineToolbars(const std::vector<ZVCatalogMenuItem>& resource, Qt::ToolBarArea area) {
    int made = 0;
    for (const ZVCatalogMenuItem& popup : resource) {
        if (popup.kind != ZVCatalogMenuItem::Kind::Popup) continue;
        std::vector<unsigned> ids;
        for (const ZVCatalogMenuItem& item : popup.children) {
            if (item.kind == ZVCatalogMenuItem::Kind::Separator) ids.push_back(kSeparator);
            if (item.kind == ZVCatalogMenuItem::Kind::Command) ids.push_back(item.id);
        }
        if (DefineToolbar(QString::fromStdString(popup.text), ids, area)) ++made;
    }
    return made;
}

QToolBar* ZVToolBarManager::CreateExtensionToolbar(const QString& name, const std::vector<unsigned>& ids) {
    QToolBar* bar = DefineToolbar(name, ids, Qt::TopToolBarArea);
    if (!bar) return nullptr;
    // This mark is what lets RemoveCommandButtons delete the bar when it runs empty; toolbars
    // without it stay, even with no buttons.
    bar->setProperty(kExtensionProperty, true);
    // DefineToolbar has docked the bar at the top; the window flags turn it into a floating window
    // of its own. Changing them comes before the move, so that the position applies to that
    // window.
    bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    bar->move(100, 100);
    bar->hide();
    return bar;
}

std::vector<QToolBar*> ZVToolBarManager::Toolbars() const {
    return bars_;
}

QToolBar* ZVToolBarManager::Toolbar(unsigned barId) const {
    for (QToolBar* bar : bars_)
        if (BarId(*bar) == barId) return bar;
    return nullptr;
}

unsigned ZVToolBarManager::BarId(const QToolBar& bar) {
    return bar.property(kBarIdProperty).toUInt();
}

QAction* ZVToolBarManager::MakeButton(QToolBar& bar, unsigned id) {
    auto* button = new QAction(ButtonIcon(id), ShortName(id), &bar);
    button->setProperty(kIdProperty, id);
    if (const std::optional<std::string> tip = ZVCommandTexts::GetToolTip(id, texts_))
        button->setToolTip(QString::fromStdString(*tip));
    button->setStatusTip(QString::fromStdString(ZVCommandTexts::GetMessageString(id, texts_)));
    // The sink and the mode are looked at when the button is pressed, not when it is made, so a
    // sink set later still serves existing buttons and customize mode silences them all at once.
    connect(button, &QAction::triggered, this, [this, id] {
        if (sink_ && !customizing_) sink_(id);
    });
    return button;
}

// Tries a separator, then a registered control, then a two-part button, then a plain one.
// Whichever it is, the action that ends up in the bar carries the id, since Buttons and
// RemoveCommandButtons go by that.
void ZVToolBarManager::AddButton(QToolBar& bar, unsigned id, int index) {
    const QList<QAction*> present = bar.actions();
    // A null position makes Qt append. With three actions on the bar, index 1 inserts before the
    // second, while -1, 3 or anything larger appends.
    QAction* before = index >= 0 && index < present.size() ? present[index] : nullptr;
    if (id == kSeparator) {
        QAction* separator = bar.insertSeparator(before);
        separator->setProperty(kIdProperty, kSeparator);
        return;
    }
    // A command whose button is a control (a picker, the colour button) gets that control.
    if (const ZVToolbarButtonClass::Factory* factory = ZVToolbarButtonClass::Find(id)) {
        // A factory may return null; the command then falls through to an ordinary button.
        if (QWidget* control = (*factory)(id, &bar)) {
            // The bar wraps the control in an action of its own. That holder gets the id for
            // Buttons, and the control gets it too for the event filter, which compares both when
            // a drag starts.
            QAction* holder = bar.insertWidget(before, control);
            holder->setProperty(kIdProperty, id);
            if (const std::optional<std::string> tip = ZVCommandTexts::GetToolTip(id, texts_))
                control->setToolTip(QString::fromStdString(*tip));
            control->installEventFilter(this);
            control->setProperty(kIdProperty, id);
            return;
        }
    }
    QAction* button = MakeButton(bar, id);
    // Here the command's action becomes the default of a tool button and is not itself in the bar;
    // the holder returned by insertWidget stands for it and must carry the id.
    if (const unsigned second = SecondCommand(id)) {
        auto* tool = new QToolButton(&bar);
        tool->setDefaultAction(button);
        tool->setPopupMode(QToolButton::MenuButtonPopup);
        auto* menu = new QMenu(tool);
        QAction* other = menu->addAction(ButtonIcon(second), ShortName(second));
        connect(other, &QAction::triggered, this, [this, second] {
            if (sink_ && !customizing_) sink_(second);
        });
        tool->setMenu(menu);
        QAction* holder = bar.insertWidget(before, tool);
        holder->setProperty(kIdProperty, id);
        tool->installEventFilter(this);
        tool->setProperty(kIdProperty, id);
        return;
    }
    // The toolbar creates the button's widget while inserting the action, so Watch has to come
    // afterwards.
    bar.insertAction(before, button);
    Watch(bar, button);
}

void ZVToolBarManager::Watch(QToolBar& bar, QAction* button) {
    if (QWidget* widget = bar.widgetForAction(button)) {
        widget->installEventFilter(this);
        widget->setProperty(kIdProperty, IdOf(button));
    }
}

bool ZVToolBarManager::RemoveButtonAt(QToolBar& bar, int index) {
    const QList<QAction*> present = bar.actions();
    if (index < 0 || index >= present.size()) return false;
    QAction* button = present[index];
    bar.removeAction(button);
    // Taking an action off the bar does not delete it. Deletion waits for the event loop because
    // the call can come from that button's own mouse press, by way of StartDrag.
    button->deleteLater();
    return true;
}

// Separators are refused, since their id of 0 would otherwise match the separators of every
// toolbar. The command's pictures are dropped at the end even if no button was found.
int ZVToolBarManager::RemoveCommandButtons(unsigned id) {
    int removed = 0;
    if (id == kSeparator) return 0;
    std::vector<QToolBar*> emptied;
    for (QToolBar* bar : bars_) {
        const int before = removed;
        // Starts over after each removal: the indices behind it have moved.
        for (bool again = true; again;) {
            again = false;
            const QList<QAction*> present = bar->actions();
            for (int i = 0; i < present.size(); ++i) {
                if (IdOf(present[i]) == id && RemoveButtonAt(*bar, i)) {
                    ++removed;
                    again = true;
                    break;
                }
            }
        }
        const std::vector<unsigned> left = Buttons(*bar);
        // Only a bar that lost a button in this very call qualifies, so an extension toolbar that
        // was created empty survives. Such bars are collected first because erasing from the list
        // here would upset the loop over it.
        if (removed > before && bar->property(kExtensionProperty).toBool() &&
            std::all_of(left.begin(), left.end(), [](unsigned b) { return b == kSeparator; }))
            emptied.push_back(bar);
    }
    // A module's toolbar without buttons is of no use once the module goes. Deleted later: the
    // command that unloads the module may have been pressed on that very toolbar.
    for (QToolBar* bar : emptied) {
        frame_.removeToolBar(bar);
        // Leaving the list now frees the bar id at once, although the bar object lives until the
        // event loop deletes it.
        std::erase(bars_, bar);
        bar->deleteLater();
    }
    RemoveButtonImage(id);
    return removed;
}

// Separators come out as 0, so the result can be passed back to AddButton entry by entry, as
// RestoreState does.
std::vector<unsigned> ZVToolBarManager::Buttons(const QToolBar& bar) const {
    std::vector<unsigned> ids;
    for (const QAction* action : bar.actions()) ids.push_back(IdOf(action));
    return ids;
}

void ZVToolBarManager::RenameToolbar(QToolBar& bar, const QString& title) {
    bar.setWindowTitle(title.left(64));
    bar.toggleViewAction()->setText(bar.windowTitle());
}

namespace {

// A button picture named by a module: read as every data file is, so that a FIFO or a device
// under the name neither blocks the window nor feeds it without end. Null when it is none.
QPixmap ButtonPicture(const QString& file) {
    // The limit is 16 MiB, or 16777216 bytes, of file content, not of decoded picture.
    constexpr std::uint64_t kMaxPictureBytes = 16 * 1024 * 1024;
    const auto bytes = ZVRegularFile::Read(file.toStdString(), kMaxPictureBytes);
    QPixmap picture;
    if (bytes.ok())
        (void)picture.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                                   static_cast<uint>(bytes->size()));
    return picture;
}

}  // namespace

// An empty name leaves that size untouched, while an unreadable file stores a null picture, for
// which a drawn one is used later. Buttons take their icon when they are made, so pictures should
// be registered before AddButton runs.
void ZVToolBarManager::AddButtonImage(const QString& smallFile, const QString& largeFile, unsigned id) {
    Images& images = images_[id];
    if (!smallFile.isEmpty()) images.small = ButtonPicture(smallFile);
    if (!largeFile.isEmpty()) images.large = ButtonPicture(largeFile);
}

void ZVToolBarManager::SetButtonImage(const QString& smallFile, const QString& largeFile, unsigned id) {
    auto it = images_.find(id);
    if (it == images_.end()) return AddButtonImage(smallFile, largeFile, id);
    if (!smallFile.isEmpty()) it->second.small = ButtonPicture(smallFile);
    if (!largeFile.isEmpty()) it->second.large = ButtonPicture(largeFile);
}

void ZVToolBarManager::RemoveButtonImage(unsigned id) {
    images_.erase(id);
}

// Unlike ButtonIcon, this gives a null picture for an id that has neither a registered picture nor
// a text. StartDrag uses it for the picture under the pointer.
QPixmap ZVToolBarManager::GetButtonBitmap(unsigned id) const {
    if (const auto it = images_.find(id); it != images_.end()) {
        const QPixmap& picture = large_ ? it->second.large : it->second.small;
        if (!picture.isNull()) return picture;
    }
    const QString name = ShortName(id);
    if (name.isEmpty()) return {};
    return ZVButtonImage::Draw(id, name, large_ ? ZVButtonImage::kLarge : ZVButtonImage::kSmall);
}

QIcon ZVToolBarManager::ButtonIcon(unsigned id) const {
    const QString name = ShortName(id);
    QIcon icon;
    const auto it = images_.find(id);
    for (const bool large : {false, true}) {
        const int size = large ? ZVButtonImage::kLarge : ZVButtonImage::kSmall;
        QPixmap picture;
        if (it != images_.end()) picture = large ? it->second.large : it->second.small;
        if (picture.isNull()) picture = ZVButtonImage::Draw(id, name, size);
        // Centred on a square of the button's size: a picture that is not square (the 22 x 20 of
        // extension and macro buttons) would otherwise lose to the other size's square picture.
        const QPixmap scaled = picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // A new pixmap has undefined contents, so it is cleared first. Were the size 32, a 22 x 20
        // picture would scale to 32 x 29 and be drawn at (0, 1), the spare row left below it.
        QPixmap square(size, size);
        square.fill(Qt::transparent);
        QPainter painter(&square);
        painter.drawPixmap((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
        painter.end();
        icon.addPixmap(square);
    }
    return icon;
}

// Icons already hold both sizes, so changing the icon size is enough and no button is rebuilt.
void ZVToolBarManager::SetLargeButtons(bool large) {
    large_ = large;
    for (QToolBar* bar : bars_) bar->setIconSize(IconSizeFor(large));
}

void ZVToolBarManager::SetLocked(bool locked) {
    locked_ = locked;
    for (QToolBar* bar : bars_) bar->setMovable(!locked);
    for (QDockWidget* dock : frame_.findChildren<QDockWidget*>()) {
        QDockWidget::DockWidgetFeatures features = dock->features();
        // Just these two flags change, so a dock keeps its other features, such as being closable.
        // Docks added after this call are not covered, whereas new toolbars read the stored flag
        // in MakeToolbar.
        features.setFlag(QDockWidget::DockWidgetMovable, !locked);
        features.setFlag(QDockWidget::DockWidgetFloatable, !locked);
        dock->setFeatures(features);
    }
}

// Toolbars need no change here: their buttons and the event filter consult the flag on each press.
void ZVToolBarManager::SetCustomizeMode(bool on) {
    customizing_ = on;
    for (QDockWidget* dock : frame_.findChildren<QDockWidget*>())
        if (dock->property(kDisabledWhileCustomizing).toBool()) dock->setEnabled(!on);
}

QByteArray ZVToolBarManager::SaveState() const {
    QByteArray state;
    QDataStream out(&state, QIODevice::WriteOnly);
    // The stream version is pinned on both sides so that strings are encoded alike whichever Qt 6
    // runs. A bar 59396 with a button 43603 and a separator is written as 59396, its title, 2,
    // 43603, 0.
    out.setVersion(QDataStream::Qt_6_0);
    out << kStateTag << kStateVersion << quint32(bars_.size());
    for (const QToolBar* bar : bars_) {
        const std::vector<unsigned> ids = Buttons(*bar);
        out << quint32(BarId(*bar)) << bar->windowTitle() << quint32(ids.size());
        for (unsigned id : ids) out << quint32(id);
    }
    return state;
}

// Works in two passes: the whole state is parsed into plain values, and toolbars are touched only
// once everything has proved readable. Toolbars that the state does not mention keep their
// buttons.
bool ZVToolBarManager::RestoreState(const QByteArray& state) {
    struct Saved {
        unsigned barId;
        QString title;
        std::vector<unsigned> ids;
    };
    std::vector<Saved> saved;
    QDataStream in(state);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 tag = 0, version = 0, count = 0;
    in >> tag >> version >> count;
    if (in.status() != QDataStream::Ok || tag != kStateTag || version != kStateVersion ||
        count > kLastBarId - kFirstBarId + 1)
        return false;
    for (quint32 i = 0; i < count; ++i) {
        quint32 barId = 0, buttons = 0;
        QString title;
        in >> barId >> title >> buttons;
        if (in.status() != QDataStream::Ok || buttons > kMaxButtons) return false;
        Saved bar{barId, title, {}};
        for (quint32 k = 0; k < buttons; ++k) {
            quint32 id = 0;
            in >> id;
            bar.ids.push_back(id);
        }
        // Reads past the end just yield zeros, so one check after the loop is enough; the button
        // limit keeps the loop short meanwhile.
        if (in.status() != QDataStream::Ok) return false;
        // The range is tested after the buttons are read, because a dropped toolbar's ids must
        // still be consumed to reach the next one.
        if (barId >= kFirstBarId && barId <= kLastBarId) saved.push_back(std::move(bar));
    }
    if (!in.atEnd()) return false;

    for (const Saved& s : saved) {
        QToolBar* bar = Toolbar(s.barId);
        if (!bar) {
            bar = MakeToolbar(s.barId, s.title);
            frame_.addToolBar(Qt::TopToolBarArea, bar);
        }
        RenameToolbar(*bar, s.title);
        // Removes the first button until none is left, when the call returns false; the loop needs
        // no body.
        while (RemoveButtonAt(*bar, 0)) {
        }
        for (unsigned id : s.ids) AddButton(*bar, id);
    }
    return true;
}

// Finds the first button whose centre lies beyond the point along the bar. With centres at 12, 36
// and 60, a drop at 30 gives 1 and one at 70 gives -1, which AddButton takes as append.
int ZVToolBarManager::DropIndex(QToolBar& bar, const QPoint& at) const {
    const QList<QAction*> present = bar.actions();
    for (int i = 0; i < present.size(); ++i) {
        const QRect place = bar.actionGeometry(present[i]);
        const bool before =
            bar.orientation() == Qt::Horizontal ? at.x() < place.center().x() : at.y() < place.center().y();
        if (before) return i;
    }
    return -1;
}

void ZVToolBarManager::StartDrag(QToolBar& bar, QAction* button) {
    const int index = int(bar.actions().indexOf(button));
    if (index < 0) return;
    const unsigned id = IdOf(button);
    auto* mime = new QMimeData;
    // The id travels as decimal text, such as "43603", which the drop branch of the event filter
    // parses back.
    mime->setData(kCommandMime, QByteArray::number(id));
    auto* drag = new QDrag(&bar);
    drag->setMimeData(mime);
    drag->setPixmap(GetButtonBitmap(id));
    // The button leaves its place; a drop on a toolbar puts it back there or somewhere else, a drop
    // anywhere else takes it off.
    RemoveButtonAt(bar, index);
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

bool ZVToolBarManager::eventFilter(QObject* watched, QEvent* event) {
    auto* bar = qobject_cast<QToolBar*>(watched);
    // A watched button is a direct child of its bar, so one step up suffices. Anything else is
    // passed on unfiltered.
    if (!bar && watched->parent()) bar = qobject_cast<QToolBar*>(watched->parent());
    if (!bar) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const bool alt = QApplication::keyboardModifiers() & Qt::AltModifier;
            auto* press = static_cast<QMouseEvent*>(event);
            // Outside customize mode, holding Alt picks a button up as well. Presses on the bar's
            // own face are left alone so that it can still be moved.
            if ((!customizing_ && !alt) || press->button() != Qt::LeftButton || watched == bar) return false;
            const unsigned id = watched->property(kIdProperty).toUInt();
            for (QAction* action : bar->actions()) {
                // The id alone is not enough, as a command may sit on the bar twice; comparing the
                // widget finds the one that was pressed.
                if (IdOf(action) == id && bar->widgetForAction(action) == watched) {
                    // The listener is told first, because StartDrag removes the button and returns
                    // only when the drag is over.
                    if (customizing_ && selected_) selected_(id);
                    StartDrag(*bar, action);
                    return true;
                }
            }
            return false;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (watched != bar || !drag->mimeData()->hasFormat(kCommandMime)) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (watched != bar || !drop->mimeData()->hasFormat(kCommandMime)) return false;
            bool ok = false;
            const unsigned id = drop->mimeData()->data(kCommandMime).toUInt(&ok);
            // Text that is not a number, and the separator id, are refused without changing the
            // bar.
            if (!ok || id == kSeparator) return false;
            // The dragged button has already left its bar, so the index counts the remaining ones
            // and needs no correction when it returns to the same bar.
            AddButton(*bar, id, DropIndex(*bar, drop->position().toPoint()));
            drop->acceptProposedAction();
            return true;
        }
        default:
            return false;
    }
}
