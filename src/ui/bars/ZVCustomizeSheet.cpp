/*
 * Builds the two-page customize dialog and keeps its widgets in step with the frame's toolbars.
 * The constructor collects the command groups, connects the signals and then selects the first
 * rows, which fills the name field and the command list. A selected group fills the command list,
 * and a selected command goes on to the key page. Toolbar visibility, names and button size change
 * at once, while key changes wait for OK. Customize mode lasts from the end of the constructor to
 * the destructor.
 */
#include "ui/bars/ZVCustomizeSheet.h"

#include "app/frame/ZVCommandTexts.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVWinApp.h"
#include "ui/bars/ZVCustomizeDlg.h"
#include "ui/ZVMainFrame.h"
#include "ui/bars/ZVToolBarManager.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QMimeData>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

std::string Text(unsigned id) {
    const ZVLanguageCatalog* texts = ZVWinApp::Catalog();
    return texts ? texts->Text(id) : std::to_string(id);
}

// A command by its short prompt; a toolbar's toggle by the toolbar's title; else by the text of its
// menu item; the bare number only for a command that has none of these.
QString CommandName(ZVMainFrame& frame, unsigned id) {
    if (id >= ZVMainFrame::kFirstToolbarToggle && id <= ZVMainFrame::kLastToolbarToggle) {
        const auto& bars = frame.ToolBars().Toolbars();
        // Toggle ids run parallel to the toolbar list, the first id giving index 0. An id past the
        // last bar still gets a name: index 5 with five bars reads "Toolbar 6".
        const std::size_t index = id - ZVMainFrame::kFirstToolbarToggle;
        return index < bars.size() ? bars[index]->windowTitle() : QStringLiteral("Toolbar %1").arg(index + 1);
    }
    std::string text;
    if (ZVCommandTexts::GetFunctionText(id, text, nullptr)) {
        // The short prompt is what follows the first line break: "Opens a file\nOpen" gives
        // "Open". A text without a break is used whole.
        const std::size_t feed = text.find('\n');
        return QString::fromStdString(feed == std::string::npos ? text : text.substr(feed + 1));
    }
    if (const QAction* item = frame.MenuAction(id)) {
        // The shortcut after the tab goes first, then single ampersands, then the dots:
        // "&Open...", a tab and "Ctrl+O" become "Open". Of a doubled ampersand the pattern keeps
        // one, so "Cut && Paste" reads "Cut & Paste".
        QString shown = item->text().section('\t', 0, 0);
        shown.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
        if (shown.endsWith(QStringLiteral("..."))) shown.chop(3);
        if (!shown.isEmpty()) return shown;
    }
    return QString::number(id);
}

// The commands of one menu and its submenus, in their order, each once.
void MenuCommands(const QMenu& menu, std::vector<unsigned>& ids) {
    // A submenu's commands are added at its place, and the item that opens it is not listed. The
    // whole descent shares ids, so a repeated command keeps its first place.
    for (const QAction* action : menu.actions()) {
        if (const QMenu* sub = action->menu()) {
            MenuCommands(*sub, ids);
            continue;
        }
        const unsigned id = action->property("zvCommandId").toUInt();
        if (id != 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
}

// The command list hands the dragged command's id to the toolbars.
class CommandListWidget : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    QStringList mimeTypes() const override { return {ZVToolBarManager::kCommandMime}; }
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
        if (items.isEmpty()) return nullptr;
        auto* mime = new QMimeData;
        // The id travels as decimal text, 43537 as the bytes "43537", so a drop target has to read
        // it back that way. Only the first item is carried.
        mime->setData(ZVToolBarManager::kCommandMime,
                      QByteArray::number(items.front()->data(Qt::UserRole).toUInt()));
        return mime;
    }
};

}  // namespace

std::vector<ZVCustomizeSheet::Group> ZVCustomizeSheet::CommandGroups(ZVMainFrame& frame) {
    // Palettes, import and export functions and macros join when their owners exist; until then their
    // groups are empty and not offered.
    std::vector<Group> groups;
    for (const ZVButtonGroups::Group& g : frame.ButtonGroups().Groups()) {
        if (g.ids.empty()) continue;
        std::string name = g.name;
        std::erase(name, '&');
        groups.push_back({name, g.ids});
    }
    // Every command of the menu bar, a group for each of its menus.
    frame.MakeMenus();
    // Entries without a menu and menus without commands give no group. Duplicates are dropped
    // within one menu only, so a command may stand in several groups.
    for (const QAction* top : frame.menuBar()->actions()) {
        const QMenu* menu = top->menu();
        if (!menu) continue;
        std::vector<unsigned> ids;
        MenuCommands(*menu, ids);
        if (ids.empty()) continue;
        QString name = top->text();
        name.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        groups.push_back({name.toStdString(), std::move(ids)});
    }
    std::vector<unsigned> toggles;
    for (unsigned id = ZVMainFrame::kFirstToolbarToggle; id <= ZVMainFrame::kLastToolbarToggle; ++id)
        toggles.push_back(id);
    groups.push_back({Text(50324), toggles});
    std::vector<unsigned> convBar;
    // These are 11 ids, a separator and 3 more ids, 15 entries in all; ShowGroup skips the
    // separator and lists 14.
    for (unsigned id = 43537; id <= 43547; ++id) convBar.push_back(id);
    convBar.push_back(ZVToolBarManager::kSeparator);
    for (unsigned id = 43548; id <= 43550; ++id) convBar.push_back(id);
    groups.push_back({Text(50308), convBar});
    return groups;
}

