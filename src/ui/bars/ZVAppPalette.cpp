/*
 * Builds dockable button palettes from the records of extension modules and takes them apart
 * again. Create checks the record, registers the bar with the frame and has Initialise turn the
 * record's items into commands, pictures, button groups and menus, while Uninstall removes what
 * the member lists say was installed. A click on a push button goes to ChooseGroup, which attaches
 * that group's items to one shared set of image buttons, and a click on one of those goes to
 * PressImageButton. The record's groups and items are still read after set-up, so they must stay
 * valid while the palette lives.
 */
#include "ui/bars/ZVAppPalette.h"

#include "app/frame/ZVCommandTexts.h"
#include "dialog/framework/ZVInterfaceFonts.h"
#include "dialog/controls/ZVPopupMenu.h"
#include "extension/ZVExtensionModule.h"
#include "services/ZVLanguageCatalog.h"
#include "ui/bars/ZVButtonImage.h"
#include "ui/ZVFrameExtensions.h"
#include "ui/ZVMainFrame.h"
#include "ui/bars/ZVToolBarManager.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kEdge = 2;    // a button's border, each side
constexpr int kMargin = 3;  // around the controls
constexpr int kGap = 1;     // between them
constexpr int kLargeExtra = 12;

// A count field of the records: its low 16 bits, signed; none when zero or negative.
int CountOf(std::int32_t field) {
    // The high half of the field is ignored: 0x00010003 counts as 3, and 0x0000FFFF is -1 and so
    // counts as none.
    const auto count = static_cast<std::int16_t>(static_cast<std::uint32_t>(field) & 0xFFFFu);
    return count > 0 ? count : 0;
}

// The command text's part after the first line feed (all of it without one), at most 79 characters.
QString TipOf(const std::string& text) {
    std::string tip = text;
    if (const std::size_t lf = tip.find('\n'); lf != std::string::npos) tip.erase(0, lf + 1);
    return QString::fromStdString(tip).left(int(ZVCommandTexts::kMaxToolTip));
}

// For "Draw a wall\nWall" this gives "Draw a wall" and TipOf gives "Wall". Without a line feed
// both show the whole text.
QString StatusOf(const std::string& text) {
    return QString::fromStdString(text.substr(0, text.find('\n')));
}

// An ampersand marks a shortcut letter in menus and buttons, but a window title would show it as
// it is.
QString WithoutAmpersands(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.remove('&');
    return shown;
}

// A record whose counts and lists agree and stay within the palette's limits.
bool IsSound(const ZVX_Palette& palette) {
    const int groups = CountOf(palette.groupCount);
    // The raw signed value is compared here, so a count above the limit is refused while a
    // negative one passes and is treated as an empty palette. The limit matters because groups and
    // items index the fixed sets of buttons without a further check.
    if (static_cast<std::int16_t>(palette.groupCount & 0xFFFF) > ZVAppPalette::kMaxGroups) return false;
    // A null list is accepted as long as its count comes to zero.
    if (groups > 0 && palette.groups == nullptr) return false;
    for (int i = 0; i < groups; ++i) {
        const ZVX_PaletteGroup& group = palette.groups[i];
        if (static_cast<std::int16_t>(group.count & 0xFFFF) > ZVAppPalette::kMaxItems) return false;
        const int items = CountOf(group.count);
        if (items > 0 && group.items == nullptr) return false;
        for (int j = 0; j < items; ++j) {
            const ZVX_PaletteItem& item = group.items[j];
            // The menu is checked only when the item has no function, because Initialise also lets
            // the function win and then never looks at the menu.
            if (item.function == nullptr && item.menu != nullptr && CountOf(item.menu->count) > 0 &&
                item.menu->entries == nullptr)
                return false;
        }
    }
    return true;
}

}  // namespace

// ---- ZVMenuButton

ZVMenuButton::ZVMenuButton(ZVMainFrame& frame, QWidget* parent) : QToolButton(parent), frame_(frame) {
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(kImageSize);
    setAutoRaise(false);
}

