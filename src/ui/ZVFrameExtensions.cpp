/*
 * Connects extension modules to the main window's menus, toolbars and command routing. The two
 * menus are caught by callbacks when the frame makes their items, so code that needs one goes
 * through PalettesMenu or ExtensionMenu, which force the making, while removal code uses the bare
 * pointer and does nothing without a menu. Palettes sit in a table indexed by control id, which
 * OnCmdMsg and the text lookups share. Menu actions carry their command id in the "zvCommandId"
 * property; ordering, removal and enabling all read it back.
 */
#include "ui/ZVFrameExtensions.h"

#include "app/frame/ZVCommandId.h"
#include "app/frame/ZVMacroMenus.h"
#include "extension/ZVExtensionModule.h"
#include "extension/ZVX.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVWinApp.h"
#include "ui/bars/ZVAppPalette.h"
#include "ui/ZVMainFrame.h"
#include "ui/bars/ZVToolBarManager.h"

#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>

namespace {

constexpr unsigned kPaletteShowHide = ZVCommandId::kPaletteShowHide;
constexpr unsigned kLoadExtension = 43646;  // the Tools menu holds it; the modules' menus join there
constexpr unsigned kPalettesTitle = 272;

// What the loader keeps for a palette it asked for: the palette itself belongs to the frame, which
// may have let it go already when the frame went first.
class PaletteHandle final : public ZVExtensionPalette {
public:
    // The id is copied so that ControlId still answers after the palette has been destroyed.
    explicit PaletteHandle(ZVAppPalette* palette) : palette_(palette), id_(palette->ControlId()) {}
    // Dropping the handle closes the palette; if the frame destroyed it first, the pointer is null
    // and the delete does nothing.
    ~PaletteHandle() override { delete palette_.data(); }
    unsigned ControlId() const override { return id_; }

private:
    QPointer<ZVAppPalette> palette_;
    unsigned id_;
};

// Without a language catalog the text is empty.
QString Text(unsigned id) {
    const ZVLanguageCatalog* texts = ZVWinApp::Catalog();
    return QString::fromStdString(texts ? texts->Text(id) : std::string());
}

}  // namespace

ZVFrameExtensions::ZVFrameExtensions(ZVMainFrame& frame) : frame_(frame) {
    // The palettes sub-menu heads the View menu (the menu holding the part tree's toggle), hidden
    // while it is empty. The modules' pop-up menus go at the end of the Tools menu. Both as those
    // menus are made.
    frame.WhenMenuItemMade(ZVMainFrame::ViewTree, [this](QAction& tree) {
        auto* view = qobject_cast<QMenu*>(tree.parent());
        if (!view) return;
        palettesMenu_ = new QMenu(Text(kPalettesTitle), view);
        palettesMenu_->setObjectName("palettesMenu");
        // The sub-menu goes before the first action present; with an empty menu the null makes
        // insertMenu append.
        QAction* first = view->actions().isEmpty() ? nullptr : view->actions().front();
        view->insertMenu(first, palettesMenu_);
        // This separator stays for the life of the menu and is its fixed boundary: entries are
        // inserted before it, pop-up menus are appended after it. Loops over the menu stop or
        // switch sides when they meet it.
        popupSeparator_ = palettesMenu_->addSeparator();
        QObject::connect(palettesMenu_, &QMenu::aboutToShow, palettesMenu_, [this] {
            for (QAction* action : palettesMenu_->actions()) {
                // The separator has no such property, so it reads as 0 and is skipped; the check
                // marks and enabling of the rest are refreshed each time the menu opens.
                const unsigned id = action->property("zvCommandId").toUInt();
                if (id == 0) continue;
                const ZVCmdUI ui = frame_.Core().UpdateCommand(id);
                action->setEnabled(ui.enabled);
                action->setChecked(ui.check == 1);
            }
        });
        ShowPalettesMenu();
    });
    frame.WhenMenuItemMade(kLoadExtension,
                           [this](QAction& load) { extensionMenu_ = qobject_cast<QMenu*>(load.parent()); });
}

// Asking the frame for the tree's action makes it build that menu, which runs the constructor's
// callback and sets palettesMenu_. The result can still be null when the callback found no parent
// menu, so callers test it.
QMenu* ZVFrameExtensions::PalettesMenu() const {
    if (!palettesMenu_) (void)frame_.MenuAction(ZVMainFrame::ViewTree);
    return palettesMenu_;
}

