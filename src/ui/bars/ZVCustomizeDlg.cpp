/*
 * Lets the user list, add and remove the keys and mouse buttons of one command, the one last given
 * to SetCurrentCommand. Assigning and removing edit table_ (keys) and mouse_ (mouse buttons) and
 * set modified_; Apply then writes the keymap file and hands both to the frame. The widgets hold
 * the key or button being tried, and a change to them ends in Refresh, which rebuilds the list and
 * looks up what that input does now. Typing a key switches to the keyboard choice, and picking a
 * mouse button empties the key field, so the two inputs do not compete.
 */
#include "ui/bars/ZVCustomizeDlg.h"

#include "app/frame/ZVWinKeys.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVWinApp.h"
#include "ui/ZVMainFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Key rows store a plain index into the table in the same item data, so this bit is what tells
// OnRemove which container to erase from: 0x80000002 is mouse key 2, while 2 is table entry 2.
constexpr unsigned kMouseItem = 0x80000000u;  // item data of a mouse assignment: its key with bit 31

// Without a catalog the number itself is shown.
QString Text(unsigned id) {
    const ZVLanguageCatalog* texts = ZVWinApp::Catalog();
    return QString::fromStdString(texts ? texts->Text(id) : std::to_string(id));
}

QString KeyText(std::uint8_t flags, std::uint16_t key) {
    return QString::fromStdString(ZVWinKeys::KeyName(flags, key));
}

// What a bound command says it does: its status-line prompt, or that it has no text.
QString CommandText(const ZVMainFrameCore& core, unsigned id) {
    std::string text;
    if (!core.GetFunctionText(id, text)) return Text(20678);
    // With no line feed, find gives npos and substr keeps the whole text.
    return QString::fromStdString(text.substr(0, text.find('\n')));
}

}  // namespace

// Each prefix brings its own plus sign, while the buttons are joined with plus signs only between
// them. Key 10 (8 + 2) gives the name of key 0x11, a plus sign and text 280.
QString ZVCustomizeDlg::MouseKeyText(unsigned key) {
    QString text;
    if (key & 8) text += QString::fromStdString(ZVWinKeys::KeyName(0x11)) + '+';
    if (key & 4) text += QString::fromStdString(ZVWinKeys::KeyName(0x10)) + '+';
    if (key & 1) text += Text(278) + '+';
    QStringList buttons;
    if (key & 16) buttons << Text(279);
    if (key & 2) buttons << Text(280);
    if (key & 32) buttons << Text(281);
    if (key & 64) buttons << Text(282);
    return text + buttons.join('+');
}

