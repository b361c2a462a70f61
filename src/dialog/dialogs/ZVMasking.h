#pragma once
// The selection mask dialog: the user chooses which entity types, colours, line styles, widths,
// pens and levels may be picked. ZVUserMask::DisplayMaskDialog runs it (Register makes it the
// runner): kind 0 edits the user's own mask and its maintain switch, kind 1 fills a caller's mask
// with what the user checks, kind 2 with the complement. In every kind it offers only what the
// mask in force (the running command's) allows, and it can take its choices from an entity that
// the user picks while it steps aside.
//
// The rules live in static functions over ZVMasking::Choices, usable without a window: what is
// offered and checked when the dialog opens, how the choices are written to a mask, what clear,
// set from entity and add from entity do. The dialog only shows the choices in its controls.
#include "app/commands/ZVMask.h"
#include "dialog/framework/ZVStickyDialog.h"
#include "platform/objstore/ptr_set_base.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QListWidget;
class QPushButton;
class ZVEntity;
class ZVLevel;
class ZVLevelCombo;
class ZVMainFrameCore;
class ZVMultiColorWell;
class ZVPartDoc;

class ZVMasking : public ZVStickyDialog {
public:
    static constexpr unsigned kTemplate = 30023;
    static constexpr unsigned kFirstTypeName = 400;  // the name of type t is text 400 + t
    static constexpr unsigned kInclusiveTitle = 10560, kExclusiveTitle = 10561;
    static constexpr unsigned kSetPrompt = 10624, kAddPrompt = 10625;
    static constexpr unsigned kMaskCommand = 43692;  // the application's mask command (kind 0)
    static constexpr int kTypes = 63;                // mask types 0-62
    static constexpr int kTextType = 38, kDimensionType = 40;

    // The controls, by the ids the dialog's layout gives them (also their object names' numbers).
    enum Control : int {
        kTypesOn = 1245,
        kTypeList = 1247,
        kWidthOn = 1249,
        kFirstWidth = 1257,  // 1257-1264: widths 1, 3, ..., 15
        kStyleOn = 1267,
        kFirstStyle = 1270,  // 1270-1273: styles 1-4
        kColourOn = 1275,
        kColourFrame = 1276,
        kLevelsOn = 1277,
        kLevelCombo = 1278,
        kPenOn = 1280,
        kFirstPen = 1290,  // 1290-1297: pens 1-8
        kClear = 1299,
        kMaintain = 1301,
        kSetFromEntity = 1303,
        kAddFromEntity = 1304,
    };

    // Everything the dialog holds apart from its controls: what is offered, what is checked.
    struct Choices {
        // The six switches: an attribute whose switch is off is not filtered.
        bool typesOn = true, styleOn = true, widthOn = true, penOn = true, colourOn = true, levelsOn = true;
        std::array<bool, kTypes> hiddenTypes{};  // not offered
        // Colour cells the user may not change: cell c is disabled where bit c % 32 of word c / 32
        // is set.
        std::uint32_t colourRestriction[2] = {0, 0};
        // Buttons the user may not change: 4 styles, 8 widths, 8 pens.
        std::array<bool, 4> disabledStyles{};
        std::array<bool, 8> disabledWidths{};
        std::array<bool, 8> disabledPens{};
        std::array<bool, kTypes> checkedTypes{};
        std::array<bool, 64> checkedColours{};
        std::array<bool, 4> styles{};  // style i + 1
        std::array<bool, 8> widths{};  // width 2i + 1
        std::array<bool, 8> pens{};    // pen i + 1
        bool maintain = false;
        bool maintainEnabled = true;
        std::string levelText;
        weak_ptr_set<ZVLevel> levels;  // levels deleted meanwhile drop out
    };

    // ---- the type tables
    // Reads the 63 type names from the language texts (400-462); does nothing once they are read.
    // Start-up calls it once; the dialog calls it too, for runs that skipped start-up.
    static void InitTypeTables();
    // The 46 types of the list in their order.
    static const std::vector<int>& TypeOrder();
    // The name of type 0-62 (empty for another, or before InitTypeTables).
    static std::string TypeName(int type);
    // The types the text type 38 and the dimension type 40 stand for in the list.
    static const std::vector<int>& TextGroup();
    static const std::vector<int>& DimensionGroup();

