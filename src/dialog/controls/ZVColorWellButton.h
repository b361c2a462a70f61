#pragma once
// A button that shows one colour and drops a colour popup below itself when pressed: the button
// face, the colour area, and the drop-down arrow in the right 10 pixels of the colour area. It owns
// its popup: a new popup replaces (and deletes) the old one. The buttons of the program derive from
// it and draw the colour number over the colour area.
#include "dialog/controls/ZVPopupWell.h"

#include <QAbstractButton>

#include <memory>
#include <optional>

class ZVColorWellButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kArrowWidth = 10;

    explicit ZVColorWellButton(QWidget* parent = nullptr);
    ~ZVColorWellButton() override;

    void SetPopup(std::unique_ptr<ZVPopupWell> popup);
    ZVPopupWell* Popup() const { return popup_.get(); }
    // Drops the popup below the button (nothing without one).
    void DropDown();

    // The colour the button shows; none leaves the colour area empty.
    void SetSwatch(std::optional<QColor> colour);
    std::optional<QColor> Swatch() const { return swatch_; }

    // The control id that the button's colour messages carry.
    void SetControlId(int id) { controlId_ = id; }
    int ControlId() const { return controlId_; }

    // Where the colour goes: inside the face, less the arrow's 10 pixels on the right.
    QRect ColorArea() const;

    QSize sizeHint() const override { return QSize(45, 22); }

protected:
    // Called before the popup drops down.
    virtual void BeforeDropDown() {}
    // Draws over the colour area once the face, the colour and the arrow are drawn.
    virtual void DrawOverColor(QPainter& painter, const QRect& area);
    // What the popup's choice does.
    virtual void OnPopupColor(int number) = 0;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<ZVPopupWell> popup_;
    std::optional<QColor> swatch_;
    int controlId_ = 0;
};