QMenu* ZVFrameExtensions::ExtensionMenu() const {
    if (!extensionMenu_) (void)frame_.MenuAction(kLoadExtension);
    return extensionMenu_;
}

// Palettes go first, while the table and the menu pointers are still in place. The pop-up menus
// have no parent, and inserting a menu into another does not pass ownership, so they are deleted
// here.
ZVFrameExtensions::~ZVFrameExtensions() {
    DestroyPalettes();
    for (QMenu* popup : popups_) delete popup;
    popups_.clear();
    if (extensionSeparator_) delete extensionSeparator_;
}

// Each slot turns null by itself when its palette is destroyed, so a second call finds nothing to
// delete. The array has a fixed size, so clearing a slot during the loop does not disturb it.
void ZVFrameExtensions::DestroyPalettes() {
    for (QPointer<ZVAppPalette>& palette : palettes_) delete palette.data();
}

int ZVFrameExtensions::AddPalette(ZVAppPalette* palette) {
    if (!palette) return -1;
    // Done in signed numbers so that an id below the range gives a negative index and is refused:
    // 32770 gives index 2, 32767 gives -1. A slot whose palette was destroyed counts as free.
    const int index = int(palette->ControlId()) - int(kPaletteShowHide);
    if (index < 0 || index >= kMaxPalettes || palettes_[std::size_t(index)]) return -1;
    palettes_[std::size_t(index)] = palette;
    return 0;
}

// Only empties the slot; the palette itself is not deleted.
int ZVFrameExtensions::RemovePalette(ZVAppPalette* palette) {
    for (QPointer<ZVAppPalette>& slot : palettes_) {
        if (slot && slot.data() == palette) {
            slot.clear();
            return 0;
        }
    }
    return -1;
}

ZVAppPalette* ZVFrameExtensions::Palette(int index) const {
    if (index < 0 || index >= kMaxPalettes) return nullptr;
    return palettes_[std::size_t(index)].data();
}

// Nothing is reserved: until AddPalette fills the slot, a second call returns the same id. With
// slots 0 and 1 taken the answer is 32770.
unsigned ZVFrameExtensions::NextControlId() const {
    for (int i = 0; i < kMaxPalettes; ++i)
        if (!palettes_[std::size_t(i)]) return kPaletteShowHide + unsigned(i);
    return 0;
}

int ZVFrameExtensions::TrackFuncMenu(QMenu* menu) {
    if (!menu) return 0;
    // exec blocks until the menu closes, so the flag is true just for that time and is already
    // false when the chosen command runs.
    tracking_ = true;
    QAction* chosen = menu->exec(QCursor::pos());
    tracking_ = false;
    if (!chosen) return 0;
    // An action's own data comes first; the property set by CommandAction is used when the data is
    // empty or 0. An action with neither counts as no choice.
    const unsigned id =
        chosen->data().toUInt() ? chosen->data().toUInt() : chosen->property("zvCommandId").toUInt();
    if (id == 0) return 0;
    (void)frame_.Core().ExceptionFrame([this, id] { (void)frame_.Core().OnCommand(id, 0); });
    return int(id);
}

// Must run after every change to the sub-menu. Actions before the separator count as entries,
// those after it as pop-ups; the separator shows only when both sides have something, and the
// whole sub-menu hides when both are empty.
void ZVFrameExtensions::ShowPalettesMenu() {
    if (!palettesMenu_) return;
    bool entries = false, popups = false, below = false;
    for (QAction* action : palettesMenu_->actions()) {
        if (action == popupSeparator_) {
            below = true;
            continue;
        }
        (below ? popups : entries) = true;
    }
    popupSeparator_->setVisible(entries && popups);
    palettesMenu_->menuAction()->setVisible(entries || popups);
}

void ZVFrameExtensions::AddPalettePopup(QMenu* popup, const std::string& title) {
    if (!popup || !PalettesMenu()) return;
    popup->setTitle(QString::fromStdString(title));
    // Appending puts the pop-up after the separator, on the side ShowPalettesMenu counts as
    // pop-ups. The caller keeps ownership of the menu.
    palettesMenu_->addMenu(popup);
    ShowPalettesMenu();
}