ZVCustomizeDlg::ZVCustomizeDlg(ZVMainFrame& frame, QWidget* parent)
    : QWidget(parent), frame_(frame), table_(frame.Shortcuts()) {
    frame.Core().GetMouseMap(mouse_);
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(QStringLiteral("Current &keys and buttons:"), this));
    assignments_ = new QListWidget(this);
    assignments_->setObjectName("assignments43065");
    layout->addWidget(assignments_);
    remove_ = new QPushButton(QStringLiteral("&Remove"), this);
    remove_->setObjectName("remove43064");
    layout->addWidget(remove_);

    layout->addWidget(new QLabel(QStringLiteral("Press &new shortcut key:"), this));
    hotKey_ = new QKeySequenceEdit(this);
    hotKey_->setObjectName("hotKey43069");
    layout->addWidget(hotKey_);

    auto* mouse = new QGroupBox(QStringLiteral("Mouse button"), this);
    auto* mouseLayout = new QGridLayout(mouse);
    auto* choices = new QButtonGroup(this);
    const char* names[] = {"&Keyboard", "&Middle", "R&ight", "Extra &1", "Extra &2"};
    for (int i = 0; i < 5; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(names[i]), mouse);
        radio->setObjectName(QStringLiteral("mouse%1").arg(1102 + i));
        // Qt takes the id -1 as a request to choose an id itself, so the group's ids do not match
        // the choice numbers. Read the choice through Choice(), which goes by the position in
        // mouseChoice_.
        choices->addButton(radio, i - 1);
        mouseLayout->addWidget(radio, i / 3, i % 3);
        mouseChoice_[std::size_t(i)] = radio;
    }
    // Checked before the signals are connected: OnClear leads to Refresh, which uses labels and
    // buttons not made yet at this point.
    mouseChoice_[0]->setChecked(true);
    shift_ = new QCheckBox(QStringLiteral("&Shift"), mouse);
    shift_->setObjectName("shift1122");
    ctrl_ = new QCheckBox(QStringLiteral("&Ctrl"), mouse);
    ctrl_->setObjectName("ctrl1124");
    mouseLayout->addWidget(shift_, 2, 0);
    mouseLayout->addWidget(ctrl_, 2, 1);
    layout->addWidget(mouse);

    currentLabel_ = new QLabel(QStringLiteral("Currently assigned to:"), this);
    currentLabel_->setObjectName("currentLabel43071");
    currentText_ = new QLabel(this);
    currentText_->setObjectName("currentText43070");
    layout->addWidget(currentLabel_);
    layout->addWidget(currentText_);

    auto* buttons = new QHBoxLayout;
    clear_ = new QPushButton(QStringLiteral("C&lear"), this);
    clear_->setObjectName("clear1526");
    assign_ = new QPushButton(QStringLiteral("&Assign"), this);
    assign_->setObjectName("assign43063");
    buttons->addWidget(clear_);
    buttons->addWidget(assign_);
    layout->addLayout(buttons);

    connect(remove_, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(clear_, &QPushButton::clicked, this, [this] { OnClear(); });
    connect(assign_, &QPushButton::clicked, this, [this] { OnAssign(); });
    connect(hotKey_, &QKeySequenceEdit::keySequenceChanged, this, [this] { HotKeyChanged(); });
    // A change of the mouse choice starts the key over.
    connect(choices, &QButtonGroup::idToggled, this, [this](int, bool on) {
        // One change toggles two radio buttons, the old one off and the new one on; reacting to
        // the second alone clears once.
        if (on) OnClear();
    });
    // The boxes belong to the mouse choices. Toggling one updates what the button does with it,
    // and drops any key already typed.
    connect(shift_, &QCheckBox::toggled, this, [this] { OnClear(); });
    connect(ctrl_, &QCheckBox::toggled, this, [this] { OnClear(); });
    Refresh();
}

// An id of 0 means no command: the list stays empty and nothing can be assigned.
void ZVCustomizeDlg::SetCurrentCommand(unsigned id) {
    command_ = id;
    Refresh();
}

// Gives -1 for the keyboard and 0 to 3 for the mouse buttons, in the order they were made: the
// third radio button, at position 2, gives 1.
int ZVCustomizeDlg::Choice() const {
    for (std::size_t i = 0; i < mouseChoice_.size(); ++i)
        if (mouseChoice_[i]->isChecked()) return int(i) - 1;
    return -1;
}