    // ---- the rules
    // The choices of a dialog opening with the command's mask in force (`commandMask`) and, for
    // kind 0, the user mask (`userMask`, null for kinds 1 and 2) and the maintain flag.
    static Choices Prepare(ZVUserMask::MaskDialogType kind, const ZVMask& commandMask, const ZVMask* userMask,
                           bool maintain);
    // The types the list offers, in its order.
    static std::vector<int> OfferedTypes(const Choices& choices);
    // The type list OK writes: empty unless types are on; the checked types for kinds 0 and 1;
    // for kind 2 every unchecked type 1-62 but 38 and 40.
    static std::vector<ZVMaskTypes> TypesToWrite(const Choices& choices, ZVUserMask::MaskDialogType kind);
    // Writes the choices into `target` through the mask's own operations, each recording its line
    // while a macro is recorded: types, colours, styles, widths, pens, then the levels.
    static void WriteMask(const Choices& choices, ZVUserMask::MaskDialogType kind, ZVMask& target);
    // Clear: every switch, maintain and every style, width, pen and type check off, no levels. The
    // colour cells keep their checks (colour is off).
    static void Clear(Choices& choices);
    // Set from entity: exactly the entity's type, net colour, style, width and pen; levels off.
    static void SetFromEntity(Choices& choices, const ZVEntity& entity);
    // Add from entity: the entity's type and its own (not inherited) attributes checked in addition.
    static void AddFromEntity(Choices& choices, const ZVEntity& entity);

    // ---- running it
    // The runner of ZVUserMask::DisplayMaskDialog: 0 when OK wrote the mask, 13 when the dialog was
    // cancelled, 29 for kind 1 or 2 without a mask.
    static Events Run(ZVUserMask::MaskDialogType kind, ZVMask* mask);
    // Reads the type tables and makes Run the mask dialog runner.
    static void Register();

    // `document` (not owned; null: the active part) gives the palette and the levels.
    ZVMasking(ZVPartDoc* document, ZVUserMask::MaskDialogType kind, QWidget* parent = nullptr);
    ~ZVMasking() override;

    Choices& GetChoices() { return choices_; }
    ZVUserMask::MaskDialogType Kind() const { return kind_; }
    // Moves the choices into the controls (false) or back (true).
    void UpdateData(bool save);

    // The controls, for tests and the window test.
    QListWidget* TypeList() const { return types_; }
    ZVMultiColorWell* ColourWell() const { return well_; }
    ZVLevelCombo* LevelCombo() const { return levelCombo_; }
    QCheckBox* Switch(int id) const;
    QPushButton* Button(int id) const;

    void accept() override;

protected:
    bool OnInitDialog() override;

private:
    void Build();
    void FillTypeList();
    void ApplySwitches();
    void OnClear();
    void OnPick(bool set);

    ZVPartDoc* document_;
    ZVUserMask::MaskDialogType kind_;
    Choices choices_;
    QListWidget* types_ = nullptr;
    ZVMultiColorWell* well_ = nullptr;
    ZVLevelCombo* levelCombo_ = nullptr;
    QCheckBox* typesOn_ = nullptr;
    QCheckBox* styleOn_ = nullptr;
    QCheckBox* widthOn_ = nullptr;
    QCheckBox* penOn_ = nullptr;
    QCheckBox* colourOn_ = nullptr;
    QCheckBox* levelsOn_ = nullptr;
    QCheckBox* maintain_ = nullptr;
    std::array<QPushButton*, 4> styleButtons_{};
    std::array<QPushButton*, 8> widthButtons_{};
    std::array<QPushButton*, 8> penButtons_{};
    QPushButton* clear_ = nullptr;
    QPushButton* setFrom_ = nullptr;
    QPushButton* addFrom_ = nullptr;
};
