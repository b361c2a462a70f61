#pragma once
// A dialog the user can resize with a size grip in its bottom-right corner. Controls registered
// with anchor flags move or stretch with it, it never gets smaller than it opened, and its position
// and size are stored per dialog (settings section "ResizeDialog/<template id in hex>": x and y
// the top-left corner, -1 when nothing is stored; cx and cy the size, 0 when nothing is stored).
// Each opening starts fresh from the dialog's first size, then takes the stored place when it fits.
#include <QDialog>
#include <QPointer>
#include <QSize>

#include <string>
#include <utility>
#include <vector>

class QSizeGrip;

class CResizingDialog : public QDialog {
public:
    // Anchor flags: what a control does when the dialog grows by dx, dy. A stretch takes
    // precedence over a move in the same direction.
    enum Anchor : unsigned {
        MoveRight = 1,     // moves right by dx
        MoveDown = 2,      // moves down by dy
        StretchRight = 4,  // right edge += dx
        StretchDown = 8,   // bottom edge += dy
    };

    explicit CResizingDialog(unsigned templateId, QWidget* parent = nullptr);
    ~CResizingDialog() override;

    // Registers a child control (not owned; one that goes is skipped). Flags without a bit in the
    // low 16 bits add nothing. Derived dialogs call it once their controls exist.
    void SetControlAnchor(QWidget* control, unsigned flags);
    // "ResizeDialog/" and the template id in lower-case hexadecimal (30019 gives "ResizeDialog/7543").
    virtual void GetRegistrySection(std::string& section) const;

    unsigned TemplateId() const { return templateId_; }
    QSize MinimumTrackSize() const { return minTrack_; }
    bool Resized() const { return resized_; }
    QSizeGrip* Grip() const { return grip_; }

    void done(int result) override;

protected:
    // Runs once each time the dialog opens: the size it opens with becomes its minimum, then the
    // stored place is restored. Returns false (the focus stays where Qt put it).
    virtual bool OnInitDialog();
    // Runs once each time the dialog closes: stores the place, unclamped, and forgets the sizes.
    virtual void OnDestroy();

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    bool remember_ = true;  // restore and store position and size
    bool drawGrip_ = true;  // show the size grip

private:
    void PlaceGrip();

    unsigned templateId_;
    QSize firstSize_;  // the size the dialog had when it first opened, where every opening starts
    QSize minTrack_;   // empty while closed
    QSize last_;       // the size the anchored controls are placed for; empty until the first resize
    bool resized_ = false;
    bool open_ = false;
    std::vector<std::pair<QPointer<QWidget>, unsigned>> anchors_;
    QSizeGrip* grip_ = nullptr;
};