// An id of 0 with a null popup detaches the button, and RefreshImage then clears its icon. The
// button does not own the popup.
void ZVMenuButton::Attach(unsigned id, QMenu* popup) {
    id_ = id;
    popup_ = popup;
    RefreshImage();
}

void ZVMenuButton::RefreshImage() {
    const bool large = frame_.ToolBars().LargeButtons();
    setIconSize(large ? QSize(32, 32) : kImageSize);
    if (id_ == 0) return setIcon(QIcon());
    QPixmap picture = frame_.ToolBars().GetButtonBitmap(id_);
    // A command without a picture of its own gets one drawn from its prompt.
    if (picture.isNull())
        picture = ZVButtonImage::Draw(id_, toolTip(), large ? ZVButtonImage::kLarge : ZVButtonImage::kSmall);
    setIcon(QIcon(picture));
}

// A button without a command has nothing to drop, so it does not start a drag even in customize
// mode.
bool ZVMenuButton::StartsDrag(Qt::KeyboardModifiers modifiers) const {
    return id_ != 0 && ((modifiers & Qt::AltModifier) || frame_.ToolBars().InCustomizeMode());
}

// The id travels as decimal text, so command 33024 is sent as "33024". The caller takes ownership;
// in mousePressEvent it passes on to the QDrag.
QMimeData* ZVMenuButton::DragData() const {
    auto* mime = new QMimeData;
    mime->setData(ZVToolBarManager::kCommandMime, QByteArray::number(id_));
    return mime;
}

void ZVMenuButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton &&
        StartsDrag(QApplication::keyboardModifiers() | event->modifiers())) {
        // The command goes onto a toolbar instead of running.
        auto* drag = new QDrag(this);
        drag->setMimeData(DragData());
        drag->setPixmap(frame_.ToolBars().GetButtonBitmap(id_));
        // This returns once the drag is over. The base class never sees the press, so the button
        // does not go down and no click follows that would run the command.
        drag->exec(Qt::CopyAction, Qt::CopyAction);
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

// ---- ZVAppPalette

const ZVAppPalette::Metrics& ZVAppPalette::Measures() {
    // Measured once, at the first call, and shared by all palettes, so a later change of the
    // interface font does not alter these sizes.
    static const Metrics metrics = [] {
        const QFontMetrics font(qApp ? ZVInterfaceFonts::fontCommon() : QFont());
        const int average = std::max(1, font.averageCharWidth());
        int text = 7 * average;
        // An even width halves without loss for the image buttons. With an average character width
        // of 9, 63 becomes 64, which gives push buttons of 68 and image buttons of 32; with a
        // width of 6 the minimums of 53 and 26 apply.
        text += text % 2;  // even
        Metrics m;
        m.pushWidth = std::max(45 + 4 * kEdge, text + 2 * kEdge);
        m.buttonHeight = std::max(font.height() + 2 * kEdge, 20 + 2 * kEdge);
        m.imageWidth = std::max(22 + 2 * kEdge, text / 2);
        return m;
    }();
    return metrics;
}

ZVAppPalette* ZVAppPalette::Create(ZVMainFrame& frame, ZVExtensionModule& module, const ZVX_module&,
                                   const ZVX_Palette& palette, unsigned controlId) {
    // Refused before anything is built, so there is nothing to undo.
    if (!IsSound(palette)) return nullptr;
    // Zero asks for the next free id from the frame's extensions. The range test below applies to
    // both kinds of id, and its upper bound is not itself a valid id.
    if (controlId == 0) controlId = frame.Extensions().NextControlId();
    if (controlId < 32768 || controlId >= 32768 + kMaxPalettes) return nullptr;
    auto* bar = new ZVAppPalette(frame, module, palette, controlId);
    if (frame.AddPalette(bar) != 0) {
        // registered_ is still false here, so the destructor does not ask the frame to remove a
        // palette it did not accept.
        delete bar;
        return nullptr;
    }
    // Set before Initialise so that a failure there also takes the palette off the frame when the
    // bar is deleted.
    bar->registered_ = true;
    if (!bar->Initialise()) {
        delete bar;  // takes away what it installed so far
        return nullptr;
    }
    frame.Extensions().NotePaletteMade();
    Dock(frame, *bar);
    bar->show();
    return bar;
}

void ZVAppPalette::Dock(ZVMainFrame& frame, ZVAppPalette& bar) {
    // After the palettes docked before it, in their order: each in a column of its own while the
    // columns take no more than a quarter of the window's width (of the screen's, before the window
    // shows), then as a tab of the last column; so many palettes neither widen the window nor
    // crowd out the part windows.
    std::vector<ZVAppPalette*> docked;
    // Floating palettes and those docked elsewhere take no room in the left area and are left out.
    for (ZVAppPalette* other : frame.findChildren<ZVAppPalette*>())
        if (other != &bar && frame.dockWidgetArea(other) == Qt::LeftDockWidgetArea && !other->isFloating())
            docked.push_back(other);
    // The order of findChildren says nothing about docking order, so the control ids supply it.
    std::sort(docked.begin(), docked.end(),
              [](const ZVAppPalette* a, const ZVAppPalette* b) { return a->ControlId() < b->ControlId(); });
    // The bar must be in the left area before it can be split from or tabbed with the last
    // palette.
    frame.addDockWidget(Qt::LeftDockWidgetArea, &bar);
    if (docked.empty()) return;
    int columns = 0;  // the palettes that head a column: none of their tabs was docked before them
    for (ZVAppPalette* p : docked) {
        // Only the lowest id in a set of tabs heads a column: palettes 32768, 32769 and 32770
        // tabbed together count as one column.
        bool head = true;
        for (QDockWidget* tab : frame.tabifiedDockWidgets(p))
            if (auto* t = qobject_cast<ZVAppPalette*>(tab); t && t->ControlId() < p->ControlId())
                head = false;
        columns += head;
    }
    const QScreen* screen = frame.screen();
    const int room = frame.isVisible() || !screen ? frame.width() : screen->availableGeometry().width();
    const int column = std::max(1, bar.sizeHint().width());
    // With 1600 pixels of room and a bar 200 wide, 1600 / 4 / 200 allows two columns, so a third
    // palette becomes a tab. At least one column is allowed however narrow the window is.
    const int fitting = std::max(1, room / 4 / column);
    ZVAppPalette* last = docked.back();
    if (columns < fitting)
        frame.splitDockWidget(last, &bar, Qt::Horizontal);
    else
        frame.tabifyDockWidget(last, &bar);
}

// Makes the full set of push and image buttons once, whatever the record holds; Initialise and
// ChooseGroup later fill, show or hide them. The body widget owns the buttons, so push_ and
// images_ are plain pointers that are not deleted by hand.
ZVAppPalette::ZVAppPalette(ZVMainFrame& frame, ZVExtensionModule& module, const ZVX_Palette& palette,
                           unsigned controlId)
    : ZVDialogBar(QString(), &frame),
      frame_(frame),
      module_(module),
      record_(palette),
      controlId_(controlId) {
    setObjectName(QStringLiteral("palette%1").arg(controlId));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    SetExtraSize(kLargeExtra);
    auto* body = new QWidget(this);
    body->setFont(ZVInterfaceFonts::fontCommon());
    for (int i = 0; i < kMaxGroups; ++i) {
        auto* button = new QPushButton(body);
        button->setObjectName(QStringLiteral("button%1").arg(kFirstPushButton + unsigned(i)));
        button->setCheckable(true);
        // Auto-exclusive buttons with the same parent uncheck one another, so ChooseGroup needs to
        // check only the chosen one.
        button->setAutoExclusive(true);
        connect(button, &QPushButton::clicked, this, [this, i] { ChooseGroup(i); });
        push_[std::size_t(i)] = button;
    }
    for (int j = 0; j < kMaxItems; ++j) {
        auto* button = new ZVMenuButton(frame, body);
        button->setObjectName(QStringLiteral("button%1").arg(kFirstImageButton + unsigned(j)));
        connect(button, &QToolButton::clicked, this, [this, j] { PressImageButton(j); });
        images_[std::size_t(j)] = button;
    }
    setWidget(body);
}

ZVAppPalette::~ZVAppPalette() {
    Uninstall();
}

// An id of 0 stands for no text. A module without a catalog, or a catalog without that id, also
// gives an empty string rather than an error.
std::string ZVAppPalette::Resource(int id) const {
    if (id == 0) return {};
    const ZVLanguageCatalog* texts = module_.GetResources();
    return texts ? texts->Find(unsigned(id)).value_or(std::string()) : std::string();
}

// A text given directly wins over the resource id, even when it is empty; only a null pointer
// leads to the lookup.
std::string ZVAppPalette::EntryText(const ZVX_Function& entry) const {
    return entry.text ? std::string(entry.text) : Resource(entry.textId);
}

// Returns 0 when the module does not take the function. Only accepted entries are listed, so
// Uninstall removes just those.
unsigned ZVAppPalette::RegisterFunction(const ZVX_Function& entry) {
    const unsigned id = module_.AddFunction(&entry);
    if (id != 0) functions_.push_back(&entry);
    return id;
}

// The id is kept as well, because Uninstall clears the toolbar buttons and pictures of each
// command that was given one here.
void ZVAppPalette::AddImage(unsigned id, int imageId) {
    if (imageId == 0) return;
    frame_.Extensions().AddFunctionButtonImage(id, module_, imageId);
    imageIds_.push_back(id);
}

// Returns false as soon as a function cannot be registered and leaves the rest undone. Each group,
// menu, picture and function is noted in its member list as it is made, so deleting the half-built
// palette still removes them.
bool ZVAppPalette::Initialise() {
    ZVButtonGroups& groups = frame_.ButtonGroups();
    title_ = record_.name ? std::string(record_.name) : Resource(record_.titleId);
    // The title comes from the record's name, else from its resource, else from the module's name.
    if (title_.empty()) title_ = module_.Name();
    // Sub-menu entries show their pictures; one without a picture gets one drawn from its text.
    const auto imagesOf = [this](unsigned id) {
        QPixmap picture = frame_.ToolBars().GetButtonBitmap(id);
        if (picture.isNull()) {
            const auto label = labels_.find(id);
            picture = ZVButtonImage::Draw(id, label == labels_.end() ? QString() : label->second,
                                          ZVButtonImage::kSmall);
        }
        return picture.toImage();
    };

    if (record_.popup != 0) {
        // Made without a parent, so the palette owns this menu and Uninstall deletes it.
        popup_ = new QMenu(QString::fromStdString(title_));
        popup_->setObjectName(QStringLiteral("palettePopup%1").arg(controlId_));
        frame_.Extensions().AddPalettePopup(popup_, title_);
    }
    // The palette's own group: its button and the push buttons that have pictures.
    std::vector<unsigned> paletteIds;
    // The group is added empty so that it stands ahead of the groups of its items. Its ids are
    // known only after the loop, which is when UpdateButtonGroup fills it.
    const int paletteGroup = groups.AddButtonGroup(title_, {});
    buttonGroups_.push_back(paletteGroup);
    if (record_.bitmapId != 0) {
        AddImage(controlId_, record_.bitmapId);
        paletteIds.push_back(controlId_);
    }

    groupCount_ = CountOf(record_.groupCount);
    for (int i = 0; i < groupCount_; ++i) {
        const ZVX_PaletteGroup& group = record_.groups[i];
        if (group.bitmapId != 0) {
            AddImage(PushButtonCommand(i), group.bitmapId);
            paletteIds.push_back(PushButtonCommand(i));
        }
        const std::string groupTitle = group.title ? std::string(group.title) : Resource(group.titleId);
        const int groupIndex = groups.AddButtonGroup(title_ + groupTitle, {});
        buttonGroups_.push_back(groupIndex);
        std::vector<unsigned> ids;
        const int count = CountOf(group.count);
        for (int j = 0; j < count; ++j) {
            const ZVX_PaletteItem& record = group.items[j];
            Item item;
            item.record = &record;
            if (record.function != nullptr) {
                item.id = RegisterFunction(*record.function);
                if (item.id == 0) return false;
                AddImage(item.id, record.function->imageId);
                ids.push_back(item.id);
                if (popup_) {
                    QAction* action = popup_->addAction(QString::fromStdString(EntryText(*record.function)));
                    // Copied because item is a local of this loop, while the connected action
                    // outlives it.
                    const unsigned id = item.id;
                    connect(action, &QAction::triggered, this, [this, id] { frame_.PostCommand(id, 0); });
                    if (record.separatorAfter != 0) popup_->addSeparator();
                }
                if (record.key != nullptr) module_.SetCommandText(item.id, title_ + " " + record.key);
            } else if (record.menu != nullptr) {
                const ZVX_PaletteMenu& menu = *record.menu;
                // Each palette has 96 ids, 6 groups of 16 items, so the limits in IsSound keep
                // them apart. Palette index 1, group 2, item 5 gives 33024 + 96 + 32 + 5 = 33157.
                item.id = 33024 + 96 * unsigned(Index()) + 16 * unsigned(i) + unsigned(j);
                AddImage(item.id, menu.bitmapId);
                ids.push_back(item.id);
                const std::string menuTitle = menu.title ? std::string(menu.title) : Resource(menu.titleId);
                const int menuGroup = groups.AddButtonGroup("  " + menuTitle, {});
                buttonGroups_.push_back(menuGroup);
                auto* sub = new ZVPopupMenu(imagesOf);
                sub->setTitle(QString::fromStdString(menuTitle));
                sub->setObjectName(QStringLiteral("paletteMenu%1").arg(item.id));
                // Listed at once, because the palette has to delete the sub-menu itself:
                // QMenu::addMenu does not take ownership of a menu passed to it.
                subMenus_.push_back(sub);
                item.popup = sub;
                std::vector<unsigned> menuIds;
                const int entries = CountOf(menu.count);
                for (int k = 0; k < entries; ++k) {
                    const ZVX_Function& entry = menu.entries[k];
                    // Qt's menus have no columns: a column break is shown as a separator.
                    if (entry.flags & (ZVX_SEPARATOR | ZVX_MENU_BREAK)) {
                        sub->addSeparator();
                        continue;
                    }
                    const unsigned id = RegisterFunction(entry);
                    if (id == 0) return false;
                    AddImage(id, entry.imageId);
                    menuIds.push_back(id);
                    // Set before AddCommand, since imagesOf looks the text up here when it has to
                    // draw a picture.
                    labels_[id] = QString::fromStdString(EntryText(entry));
                    sub->AddCommand(id, labels_[id]);
                }
                groups.UpdateButtonGroup(menuGroup, nullptr, std::move(menuIds));
                if (popup_) popup_->addMenu(sub);
            }
            // An item with neither function nor menu is added too, with id 0, so that positions in
            // the list keep matching the record and the image buttons.
            items_[std::size_t(i)].push_back(item);
        }
        groups.UpdateButtonGroup(groupIndex, nullptr, std::move(ids));
    }
    groups.UpdateButtonGroup(paletteGroup, nullptr, std::move(paletteIds));

    setWindowTitle(WithoutAmpersands(title_));
    for (int i = 0; i < kMaxGroups; ++i) {
        QPushButton* button = push_[std::size_t(i)];
        const bool exists = i < groupCount_;
        if (exists) {
            const ZVX_PaletteGroup& group = record_.groups[i];
            button->setText(
                QString::fromStdString(group.title ? std::string(group.title) : Resource(group.titleId)));
            const std::string text = Resource(group.stringId);
            button->setToolTip(TipOf(text));
            button->setStatusTip(StatusOf(text));
        }
        // Push buttons beyond the record's groups stay in place but are hidden and disabled.
        button->setEnabled(exists);
        button->setVisible(exists);
    }
    // Must come before ChooseGroup, which returns at once while this is false and would leave the
    // image buttons empty.
    initialised_ = true;
    if (groupCount_ > 0) {
        push_[0]->setChecked(true);
        ChooseGroup(0);
    }
    SetLargeButtons(frame_.ToolBars().LargeButtons());
    // Comes last because the upright layout depends on groupCount_ and both layouts on the button
    // size set just above.
    LayoutControls(IsHorizontal());
    return true;
}

// Works on a complete palette as well as on one whose set-up stopped halfway. Lists are cleared
// and flags reset as it goes, so a second call finds nothing left to take down.
void ZVAppPalette::Uninstall() {
    ZVToolBarManager& bars = frame_.ToolBars();
    if (registered_) frame_.RemovePalette(this);
    registered_ = false;
    // Groups go in the reverse of the order they were added, so the indices still to come stay
    // right even if a removal closes the gap.
    for (auto it = buttonGroups_.rbegin(); it != buttonGroups_.rend(); ++it)
        (void)frame_.ButtonGroups().RemoveButtonGroup(*it);
    buttonGroups_.clear();
    // The toolbar buttons and pictures of its own ids, and of every command it gave a picture.
    (void)bars.RemoveCommandButtons(controlId_);
    for (int i = 0; i < kMaxGroups; ++i) (void)bars.RemoveCommandButtons(PushButtonCommand(i));
    for (const std::vector<Item>& group : items_)
        for (const Item& item : group)
            if (item.popup) (void)bars.RemoveCommandButtons(item.id);
    for (unsigned id : imageIds_) (void)bars.RemoveCommandButtons(id);
    imageIds_.clear();
    // The module is given the same record pointer that AddFunction received, not the command id.
    for (const ZVX_Function* entry : functions_) (void)module_.RemoveFunction(entry);
    functions_.clear();
    // The image buttons let go of their menus before those are deleted below; otherwise they would
    // keep dangling pointers.
    for (ZVMenuButton* button : images_) button->Attach(0, nullptr);
    if (popup_) {
        // The popup is withdrawn from the frame's extensions before it is deleted, so they are not
        // left holding a dead menu.
        frame_.Extensions().RemovePalettePopup(popup_);
        delete popup_;
        popup_ = nullptr;
    }
    for (ZVPopupMenu* sub : subMenus_) delete sub;
    subMenus_.clear();
    labels_.clear();
    for (std::vector<Item>& group : items_) group.clear();
    initialised_ = false;
}

// An unknown group has no items, so callers need only compare the item with this count to have the
// group checked as well.
int ZVAppPalette::ItemCount(int group) const {
    if (group < 0 || group >= groupCount_) return 0;
    return int(items_[std::size_t(group)].size());
}

unsigned ZVAppPalette::ItemCommand(int group, int item) const {
    if (item < 0 || item >= ItemCount(group)) return 0;
    return items_[std::size_t(group)][std::size_t(item)].id;
}

QMenu* ZVAppPalette::ItemPopup(int group, int item) const {
    if (item < 0 || item >= ItemCount(group)) return nullptr;
    return items_[std::size_t(group)][std::size_t(item)].popup;
}

// Choosing the group already shown does nothing, and neither does a call during set-up or with a
// group the record does not have.
void ZVAppPalette::ChooseGroup(int group) {
    if (!initialised_ || group == current_ || group < 0 || group >= groupCount_) return;
    current_ = group;
    // A click has already checked the button, but a direct call such as the one in Initialise has
    // not.
    push_[std::size_t(group)]->setChecked(true);
    const std::vector<Item>& items = items_[std::size_t(group)];
    for (int j = 0; j < kMaxItems; ++j) {
        ZVMenuButton* button = images_[std::size_t(j)];
        if (j >= int(items.size())) {
            button->Attach(0, nullptr);
            button->hide();
            continue;
        }
        const Item& item = items[std::size_t(j)];
        const std::string text = ItemText(group, j).value_or(std::string());
        // The tooltip has to be set before Attach, because RefreshImage draws a missing picture
        // from it and would otherwise use the previous group's text.
        button->setToolTip(TipOf(text));
        button->setStatusTip(StatusOf(text));
        button->Attach(item.id, item.popup);
        button->show();
    }
    UpdateButtons();
}

void ZVAppPalette::PressImageButton(int button) {
    if (!initialised_ || current_ < 0 || button < 0 || button >= ItemCount(current_)) return;
    const Item& item = items_[std::size_t(current_)][std::size_t(button)];
    // The popup is tested first because a menu item also has an id, which serves its picture and
    // toolbar button and belongs to no module function.
    if (item.popup) {
        (void)frame_.TrackFuncMenu(item.popup);
    } else if (item.id != 0) {
        // Sent, not queued: the command runs now, through the frame's routing and its preamble.
        const unsigned id = item.id;
        (void)frame_.Core().ExceptionFrame([this, id] { (void)frame_.Core().OnCommand(id, 0); });
    }
}

// No value means there is no such button; an empty string means the button exists but has no text.
std::optional<std::string> ZVAppPalette::PushButtonText(int group) const {
    if (group < 0 || group >= groupCount_) return std::nullopt;
    return Resource(record_.groups[group].stringId);
}

std::optional<std::string> ZVAppPalette::ItemText(int group, int item) const {
    if (item < 0 || item >= ItemCount(group)) return std::nullopt;
    const ZVX_PaletteItem& record = *items_[std::size_t(group)][std::size_t(item)].record;
    // The function comes first here as in Initialise, so an item with both fields set describes
    // the command it really runs.
    if (record.function) return Resource(record.function->functionTextId);
    if (record.menu) return Resource(record.menu->stringId);
    return std::nullopt;
}

unsigned ZVAppPalette::HelpId() const {
    return unsigned(record_.stringId);
}

std::optional<unsigned> ZVAppPalette::PushButtonHelpId(int group) const {
    if (group < 0 || group >= groupCount_) return std::nullopt;
    return unsigned(record_.groups[group].stringId);
}

// A function item gives 0 rather than no value, which is kept for an item that does not exist.
std::optional<unsigned> ZVAppPalette::ItemHelpId(int group, int item) const {
    if (item < 0 || item >= ItemCount(group)) return std::nullopt;
    const ZVX_PaletteItem& record = *items_[std::size_t(group)][std::size_t(item)].record;
    return record.menu && !record.function ? unsigned(record.menu->stringId) : 0u;
}

// Returns 0 for a control that has no help. Only the image buttons of the current group are
// compared, since the same buttons stand for other items once another group is chosen.
unsigned ZVAppPalette::HelpHitTest(const QWidget* control) const {
    if (current_ < 0) return 0;
    for (int i = 0; i < groupCount_; ++i)
        if (control == push_[std::size_t(i)]) return kHelpBase + unsigned(record_.groups[i].stringId);
    for (int j = 0; j < ItemCount(current_); ++j) {
        if (control != images_[std::size_t(j)]) continue;
        const Item& item = items_[std::size_t(current_)][std::size_t(j)];
        // A popup is set only for items built from a menu record, so the menu pointer cannot be
        // null here.
        if (item.popup) return kHelpBase + unsigned(item.record->menu->stringId);
        return item.id ? kHelpBase + item.id : 0;
    }
    return 0;
}

void ZVAppPalette::UpdateButtons() {
    if (!initialised_ || current_ < 0) return;
    for (int j = 0; j < ItemCount(current_); ++j) {
        const Item& item = items_[std::size_t(current_)][std::size_t(j)];
        // Stays false for an item without a command, whose button is shown but disabled. Menus are
        // always enabled; a function's state comes from the frame's core.
        bool enabled = false;
        if (item.popup)
            enabled = true;
        else if (item.id != 0)
            enabled = frame_.Core().UpdateCommand(item.id).enabled;
        ZVMenuButton* button = images_[std::size_t(j)];
        if (button->isEnabled() != enabled) button->setEnabled(enabled);
    }
}

void ZVAppPalette::RefreshImages() {
    for (ZVMenuButton* button : images_) button->RefreshImage();
    // The size is switched only when it differs from the toolbars' setting, while the pictures
    // above are refreshed in any case.
    if (LargeButtons() != frame_.ToolBars().LargeButtons()) SetLargeButtons(frame_.ToolBars().LargeButtons());
}

// Places the buttons by hand, as the body has no layout object. With push buttons of 53 x 24,
// small image buttons of 26 x 24 and six groups, the upright form needs 113 x 185 pixels and the
// flat one 388 x 55.
void ZVAppPalette::LayoutControls(bool horizontal) {
    QWidget* body = widget();
    if (!body) return;
    const Metrics& m = Measures();
    const int extra = LargeButtons() ? ExtraSize() : 0;
    const int imageW = m.imageWidth + extra, imageH = m.buttonHeight + extra;
    // Vertical: push buttons 2 x 3 above image buttons 4 x 4. Horizontal: push buttons 3 x 2 beside
    // image buttons 8 x 2.
    const int pushColumns = horizontal ? 3 : 2;
    const int imageColumns = horizontal ? 8 : 4;
    // Rounds up, so a last row that is only partly filled still gets its height.
    const int pushRows = (kMaxGroups + pushColumns - 1) / pushColumns;
    // Counts at least one group, so a palette without groups keeps one row and the block height
    // below cannot become negative.
    const int shownGroups = std::max(1, groupCount_);
    const int usedPushRows = (shownGroups + pushColumns - 1) / pushColumns;
    for (int i = 0; i < kMaxGroups; ++i) {
        const int col = i % pushColumns, row = i / pushColumns;
        push_[std::size_t(i)]->setGeometry(kMargin + col * (m.pushWidth + kGap),
                                           kMargin + row * (m.buttonHeight + kGap), m.pushWidth,
                                           m.buttonHeight);
    }
    const int pushBlockW = pushColumns * m.pushWidth + (pushColumns - 1) * kGap;
    // The upright form gives up unused rows: three groups need two rows, and the image buttons
    // move up by one. The flat form keeps both rows, as its image buttons stand beside them.
    const int pushBlockH = (horizontal ? pushRows : usedPushRows) * (m.buttonHeight + kGap) - kGap;
    const int imageX = horizontal ? kMargin + pushBlockW + 2 * kMargin : kMargin;
    const int imageY = horizontal ? kMargin : kMargin + pushBlockH + 2 * kMargin;
    for (int j = 0; j < kMaxItems; ++j) {
        const int col = j % imageColumns, row = j / imageColumns;
        ZVMenuButton* button = images_[std::size_t(j)];
        button->setGeometry(imageX + col * (imageW + kGap), imageY + row * (imageH + kGap), imageW, imageH);
        button->setIconSize(LargeButtons() ? QSize(32, 32) : ZVMenuButton::kImageSize);
    }
    const int imageRows = kMaxItems / imageColumns;
    const int imageBlockW = imageColumns * (imageW + kGap) - kGap,
              imageBlockH = imageRows * (imageH + kGap) - kGap;
    const int width =
        horizontal ? imageX + imageBlockW + kMargin : kMargin + std::max(pushBlockW, imageBlockW) + kMargin;
    const int height =
        horizontal ? kMargin + std::max(pushBlockH, imageBlockH) + kMargin : imageY + imageBlockH + kMargin;
    body->setMinimumSize(width, height);
    // The body only grows here. If the dock has already made it larger than the minimum, it keeps
    // that size.
    body->resize(std::max(width, body->width()), std::max(height, body->height()));
}
