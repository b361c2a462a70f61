#pragma once
// The attribute pickers: combo boxes that offer arrowhead, leader and witness types, line styles,
// widths, pens and fonts by their pictures. Every item, and the selection field, is drawn by the
// attribute's painter (ZVDrawItem.h), so a picker looks like the trees and pages that show the same
// attribute. Each dialog picker fills itself with Init and selects its first item; the toolbar
// forms fill themselves when made and hand the user's choice to the part's controller under their
// command id (ZVAttributeBar.h).
#include <QComboBox>
#include <QString>

class QPainter;
class QRect;

// An owner-drawn combo box: DrawItem paints item `position` (-1: none) into a cell.
class ZVAttrCombo : public QComboBox {
    Q_OBJECT
public:
    explicit ZVAttrCombo(QWidget* parent = nullptr);

    // `selectionField`: the cell is the combo's own field rather than a row of its list.
    virtual void DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled, bool focus,
                          bool selectionField) const = 0;
    // The fixed height of the list's rows.
    int ItemHeight() const;
    // Toolbar forms: the width the toolbar gives the combo, the least it may be made, and the
    // height of the drop-down list in pixels.
    void SetToolbarSize(int width, int minimumWidth, int dropDownHeight);
    // The width of the drop-down list (at least the combo's own).
    void SetDroppedWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Empties the list and adds `texts`, selecting the first.
    void Fill(const QStringList& texts);

private:
    int width_ = 0;
    int minimumWidth_ = 0;
};

// Dialog pickers.
class ZVArrowheadCombo : public ZVAttrCombo {
    Q_OBJECT
public:
    using ZVAttrCombo::ZVAttrCombo;
    // Items "0" to "8", in the picker's own order of types (ArrowheadTypeAt).
    void Init();
    void DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled, bool focus,
                  bool selectionField) const override;
};

class ZVLeaderCombo : public ZVAttrCombo {
    Q_OBJECT
public:
    using ZVAttrCombo::ZVAttrCombo;
    void Init();  // items "1" to "8": leader type = position
    void DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled, bool focus,
                  bool selectionField) const override;
};

class ZVWitnessCombo : public ZVAttrCombo {
    Q_OBJECT
public:
    using ZVAttrCombo::ZVAttrCombo;
    void Init();  // items "1" to "4": witness type = position
    void DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled, bool focus,
                  bool selectionField) const override;
};

class ZVLTypeCombo : public ZVAttrCombo {
    Q_OBJECT
public:
    using ZVAttrCombo::ZVAttrCombo;
    void Init();  // items "1" to "4": line style = position + 1
    void DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled, bool focus,
                  bool selectionField) const override;
};

class ZVLWidthCombo : public ZVAttrCombo {
    Q_OBJECT
public:
    using ZVAttrCombo::ZVAttrCombo;
    void Init();  // items "1", "3" ... "15": width = 2 x position + 1
    void DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled, bool focus,
                  bool selectionField) const override;
};

// The fonts of the font manager's list; without stroke fonts only the TrueType ones, so that
// position p stands for list entry p plus the number of stroke fonts.
class ZVFontCombo : public ZVAttrCombo {
    Q_OBJECT
public:
    explicit ZVFontCombo(bool strokeFonts, QWidget* parent = nullptr);
    // Fills the list and selects the last font named exactly `name` (nothing when there is none,
    // or when it is a stroke font the picker leaves out). With `width`, sets the drop-down width to
    // fit the widest name in its own face, with room for the scroll bar, and returns it there.
    void Init(const QString& name, int* width = nullptr);
    bool StrokeFonts() const { return strokeFonts_; }
    void DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled, bool focus,
                  bool selectionField) const override;

protected:
    // The widest item: each name in its own face plus one digit and 2 pixels.
    int ItemsWidth() const;

private:
    bool strokeFonts_;
};

// Toolbar pickers: made by the toolbars for their command ids (RegisterAttributePickers), filled
// as their dialog forms and showing their first item; a choice the user makes is sent as the
// command of the picker.
class ZVLeaderTBCombo : public ZVLeaderCombo {
    Q_OBJECT
public:
    ZVLeaderTBCombo(unsigned id, QWidget* toolbar);
};

class ZVWitnessTBCombo : public ZVWitnessCombo {
    Q_OBJECT
public:
    ZVWitnessTBCombo(unsigned id, QWidget* toolbar);
};

class ZVLTypeTBCombo : public ZVLTypeCombo {
    Q_OBJECT
public:
    ZVLTypeTBCombo(unsigned id, QWidget* toolbar);
};

class ZVLWidthTBCombo : public ZVLWidthCombo {
    Q_OBJECT
public:
    ZVLWidthTBCombo(unsigned id, QWidget* toolbar);
};

// The pens 1 to 8, in the default interface font (toolbar form only).
class ZVPenCombo : public ZVAttrCombo {
    Q_OBJECT
public:
    ZVPenCombo(unsigned id, QWidget* toolbar);
    void DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled, bool focus,
                  bool selectionField) const override;
};

// Every font, stroke fonts included, nothing selected at first. Its selection field puts a prefix
// from the language texts before the name: text 4794 for the dimension font (43555), text 4795 for
// the note font (43575).
class ZVFontTBCombo : public ZVFontCombo {
    Q_OBJECT
public:
    ZVFontTBCombo(unsigned id, QWidget* toolbar);
    const QString& Prefix() const { return prefix_; }
    void DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled, bool focus,
                  bool selectionField) const override;

private:
    QString prefix_;
};

// Registers the toolbar pickers under their command ids (ZVToolbarButtonClass): 43576 pen, 43600
// line style, 43638 width, 43559 leader, 43639 witness, 43555 dimension font, 43575 note font.
void RegisterAttributePickers();
