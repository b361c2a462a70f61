#pragma once
// The feature control frame sheet: three frame pages, the options page, the datum page (the datum
// feature symbol hanging on the frame: its letter, above or below) and an attribute page, on
// the symbol sheets' base, over ZVGeoTolSheetModel (changes go straight into the symbol). Placing,
// it works on the command's template, offers Edit and Move and keeps the first frame and options
// for the next placing after OK; editing, it shows and keeps the symbol's own. A datum field's
// browse button picks the datum feature symbol in the part.
#include "dialog/detailing/ZVEditMoveSheet.h"
#include "dialog/detailing/ZVGeoTolSheetModel.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;
class ZVAttrPage;
class ZVHoopsWnd;
class ZVLevel;

class ZVGeoTolSheet : public ZVEditMoveSheet {
public:
    static constexpr unsigned kPlacingCaption = 372, kEditingCaption = 377, kPickDatumPrompt = 10559;

    ZVGeoTolSheet(ZVGeoTol& symbol, bool editing, QWidget* parent = nullptr);
    ~ZVGeoTolSheet() override;

    ZVGeoTolSheetModel& Model() { return model_; }
    bool IsRepeat() const { return model_.Repeat(); }
    ZVLevel* GetLevel();
    // The symbol as it stands, in a preview on the options page.
    ZVHoopsWnd* Preview() const { return preview_; }
    QComboBox* SymbolBox(int frame) const { return frames_[static_cast<std::size_t>(frame)].symbol; }
    QLineEdit* DatumField(int frame, int k) const {
        return frames_[static_cast<std::size_t>(frame)].datums[static_cast<std::size_t>(k)];
    }

    // The datum page's letter of the datum feature symbol hanging on the frame.
    QLineEdit* AttachedLetterField() const { return attached_; }
    QToolButton* DatumBrowse(int frame, int k) const {
        return frames_[static_cast<std::size_t>(frame)].browse[static_cast<std::size_t>(k)];
    }
    // A datum field's browse button: the sheet steps aside while the user picks a datum feature
    // symbol in the part, whose letter and link the field takes. Back-up returns to the sheet;
    // an ending event closes it (14, 16 and 17 passed on to the main window).
    void PickDatum(int frame, int k);

    void done(int result) override;

protected:
    // frameN.state (0-3), frameN.symbol (0-13), frameN.tolerance, frameN.perunit, frameN.datumK
    // (K 1-6) for N 1-3; standard (0-2), leader (0-5), repeat (0 or 1), datum (the letter of the
    // datum feature symbol on the frame; empty for none).
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    struct FramePage {
        std::array<QRadioButton*, 4> states{};
        QComboBox* symbol = nullptr;
        QLineEdit* tolerance = nullptr;
        QLineEdit* perUnit = nullptr;
        std::array<QLineEdit*, 6> datums{};
        std::array<QToolButton*, 6> browse{};
    };
    void Show();

    ZVGeoTolSheetModel model_;
    bool editing_;
    std::array<FramePage, 3> frames_;
    QComboBox* standard_ = nullptr;
    QComboBox* leader_ = nullptr;
    QCheckBox* repeat_ = nullptr;
    QLineEdit* attached_ = nullptr;
    QCheckBox* attachedBelow_ = nullptr;
    ZVAttrPage* attributes_ = nullptr;
    ZVHoopsWnd* preview_ = nullptr;
    long ownSegment_ = 0;  // the template's display for the preview
    ZVGeoTol& symbol_;
    bool showing_ = false;
};