void ZVFrameExtensions::RemovePalettePopup(QMenu* popup) {
    if (!palettesMenu_ || !popup) return;
    // Takes out the menu's action only; the pop-up is not deleted.
    palettesMenu_->removeAction(popup->menuAction());
    ShowPalettesMenu();
}

void ZVFrameExtensions::UpdatePalettes() {
    for (const QPointer<ZVAppPalette>& palette : palettes_)
        if (palette) {
            // Pictures are reloaded only when the button size no longer matches the toolbars',
            // even for a hidden palette, while button states are updated just for palettes that
            // are not hidden.
            if (palette->LargeButtons() != frame_.ToolBars().LargeButtons()) palette->RefreshImages();
            if (!palette->isHidden()) palette->UpdateButtons();
        }
}

void ZVFrameExtensions::RefreshPaletteImages() {
    for (const QPointer<ZVAppPalette>& palette : palettes_)
        if (palette) palette->RefreshImages();
}

std::string ZVFrameExtensions::ImageFile(const ZVExtensionModule& module, int imageId) {
    const ZVLanguageCatalog* texts = module.GetResources();
    if (!texts || imageId <= 0 || texts->Path().empty()) return {};
    const std::filesystem::path folder = std::filesystem::path(texts->Path()).parent_path();
    // The order decides: for image 12, "12.png" is taken if it exists, otherwise "12.bmp". The
    // error_code form makes a failed lookup count as a missing file instead of throwing.
    for (const char* extension : {".png", ".bmp"}) {
        const std::filesystem::path file = folder / (std::to_string(imageId) + extension);
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error)) return file.string();
    }
    return {};
}

// ---- ZVExtensionHost

void ZVFrameExtensions::AddFunctionButtonImage(unsigned id, const ZVExtensionModule& module, int imageId) {
    // Without a picture file no image is added for the command.
    const std::string file = ImageFile(module, imageId);
    if (!file.empty()) frame_.ToolBars().AddButtonImage(QString::fromStdString(file), QString(), id);
}

void ZVFrameExtensions::RemoveCommandButtons(unsigned id) {
    (void)frame_.ToolBars().RemoveCommandButtons(id);
}

void ZVFrameExtensions::CreateExtensionToolbar(const std::string& name, const std::vector<unsigned>& ids) {
    (void)frame_.ToolBars().CreateExtensionToolbar(QString::fromStdString(name), ids);
}

int ZVFrameExtensions::AddButtonGroup(const std::string& name, const std::vector<unsigned>& ids) {
    return frame_.ButtonGroups().AddButtonGroup(name, ids);
}

void ZVFrameExtensions::UpdateButtonGroup(int group, const std::vector<unsigned>& ids) {
    (void)frame_.ButtonGroups().UpdateButtonGroup(group, nullptr, ids);
}

std::unique_ptr<ZVExtensionPalette> ZVFrameExtensions::CreatePalette(ZVExtensionModule& module,
                                                                     const ZVX_module& descriptor,
                                                                     const ZVX_Palette& palette) {
    ZVAppPalette* made = ZVAppPalette::Create(frame_, module, descriptor, palette);
    if (!made) return nullptr;
    // The handle decides the palette's life from here: when the caller lets it go, the palette is
    // deleted.
    return std::make_unique<PaletteHandle>(made);
}

// The position is ignored, as the order comes from the command ids. With entries 32768 and 32771,
// id 32769 goes before 32771, and 32772 goes before the separator.
void ZVFrameExtensions::InsertPaletteMenuItem(int, unsigned id, const std::string& title) {
    if (!PalettesMenu()) return;
    // An entry with the same id is replaced, not doubled. This has to come before the search for
    // the place, since it deletes actions.
    RemovePaletteMenuItem(id);
    // In palette order: before the first entry of a later palette (the separator ends the entries).
    QAction* before = popupSeparator_;
    for (QAction* action : palettesMenu_->actions()) {
        if (action == popupSeparator_) break;
        if (action->property("zvCommandId").toUInt() > id) {
            before = action;
            break;
        }
    }
    auto* action = new QAction(QString::fromStdString(title), palettesMenu_);
    action->setProperty("zvCommandId", id);
    // Needed for the check mark set when the menu opens to show.
    action->setCheckable(true);
    QObject::connect(action, &QAction::triggered, palettesMenu_, [this, id] { frame_.PostCommand(id, 0); });
    palettesMenu_->insertAction(before, action);
    ShowPalettesMenu();
}

