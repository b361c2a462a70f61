#pragma once
// The feature control frame sheet: three frame pages (each previewing the symbol with its own row
// in red), the options page, the datum page (the datum feature symbol hanging on the frame: its
// letter, above or below) and an attribute page, on the symbol sheets' base, over
// ZVGeoTolSheetModel (changes go straight into the symbol; the model decides what each page
// offers, and a control it does not offer is disabled). Placing,
// it works on the command's template, offers Edit and Move and keeps the first frame and options
// for the next placing after OK; editing, it shows and keeps the symbol's own. A datum field's
// browse button picks the datum feature symbol in the part.
#include "dialog/detailing/common/ZVEditMoveSheet.h"
#include "dialog/detailing/symbols/ZVGeoTolSheetModel.h"

#include <QColor>

#include <array>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class ZVAttrPage;
class ZVHoopsWnd;
class ZVLevel;
class ZVPropertyPage;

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
    QComboBox* ModifierBox(int frame) const { return frames_[static_cast<std::size_t>(frame)].modifier; }
    QComboBox* MaterialBox(int frame) const { return frames_[static_cast<std::size_t>(frame)].material; }
    QLineEdit* ToleranceField(int frame) const { return frames_[static_cast<std::size_t>(frame)].tolerance; }
    QComboBox* ConditionBox(int frame, int k) const {
        return frames_[static_cast<std::size_t>(frame)].conditions[static_cast<std::size_t>(k)];
    }
    // A frame page's preview: the whole symbol, the page's own row in red.
    ZVHoopsWnd* FramePreview(int frame) const { return frames_[static_cast<std::size_t>(frame)].preview; }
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
    // frameN.state (0-3), frameN.symbol (0-13), frameN.modifier (0-5), frameN.tolerance,
    // frameN.perunit, frameN.material (0-3), frameN.maximum, frameN.projected (0 or 1),
    // frameN.projectedvalue, frameN.envelope, .freestate, .statistical, .tangentplane, .reciprocity
    // (0 or 1), frameN.datumK (K 1-6), frameN.conditionK (0-3) for N 1-3; standard (0-2), leader
    // (0-5), orientation (0-2), arrows (0-2), allaround, between, filled, repeat (0 or 1), first,
    // second, other (the texts of the note under the frame), datum (the letter of the datum feature
    // symbol on the frame; empty for none).
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    struct FramePage {
        std::array<QRadioButton*, 4> states{};
        QComboBox* symbol = nullptr;
        QLineEdit* tolerance = nullptr;
        QLineEdit* perUnit = nullptr;
        QLabel* name = nullptr;
        QComboBox* modifier = nullptr;
        QComboBox* material = nullptr;
        QLineEdit* maximum = nullptr;
        QCheckBox* projected = nullptr;
        QLineEdit* projectedValue = nullptr;
        std::array<QCheckBox*, 5> marks{};  // in the order of ZVGeoTolSheetModel::Mark
        std::array<QLineEdit*, 6> datums{};
        std::array<QToolButton*, 6> browse{};
        std::array<QComboBox*, 6> conditions{};
        ZVHoopsWnd* preview = nullptr;
        long segment = 0;  // the preview's own: the symbol's three rows
        // What the segment was last made of: the rows' segments it includes and the ink of the
        // rows not the page's own. Keys are never given twice, so the same keys are the same rows,
        // which the symbol draws again in place.
        std::array<long, 3> included{};
        QRgb ink = 0;
        bool built = false;
        // What the page's controls were last set from. A page whose inputs are as they were shows
        // them already: a change elsewhere leaves its controls alone.
        struct Inputs {
            ZVGdtRules::Rows rows{};
            int standard = 0;
            FeatureControlFrame frame;
            std::array<std::string, 6> datums;
            std::array<int, 6> conditions{};
        };
        std::optional<Inputs> shown;
    };
    ZVPropertyPage* BuildFramePage(int n);
    ZVPropertyPage* BuildOptionsPage(bool editing);
    // A frame page's controls in three groups, each set from its own part of the model.
    enum Controls : unsigned {
        kKindControls = 1,   // frame state, characteristic and its name: the rows
        kValueControls = 2,  // tolerance compartment, projected zone, marks: the rows and the frame
        kDatumControls = 4,  // datum letters and their conditions: the rows and the datum fields
        kAllControls = 7,
    };
    // Sets the controls and previews from the model. `from` is the frame page (0 to 2) whose control
    // made the change and `forced` the group that control belongs to: that group is set again even
    // when the model refused the change, so that it shows the model's values and not what was
    // refused. Every other group is set only when what it shows changed.
    void Show(int from = -1, unsigned forced = kAllControls);
    // The groups `set` names of frame page n's state, characteristic and tolerance compartment.
    void ShowFrameControls(int n, unsigned set);
    // The options page's controls.
    void ShowOptions();
    void DrawFramePreviews();

    ZVGeoTolSheetModel model_;
    bool editing_;
    std::array<FramePage, 3> frames_;
    QComboBox* standard_ = nullptr;
    QComboBox* leader_ = nullptr;
    QComboBox* orientation_ = nullptr;
    QComboBox* arrows_ = nullptr;
    QCheckBox* allAround_ = nullptr;
    QCheckBox* between_ = nullptr;
    QLineEdit* first_ = nullptr;
    QLineEdit* second_ = nullptr;
    QComboBox* other_ = nullptr;
    QCheckBox* filled_ = nullptr;
    QCheckBox* repeat_ = nullptr;
    QLineEdit* attached_ = nullptr;
    QCheckBox* attachedBelow_ = nullptr;
    ZVAttrPage* attributes_ = nullptr;
    ZVHoopsWnd* preview_ = nullptr;
    long ownSegment_ = 0;  // the template's display for the preview
    ZVGeoTol& symbol_;
    bool showing_ = false;
};
