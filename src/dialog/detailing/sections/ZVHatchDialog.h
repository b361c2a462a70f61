#pragma once
// The hatch pattern dialog: the patterns as pictures in a list, the angle, the spacing and the
// border-walk check box, over ZVHatchDialogModel. A click on a pattern proposes its angle; OK needs
// a pattern and numbers the fields take. Input scripts set entry=N, angle=X, spacing=X, border=0|1.
//
// Install gives the dialog to the hatch command and to a placed hatch's Edit (which opens on the
// hatch's pattern, angle and spacing, and on OK gives the hatch what the dialog shows).
#include "dialog/detailing/sections/ZVHatchPatterns.h"
#include "dialog/framework/ZVStickySheet.h"

#include <QImage>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

class ZVHatchDialog : public ZVStickySheet {
public:
    static constexpr unsigned kCaption = 30243;
    static constexpr int kPictureSize = 80;

    explicit ZVHatchDialog(ZVHatchDialogModel& model, QWidget* parent = nullptr);

    QListWidget* List() const { return list_; }
    QLineEdit* AngleField() const { return angle_; }
    QLineEdit* SpacingField() const { return spacing_; }
    QCheckBox* BorderCheck() const { return border_; }

    void done(int result) override;

    // A pattern's picture: its lines at `degrees` in a square of `size` pixels, each line in the
    // style of its code (none, solid, dashed, centre, phantom); a paired pattern draws its second
    // family square to the first with the second half of the codes.
    static QImage Picture(const ZVHatch::Types& types, bool paired, double degrees, int size = kPictureSize);

    static void Install();
    static void Uninstall();

protected:
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    void Show();
    // The angle and spacing fields into the model; false (the field focused) when one is refused.
    bool TakeFields();

    ZVHatchDialogModel& model_;
    QListWidget* list_ = nullptr;
    QLineEdit* angle_ = nullptr;
    QLineEdit* spacing_ = nullptr;
    QCheckBox* border_ = nullptr;
    QLabel* problem_ = nullptr;
};