void ZVFrameExtensions::RemovePaletteMenuItem(unsigned id) {
    if (!palettesMenu_) return;
    // actions() returns a list of its own, so taking actions out of the menu does not upset the
    // loop, which goes on and removes every entry with this id.
    for (QAction* action : palettesMenu_->actions()) {
        if (action == popupSeparator_) break;
        if (action->property("zvCommandId").toUInt() != id) continue;
        palettesMenu_->removeAction(action);
        delete action;
    }
    ShowPalettesMenu();
}

// The id stored on the action is what TrackFuncMenu and the pop-up's update on opening read.
QAction* ZVFrameExtensions::CommandAction(QMenu& menu, unsigned id, const QString& text) {
    QAction* action = menu.addAction(text);
    action->setProperty("zvCommandId", id);
    std::string status;
    // Only the first line of the function text becomes the status tip: "Open part\nOpen" gives
    // "Open part". Without a line break find returns npos and the whole text is used.
    if (frame_.Core().GetFunctionText(id, status))
        action->setStatusTip(QString::fromStdString(status.substr(0, status.find('\n'))));
    QObject::connect(action, &QAction::triggered, &menu, [this, id] { frame_.PostCommand(id, 0); });
    return action;
}

void ZVFrameExtensions::FillMenu(QMenu& menu, const std::vector<ZVExtensionMenuItem>& items) {
    for (const ZVExtensionMenuItem& item : items) {
        switch (item.kind) {
            case ZVExtensionMenuItem::Kind::Separator:
                menu.addSeparator();
                break;
            case ZVExtensionMenuItem::Kind::SubMenu:
                // The new sub-menu belongs to its parent menu, so deleting the top pop-up frees
                // the whole tree.
                FillMenu(*menu.addMenu(QString::fromStdString(item.text)), item.items);
                break;
            case ZVExtensionMenuItem::Kind::Command:
                (void)CommandAction(menu, item.id, QString::fromStdString(item.text));
                break;
        }
    }
}

void ZVFrameExtensions::InsertPopupMenu(int position, const std::string& title,
                                        const std::vector<ZVExtensionMenuItem>& items) {
    auto* popup = new QMenu(QString::fromStdString(title));
    popup->setObjectName(QStringLiteral("extensionMenu%1").arg(position));
    FillMenu(*popup, items);
    QObject::connect(popup, &QMenu::aboutToShow, popup, [this, popup] {
        for (QAction* action : popup->actions()) {
            const unsigned id = action->property("zvCommandId").toUInt();
            if (id != 0) action->setEnabled(frame_.Core().UpdateCommand(id).enabled);
        }
    });
    // A negative position appends and one past the end is cut back: with three menus, -1 and 9
    // both give 3, while 1 stays 1.
    const std::size_t at = position < 0 ? popups_.size() : std::min(popups_.size(), std::size_t(position));
    popups_.insert(popups_.begin() + std::ptrdiff_t(at), popup);
    // The pop-up is already in popups_ here, so it keeps its position and is freed later even when
    // there is no menu to show it in.
    if (!ExtensionMenu()) return;
    if (!extensionSeparator_) extensionSeparator_ = extensionMenu_->addSeparator();
    // The list already holds the new menu, so its right-hand neighbour is at + 1. Inserting at 1
    // into A, B gives A, new, B, and the action goes before B's; at the end the null appends.
    QAction* before = at + 1 < popups_.size() ? popups_[at + 1]->menuAction() : nullptr;
    extensionMenu_->insertMenu(before, popup);
}

void ZVFrameExtensions::RemovePopupMenu(int position) {
    if (position < 0 || std::size_t(position) >= popups_.size()) return;
    QMenu* popup = popups_[std::size_t(position)];
    // Later menus move down by one, so a caller's positions above this one change with each
    // removal.
    popups_.erase(popups_.begin() + position);
    if (extensionMenu_) extensionMenu_->removeAction(popup->menuAction());
    delete popup;
    // The separator goes with the last pop-up; the null lets InsertPopupMenu make a new one for
    // the next.
    if (popups_.empty() && extensionSeparator_) {
        delete extensionSeparator_;
        extensionSeparator_ = nullptr;
    }
}