// False when the field is empty or its key has no virtual key code; flags and key are written only
// on success.
bool ZVCustomizeDlg::HotKeyNow(std::uint8_t& flags, std::uint16_t& key) const {
    const QKeySequence sequence = hotKey_->keySequence();
    if (sequence.isEmpty()) return false;
    const QKeyCombination combination = sequence[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    const unsigned vk = ZVWinKeys::FromQtKey(int(combination.key()), modifiers & Qt::KeypadModifier);
    if (vk == 0) return false;
    // The keypad modifier has already done its work in choosing the key code, so it is left out of
    // the flags. kVirtKey is set here for lookup and assignment alike, so that both use the same
    // form.
    flags = ZVWinKeys::FlagsFromQtModifiers(int(modifiers & ~Qt::KeypadModifier)) | ZVWinKeys::kVirtKey;
    key = std::uint16_t(vk);
    return true;
}

void ZVCustomizeDlg::HotKeyChanged() {
    const QKeySequence sequence = hotKey_->keySequence();
    if (!sequence.isEmpty()) {
        const Qt::Key key = sequence[0].key();
        // These keys cannot be assigned; a field holds one key, not a sequence.
        if (key == Qt::Key_Pause || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock) {
            hotKey_->clear();
            return;  // the clear comes back here
        }
        if (sequence.count() > 1) {
            // Setting the shortened sequence comes back here as a change with one key, and that
            // inner call does the refresh.
            hotKey_->setKeySequence(QKeySequence(sequence[0]));
            return;
        }
        // A key is a keyboard choice.
        if (Choice() != -1) {
            // Unblocked, the group would report the new choice, and OnClear would wipe the key
            // just typed. The old radio button is still unchecked.
            const QSignalBlocker quiet(mouseChoice_[0]->group());
            mouseChoice_[0]->setChecked(true);
        }
    }
    Refresh();
}

void ZVCustomizeDlg::OnClear() {
    if (!hotKey_->keySequence().isEmpty())
        hotKey_->clear();  // refreshes through its change
    else
        Refresh();
}

void ZVCustomizeDlg::OnAssign() {
    if (command_ == 0) return;
    const int choice = Choice();
    if (choice >= 0) {
        // Takes the combination over from any command that had it: a combination runs one command,
        // though a command may have several combinations.
        mouse_[ZVMainFrameCore::MouseKeyFor(choice, shift_->isChecked(), ctrl_->isChecked())] = command_;
    } else {
        std::uint8_t flags = 0;
        std::uint16_t key = 0;
        if (!HotKeyNow(flags, key)) return;
        table_.Assign(flags, key, std::uint16_t(command_));
    }
    modified_ = true;
    OnClear();
    Refresh();
}

void ZVCustomizeDlg::OnRemove() {
    const QListWidgetItem* item = assignments_->currentItem();
    // The button is enabled whenever the list has rows, so it can be clicked with none selected.
    if (!item) return;
    const unsigned data = item->data(Qt::UserRole).toUInt();
    if (data & kMouseItem) {
        mouse_.erase(data & ~kMouseItem);
    } else if (data < table_.Entries().size()) {
        table_.Entries().erase(table_.Entries().begin() + long(data));
    }
    modified_ = true;
    // Erasing a table entry moves the later ones down, so the indexes held by the rows are stale
    // until the list is rebuilt: with entry 3 gone, the old entry 4 is number 3.
    Refresh();
}

void ZVCustomizeDlg::Apply() {
    if (!modified_) return;
    // Named before the write and before the frame takes the table over, so both work with the
    // user's keymap file name.
    table_.SetFilename(ZVWinApp::GetKeymapFilename());
    ZVMainFrameCore& core = frame_.Core();
    (void)table_.WriteKeymap([&core](unsigned id) { return core.GetMessageString(id); });
    frame_.Shortcuts() = table_;
    // Has to follow the assignment above, so that the accelerators are built from the new table.
    frame_.BuildAccelerators();
    core.SetMouseMap(mouse_);
    modified_ = false;
}

void ZVCustomizeDlg::Refresh() {
    assignments_->clear();
    if (command_ != 0) {
        const auto& entries = table_.Entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].cmd != command_) continue;
            auto* item = new QListWidgetItem(KeyText(entries[i].flags, entries[i].key), assignments_);
            // The index counts all of the table's entries, not just this command's rows, because
            // OnRemove erases by it.
            item->setData(Qt::UserRole, unsigned(i));
        }
        for (const auto& [key, id] : mouse_) {
            if (id != command_) continue;
            auto* item = new QListWidgetItem(MouseKeyText(key), assignments_);
            item->setData(Qt::UserRole, key | kMouseItem);
        }
    }
    remove_->setEnabled(assignments_->count() > 0);

    // What the key or button in the fields does now.
    const int choice = Choice();
    std::uint8_t flags = 0;
    std::uint16_t key = 0;
    bool chosen = false;
    unsigned bound = 0;
    // A mouse choice is complete by itself, even if nothing is bound to it; the keyboard choice
    // counts once the field holds a usable key.
    if (choice >= 0) {
        chosen = true;
        const auto it =
            mouse_.find(ZVMainFrameCore::MouseKeyFor(choice, shift_->isChecked(), ctrl_->isChecked()));
        if (it != mouse_.end()) bound = it->second;
    } else if (HotKeyNow(flags, key)) {
        chosen = true;
        bound = table_.Find(flags, key);
    }
    currentLabel_->setVisible(chosen);
    currentText_->setVisible(chosen);
    // A bound id of 0 means the input is free, and text 20529 is shown.
    currentText_->setText(!chosen ? QString() : bound ? CommandText(frame_.Core(), bound) : Text(20529));
    clear_->setEnabled(chosen);
    // The same conditions OnAssign checks before it changes anything.
    assign_->setEnabled(chosen && command_ != 0);
}
