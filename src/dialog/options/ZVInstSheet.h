#pragma once
// The drawing-view sheet: a new view's or an existing view's orientation, name, rotation, scale,
// rendering and display options ("General"), and how its hidden lines are found ("Hidden Lines").
// Five attribute pages follow, one for each kind of hidden-line output (visible, hidden, exterior,
// visible tangent, hidden tangent): the attributes and level its lines take.
// The rules are ZVInstSheetRules'; this is their window. A new view's sheet starts from the
// remembered defaults and builds the view on OK (CreateDrawInst); an existing view's sheet opens
// with no view chosen and applies its values on OK.
#include "dialog/options/ZVInstSheetRules.h"
#include "doccmd/ZVDrawInstCommands.h"

#include <QDialog>

#include <array>

class ZVAttrPage;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTabWidget;

class ZVInstSheet : public QDialog {
public:
    static constexpr unsigned kEditCaption = 4447, kNewCaption = 10998;
    static constexpr int IDOK = 1, IDCANCEL = 2;
    // Control ids (object names) of the general and hidden-line pages.
    static constexpr int kName = 5184, kViews = 1354, kRotation = 1655, kScale = 1656, kIncludeAll = 5203,
                         kDrawBorder = 5204, kRendering = 1652, kThread = 1658, kTangent = 1805,
                         kDisplayOff = 5291, kDisplayOn = 5292, kPrecise = 5147, kOther = 5148,
                         kCurveRes = 5151;

    // Makes this the sheet of the new-view command (41746) and of a view's Edit.
    static void Register();

    // Editing an existing view.
    explicit ZVInstSheet(ZVDrawInst* inst, QWidget* parent = nullptr);
    // A new view of `doc` from the remembered defaults.
    ZVInstSheet(ZVPartDoc* doc, const ZVDrawInstCommands::NewViewDefaults& defaults,
                QWidget* parent = nullptr);

    void SetScale(double scale);
    // IDOK or IDCANCEL; editing, OK applies the values to the view (asking 10697 before a chosen
    // view costs its tagged entities; No keeps the sheet open).
    int DoModal();
    // While an input script plays, its sheet steps answer the sheet: fields view (a view's number
    // or name), name, scale, rotation, rendering (its value, one the list offers), border (0 or 1); buttons ok, cancel.
    int exec() override;
    // The values as the controls hold them.
    ZVInstSheetRules::Values Values() const;
    // The new view, or null without a chosen view.
    ZVDrawInst* CreateDrawInst() const;
    // The choices a new view's command remembers.
    void WriteDefaults(ZVDrawInstCommands::NewViewDefaults& defaults) const;
    // The rendering rule applied to the controls (on opening and on every change of rendering).
    void ApplyRenderingRule();
    // The rendering chosen in the list (its item's value, not its line), and choosing one.
    int Rendering() const;
    void SetRendering(int rendering);

    // The attribute page of a kind of line (ZVDrawInst::LineKind), in the sheet's order.
    ZVAttrPage* LinePage(int kind) const { return linePages_[static_cast<std::size_t>(kind)]; }
    QListWidget* ViewList() const { return views_; }
    QComboBox* RenderingList() const { return rendering_; }
    QComboBox* ThreadList() const { return thread_; }
    QCheckBox* TangentCheck() const { return tangent_; }
    QSpinBox* CurveResField() const { return curveRes_; }
    QRadioButton* PreciseChoice() const { return precise_; }

private:
    void Build(const std::string& caption);
    void Fill(const ZVInstSheetRules::Values& values, bool creating);
    void ApplyMethodRule();
    bool OnOk();
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why);
    void BuildLinePages(bool creating);
    // The five pages' attributes and level texts into the view.
    void ApplyLinePages(ZVDrawInst& inst) const;

    ZVPartDoc* doc_ = nullptr;
    ZVDrawInst* inst_ = nullptr;
    std::vector<ZVInstSheetRules::ViewRow> rows_;
    QTabWidget* tabs_ = nullptr;
    QLineEdit* name_ = nullptr;
    QListWidget* views_ = nullptr;
    QDoubleSpinBox* rotation_ = nullptr;
    QDoubleSpinBox* scale_ = nullptr;
    QCheckBox* includeAll_ = nullptr;
    QCheckBox* drawBorder_ = nullptr;
    QComboBox* rendering_ = nullptr;
    QComboBox* thread_ = nullptr;
    QCheckBox* tangent_ = nullptr;
    QRadioButton* displayOff_ = nullptr;
    QRadioButton* displayOn_ = nullptr;
    QRadioButton* precise_ = nullptr;
    QRadioButton* other_ = nullptr;
    QSpinBox* curveRes_ = nullptr;
    std::array<ZVAttrPage*, 5> linePages_{};
};