// ---- the palette commands

bool ZVFrameExtensions::OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
    const ZVCommandId c = ZVCommandId::Decode(id);
    // Other command kinds are reported as not handled.
    if (c.kind != ZVCommandId::Kind::PaletteShowHide && c.kind != ZVCommandId::Kind::PalettePushButton &&
        c.kind != ZVCommandId::Kind::PaletteMenuItem)
        return false;
    ZVAppPalette* palette = Palette(c.palette);
    // A palette command of an index without a palette does nothing; its item stays as it is.
    if (!palette) return code == ZVCmdCode::Command;
    if (code == ZVCmdCode::UpdateUI) {
        if (!ui) return false;
        if (c.kind == ZVCommandId::Kind::PaletteShowHide) {
            ui->SetCheck(palette->isHidden() ? 0 : 1);
        } else if (c.kind == ZVCommandId::Kind::PalettePushButton) {
            // The button number doubles as the group index, so a button without a group is
            // disabled and the current group's button shows as pressed.
            ui->Enable(c.button < palette->GroupCount());
            ui->SetCheck(palette->CurrentGroup() == c.button ? 1 : 0);
        } else {
            ui->Enable(palette->ItemPopup(c.menu, c.item) != nullptr);
        }
        return true;
    }
    // The handler holds the palette weakly and checks it again when it runs, doing nothing if it
    // has been destroyed by then.
    QPointer<ZVAppPalette> alive(palette);
    frame_.Core().RunHandler(
        id, ZVPreamble::None,
        [this, alive, c] {
            if (!alive) return;
            if (c.kind == ZVCommandId::Kind::PaletteShowHide) {
                // Toggles: a hidden palette is shown, a shown one hidden.
                alive->setVisible(alive->isHidden());
            } else if (c.kind == ZVCommandId::Kind::PalettePushButton) {
                alive->show();
                alive->ChooseGroup(c.button);
            } else {
                (void)TrackFuncMenu(alive->ItemPopup(c.menu, c.item));
            }
        },
        ZVCommandFrame::Short);
    return true;
}

// ---- the texts of commands that are not built in

std::optional<std::string> ZVFrameExtensions::ExtensionText(unsigned id) const {
    std::string text;
    if (!ZVX::GetString(id, text)) return std::nullopt;
    return text;
}

// Palette() turns an index out of range or an empty slot into null, so this and the other palette
// lookups below give nullopt instead of failing.
std::optional<std::string> ZVFrameExtensions::PaletteName(int palette) const {
    const ZVAppPalette* p = Palette(palette);
    if (!p) return std::nullopt;
    return p->Title();
}

std::optional<std::string> ZVFrameExtensions::PaletteButtonText(int palette, int button) const {
    const ZVAppPalette* p = Palette(palette);
    return p ? p->PushButtonText(button) : std::nullopt;
}

std::optional<std::string> ZVFrameExtensions::PaletteItemText(int palette, int menu, int item) const {
    const ZVAppPalette* p = Palette(palette);
    return p ? p->ItemText(menu, item) : std::nullopt;
}

std::optional<std::string> ZVFrameExtensions::MacroText(unsigned id) const {
    // The frame may have no macro menus, in which case there is no text.
    const ZVMacroMenus* macros = frame_.MacroMenus();
    return macros ? macros->MacroText(id) : std::nullopt;
}

std::optional<unsigned> ZVFrameExtensions::PaletteHelpId(int palette) const {
    const ZVAppPalette* p = Palette(palette);
    if (!p) return std::nullopt;
    return p->HelpId();
}

std::optional<unsigned> ZVFrameExtensions::PaletteButtonHelpId(int palette, int button) const {
    const ZVAppPalette* p = Palette(palette);
    return p ? p->PushButtonHelpId(button) : std::nullopt;
}

std::optional<unsigned> ZVFrameExtensions::PaletteItemHelpId(int palette, int menu, int item) const {
    const ZVAppPalette* p = Palette(palette);
    return p ? p->ItemHelpId(menu, item) : std::nullopt;
}
