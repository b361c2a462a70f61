#pragma once
// The controls the three attribute editors share: a check box per attribute (colour 1275, style
// 1267, width 1249, pen 1280, level 1277, polyline fill 1334; the active-attributes dialog has
// none), the colour well over the part's palette (8 x 8), the style (1270-1273), width (1257-1264)
// and pen (1290-1297) buttons with their pictures, the level picker (1278), the fill colour button
// (1170, choosing from the colour dialog with the application's own colours) and the set-from-
// entity button (1303). Show and Read move ZVAttrValues in and out; Enable enables each
// attribute's controls by its check box and by what is allowed and shown.
#include "app/frame/ZVInputEvent.h"
#include "dialog/dialogs/ZVAttrRules.h"
#include "core/zv_ptr_base.h"

#include <QWidget>

#include <array>

class QAbstractButton;
class QCheckBox;
class QPushButton;
class ZVLevelCombo;
class ZVPartDoc;
class ZVSingleColorWell;

class ZVAttrControls : public QWidget {
    Q_OBJECT
public:
    enum Control : int {
        kFill = 1170,
        kWidthOn = 1249,
        kFirstWidth = 1257,
        kStyleOn = 1267,
        kFirstStyle = 1270,
        kColourOn = 1275,
        kColourFrame = 1276,
        kLevelOn = 1277,
        kLevelCombo = 1278,
        kPenOn = 1280,
        kFirstPen = 1290,
        kSetFromEntity = 1303,
        kFillOn = 1334,
    };

    // `document` (not owned; may be null) gives the palette and the levels.
    ZVAttrControls(ZVPartDoc* document, bool withChecks, QWidget* parent = nullptr);

    void Show(const ZVAttrValues& v);
    void Read(ZVAttrValues& v) const;
    void Enable(const ZVAttrValues& v);
    // Hides the fill or the level controls (with their check boxes).
    void ShowFill(bool shown);
    void ShowLevel(bool shown);

    QCheckBox* Check(int id) const;
    QAbstractButton* Button(int id) const;  // a style, width or pen button, or set from entity
    ZVSingleColorWell* ColourWell() const { return well_; }
    ZVLevelCombo* LevelCombo() const { return levelCombo_; }
    QPushButton* FillButton() const { return fill_; }
    int FillColour() const { return fillColour_; }

    // What Command tells besides a check box's id.
    static constexpr int kValueChanged = 0;

signals:
    // To the owner: a check box changed (its id), a value changed (kValueChanged: a button, a
    // colour cell, the level or the fill), or set from entity was pressed (kSetFromEntity).
    void Command(int id);

private:
    void SetFillColour(int rgb);

    ZVPartDoc* document_;
    bool withChecks_;
    ZVSingleColorWell* well_ = nullptr;
    ZVLevelCombo* levelCombo_ = nullptr;
    QPushButton* fill_ = nullptr;
    QPushButton* setFrom_ = nullptr;
    QCheckBox* colourOn_ = nullptr;
    QCheckBox* styleOn_ = nullptr;
    QCheckBox* widthOn_ = nullptr;
    QCheckBox* penOn_ = nullptr;
    QCheckBox* levelOn_ = nullptr;
    QCheckBox* fillOn_ = nullptr;
    std::array<QPushButton*, 4> styles_{};
    std::array<QPushButton*, 8> widths_{};
    std::array<QPushButton*, 8> pens_{};
    int fillColour_ = 0;
};

class ZVEntity;

// Set from entity: asks in the main window (prompt `promptId`) for the entity to take attributes
// from, `dialog` stepping aside while the user picks. EvNone with the entity picked, else the event
// that ended the pick.
Events PickAttributeSource(ZVPartDoc& doc, QWidget* dialog, unsigned promptId, unsigned long flags,
                           zv_ptr<ZVEntity>& picked);
