#pragma once
// A docked palette of an extension module: six push buttons choose one of up to six groups of the
// palette, and sixteen 22 x 20 image buttons show the items of the chosen group. An item is a command
// of the module (pressing its button runs the command at once) or a sub-menu of commands that pops up
// under the button. The palette's commands share the frame's command-id space: n = its index (0-31),
//   32768 + n               shows and hides the palette,
//   32800 + 6n + i          presses push button i,
//   33024 + 96n + 16i + j   is item j of group i when it is a sub-menu;
// commands of the module get their ids (1-32767) from the module. Everything the palette installs
// (the module's ids, button groups, button pictures, menu entries) it takes away again when it goes.
#include "services/zvx.h"
#include "ui/bars/ZVDialogBar.h"

#include <QToolButton>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QMimeData;
class QPushButton;
class ZVExtensionModule;
class ZVMainFrame;
class ZVPopupMenu;

// An image button of a palette: the picture of its command, centred; it may carry a pop-up menu.
// With Alt held, or while the toolbars are customized, a press drags its command onto a toolbar.
class ZVMenuButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr QSize kImageSize{22, 20};

    ZVMenuButton(ZVMainFrame& frame, QWidget* parent);
    unsigned CommandId() const { return id_; }
    QMenu* Popup() const { return popup_; }
    // Shows the command's picture (large or small as the toolbars are) and keeps the pop-up.
    void Attach(unsigned id, QMenu* popup);
    void RefreshImage();
    // Whether a left press with these modifiers drags the command instead of pressing the button.
    bool StartsDrag(Qt::KeyboardModifiers modifiers) const;
    // What a drag carries: the command id in the toolbars' format (the caller owns it).
    QMimeData* DragData() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    ZVMainFrame& frame_;
    unsigned id_ = 0;
    QMenu* popup_ = nullptr;
};

class ZVAppPalette : public ZVDialogBar {
    Q_OBJECT
public:
    static constexpr int kMaxGroups = 6, kMaxItems = 16, kMaxPalettes = 32;
    static constexpr unsigned kFirstPushButton = 1305, kFirstImageButton = 1311;
    static constexpr unsigned kHelpBase = 0x10000;  // help ids of commands start here
    static constexpr int kNoGroup = -2;

    // Makes the palette of `palette` for `module`, registers it with the frame, docks it at the left
    // and shows it. `controlId` 0 takes the next free one from 32768. Null, with nothing installed,
    // when the record is bad (more than 6 groups or 16 items in a group, a count without its list),
    // the control id is outside 32768-32799 or taken, or the module has no id left for an entry.
    // The module and the records must outlive the palette. The frame owns the palette (a dock widget
    // of its own); deleting it takes it away, and the frame deletes those left when it goes.
    static ZVAppPalette* Create(ZVMainFrame& frame, ZVExtensionModule& module, const ZVX_module& descriptor,
                                const ZVX_Palette& palette, unsigned controlId = 0);
    ~ZVAppPalette() override;

    unsigned ControlId() const { return controlId_; }
    int Index() const { return int(controlId_) - 32768; }
    const std::string& Title() const { return title_; }
    int GroupCount() const { return groupCount_; }
    int ItemCount(int group) const;
    // The command id of item (group, item): the module's id of a command, 33024 + ... of a sub-menu;
    // 0 when there is none.
    unsigned ItemCommand(int group, int item) const;
    unsigned PushButtonCommand(int group) const { return 32800 + 6 * unsigned(Index()) + unsigned(group); }
    // The group shown (kNoGroup before the first choice).
    int CurrentGroup() const { return current_; }

    // Push button `group` pressed: shows that group's items.
    void ChooseGroup(int group);
    // Image button `button` pressed: runs its command at once, or tracks its pop-up.
    void PressImageButton(int button);
    // The pop-up menu of a sub-menu item (null for any other).
    QMenu* ItemPopup(int group, int item) const;
    // The palette's own pop-up menu in the frame's palettes menu (null when the record asks for none).
    QMenu* PopupMenu() const { return popup_; }

    QPushButton* PushButton(int i) const { return push_.at(std::size_t(i)); }
    ZVMenuButton* ImageButton(int i) const { return images_.at(std::size_t(i)); }

    // Texts from the module's catalog: the push button's string, an item's string (a sub-menu's
    // string, a command's function text); empty when the group or item does not exist.
    std::optional<std::string> PushButtonText(int group) const;
    std::optional<std::string> ItemText(int group, int item) const;
    // Help ids the frame passes on: the palette's string id, a push button's, and a sub-menu item's
    // (0 for an item that runs a command).
    unsigned HelpId() const;
    std::optional<unsigned> PushButtonHelpId(int group) const;
    std::optional<unsigned> ItemHelpId(int group, int item) const;
    // The help id of a control of the palette: the command help base plus the group's string id for
    // a push button, the sub-menu's string id or the command's id for an image button; 0 otherwise.
    unsigned HelpHitTest(const QWidget* control) const;

    // Buttons follow the update handlers of their commands; pictures follow the toolbars' size.
    void UpdateButtons();
    void RefreshImages();

    // The arrangement's measures, taken once from the dialog font.
    struct Metrics {
        int pushWidth = 0, buttonHeight = 0, imageWidth = 0;
    };
    static const Metrics& Measures();

protected:
    void LayoutControls(bool horizontal) override;

private:
    struct Item {
        unsigned id = 0;
        const ZVX_PaletteItem* record = nullptr;
        ZVPopupMenu* popup = nullptr;  // a sub-menu item's
    };

    // Docks a new palette at the left after those docked before it.
    static void Dock(ZVMainFrame& frame, ZVAppPalette& bar);
    ZVAppPalette(ZVMainFrame& frame, ZVExtensionModule& module, const ZVX_Palette& palette,
                 unsigned controlId);
    // Builds everything; false when the module refuses an entry (the caller then lets it go).
    bool Initialise();
    // Takes away everything Initialise installed, as far as it got.
    void Uninstall();
    unsigned RegisterFunction(const ZVX_Function& entry);
    std::string Resource(int id) const;
    std::string EntryText(const ZVX_Function& entry) const;
    void AddImage(unsigned id, int imageId);

    ZVMainFrame& frame_;
    ZVExtensionModule& module_;
    const ZVX_Palette& record_;
    unsigned controlId_ = 0;
    bool registered_ = false;  // holds its slot in the frame
    bool initialised_ = false;
    std::string title_;
    int groupCount_ = 0;
    int current_ = kNoGroup;
    std::array<std::vector<Item>, kMaxGroups> items_;
    std::array<QPushButton*, 6> push_{};
    std::array<ZVMenuButton*, 16> images_{};
    QMenu* popup_ = nullptr;
    // What it installed, to take away again.
    std::vector<const ZVX_Function*> functions_;
    std::vector<int> buttonGroups_;
    std::vector<unsigned> imageIds_;
    std::vector<ZVPopupMenu*> subMenus_;
    std::map<unsigned, QString> labels_;  // the sub-menus' entries' texts by command id
};
