#pragma once
// The colour button of the attribute toolbar (command 43552): a ZVPartColorWell filling the
// button, less 3 pixels on the right, at the button's fixed size. It starts at colour number 1. A
// click on the well reaches the toolbar as Command(43552, the well's notification code).
#include "app/frame/ZVAttributeBar.h"

#include <QWidget>

class ZVPartColorWell;

class ZVTBWellButton : public QWidget {
    Q_OBJECT
public:
    static constexpr unsigned kCommandId = ZVAttributeBar::kColor;
    static constexpr int kWidth = 45;
    static constexpr int kHeight = 22;

    explicit ZVTBWellButton(unsigned id = kCommandId, QWidget* toolbar = nullptr);

    ZVPartColorWell* Well() const { return well_; }
    unsigned CommandId() const { return id_; }

    // Makes the toolbars create this button for command 43552.
    static void Register();

signals:
    void Command(unsigned id, int code);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    unsigned id_;
    QWidget* frame_;
    ZVPartColorWell* well_;
};