ZVCustomizeSheet::ZVCustomizeSheet(ZVMainFrame& frame, QWidget* parent)
    : QDialog(parent ? parent : &frame), frame_(frame), groups_(CommandGroups(frame)) {
    setWindowTitle(QString::fromStdString(Text(20538)));
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    layout->addWidget(pages_);

    auto* barPage = new QWidget(pages_);
    auto* barLayout = new QVBoxLayout(barPage);
    toolbars_ = new QListWidget(barPage);
    toolbars_->setObjectName("toolbarList");
    name_ = new QLineEdit(barPage);
    name_->setObjectName("toolbarName43102");
    name_->setMaxLength(64);
    large_ = new QCheckBox(QStringLiteral("&Large buttons"), barPage);
    large_->setObjectName("largeButtons43104");
    large_->setChecked(frame.ToolBars().LargeButtons());
    barLayout->addWidget(toolbars_);
    barLayout->addWidget(new QLabel(QStringLiteral("Toolbar &name:"), barPage));
    barLayout->addWidget(name_);
    barLayout->addWidget(large_);
    pages_->addTab(barPage, QStringLiteral("Toolbars"));

    auto* commandPage = new QWidget(pages_);
    auto* commandLayout = new QHBoxLayout(commandPage);
    groupList_ = new QListWidget(commandPage);
    groupList_->setObjectName("groupList");
    for (const Group& g : groups_) groupList_->addItem(QString::fromStdString(g.title));
    commands_ = new CommandListWidget(commandPage);
    commands_->setObjectName("commandList");
    commands_->setDragEnabled(true);
    commands_->setDragDropMode(QAbstractItemView::DragOnly);
    keys_ = new ZVCustomizeDlg(frame, commandPage);
    commandLayout->addWidget(groupList_, 1);
    commandLayout->addWidget(commands_, 2);
    commandLayout->addWidget(keys_, 2);
    pages_->addTab(commandPage, QStringLiteral("Commands"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // Apply runs before accept, so whoever waits for the dialog to finish finds the new keys in
    // place. Cancel skips Apply, and the page's copies are not written back.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        keys_->Apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(toolbars_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row and toolbar index agree because FillToolbarList adds one item for each bar in the
        // manager's order; at() would throw if they drifted apart. Row -1, no selection, empties
        // the field.
        name_->setText(row >= 0 ? frame_.ToolBars().Toolbars().at(std::size_t(row))->windowTitle()
                                : QString());
    });
    connect(toolbars_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (QToolBar* bar = frame_.ToolBars().Toolbar(item->data(Qt::UserRole).toUInt()))
            bar->setVisible(item->checkState() == Qt::Checked);
    });
    connect(name_, &QLineEdit::editingFinished, this, [this] { Rename(); });
    connect(large_, &QCheckBox::toggled, this, [this](bool on) { frame_.ToolBars().SetLargeButtons(on); });
    connect(groupList_, &QListWidget::currentRowChanged, this, [this](int row) { ShowGroup(row); });
    connect(commands_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // When the list loses its current item, as when it is emptied, the key page keeps its last
        // command.
        if (item) keys_->SetCurrentCommand(item->data(Qt::UserRole).toUInt());
    });
    frame_.ToolBars().SetButtonSelected([this](unsigned id) { keys_->SetCurrentCommand(id); });

    FillToolbarList();
    toolbars_->setCurrentRow(0);
    groupList_->setCurrentRow(0);
    frame_.ToolBars().SetCustomizeMode(true);
}

ZVCustomizeSheet::~ZVCustomizeSheet() {
    // The stored callback holds a pointer to this sheet, so it is withdrawn before the sheet's
    // widgets are destroyed; a later call would reach a dead object.
    frame_.ToolBars().SetButtonSelected(nullptr);
    frame_.ToolBars().SetCustomizeMode(false);
}

void ZVCustomizeSheet::FillToolbarList() {
    const int keep = toolbars_->currentRow();
    // Blocked signals keep clear(), the check marks and the restored row from acting as user
    // input: itemChanged would show or hide bars, and currentRowChanged would overwrite the name
    // field.
    const QSignalBlocker quiet(toolbars_);
    toolbars_->clear();
    int number = 0;
    for (QToolBar* bar : frame_.ToolBars().Toolbars()) {
        ++number;
        const QString title =
            number <= 32 ? QStringLiteral("%1: %2").arg(number).arg(bar->windowTitle()) : bar->windowTitle();
        auto* item = new QListWidgetItem(title, toolbars_);
        item->setData(Qt::UserRole, ZVToolBarManager::BarId(*bar));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(bar->isVisible() ? Qt::Checked : Qt::Unchecked);
    }
    if (keep >= 0 && keep < toolbars_->count()) toolbars_->setCurrentRow(keep);
}

void ZVCustomizeSheet::Rename() {
    const QListWidgetItem* item = toolbars_->currentItem();
    // editingFinished comes on Return and again when the field loses focus, so isModified() tells
    // a real edit from a mere visit. Setting the text on a row change clears that mark.
    if (!item || !name_->isModified()) return;
    if (QToolBar* bar = frame_.ToolBars().Toolbar(item->data(Qt::UserRole).toUInt())) {
        frame_.ToolBars().RenameToolbar(*bar, name_->text());
        // The refill deletes the object that item points to, so item must not be used after this
        // call.
        FillToolbarList();
    }
    // Without this, the focus loss after Return would rename the bar a second time.
    name_->setModified(false);
}

void ZVCustomizeSheet::ShowGroup(int row) {
    commands_->clear();
    if (row < 0 || row >= int(groups_.size())) return;
    for (unsigned id : groups_[std::size_t(row)].ids) {
        if (id == ZVToolBarManager::kSeparator) continue;
        auto* item =
            new QListWidgetItem(frame_.ToolBars().ButtonIcon(id), CommandName(frame_, id), commands_);
        item->setData(Qt::UserRole, id);
    }
}
