#pragma once
// The placing sheet of the cutting-plane line and section view commands: the cutting-plane line
// page (its kind, label and elbows, on the command's template line), the attribute pages of the
// line, its elbows, arrows and labels, the label format page (the title's two notes and the line's
// labels) and, for the section view command, the section view page (on the pass's view) and the
// attribute pages of the view's visible edges, exterior edges and hatches. The attribute pages
// start from what they remember, and the template line and the view take those attributes at once;
// OK gives them what the pages then hold. The command reads the choices back after OK.
#include "create/sections/ZVSectionViewCommand.h"
#include "dialog/detailing/sections/ZVCuttingPlaneLinePageModel.h"
#include "dialog/detailing/sections/ZVSectionViewLabelFormatPageModel.h"
#include "dialog/detailing/sections/ZVSectionViewPageModel.h"
#include "dialog/framework/ZVStickySheet.h"

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class ZVCuttingPlaneLinePreview;
class ZVPartDoc;
class ZVSectionViewLabelFormatPage;
class ZVSubAttrPage;

class ZVSectionViewSheet : public ZVStickySheet {
public:
    static constexpr unsigned kLineCaption = 10748, kViewCaption = 10955;

    // `doc` the part the line and view are made for (null: the active part), whose detail
    // settings' standard names the line's attribute pages.
    ZVSectionViewSheet(ZVCuttingPlaneLine& line, ZVSectionView& view, bool lineCommand, bool inLayout,
                       const ZVSectionViewChoices& offered, ZVPartDoc* doc = nullptr, QWidget* parent = nullptr);

    // After OK also the label formats of the title's notes (with the labels page's colour and pen)
    // and the level chosen on the line's page.
    ZVSectionViewChoices Choices() const;

    // The line's pages (line, elbows, arrows, labels; index = its part of the line), then the view's
    // (visible edges, exterior edges, hatches), which only the section view command shows.
    const std::vector<ZVSubAttrPage*>& LinePages() const { return linePages_; }
    const std::vector<ZVSubAttrPage*>& ViewPages() const { return viewPages_; }
    ZVSectionViewLabelFormatPageModel& FormatModel() { return formatModel_; }
    // The settings name of the line's attribute page `index` for drafting standard `standard`:
    // "ISO_CPL_Line" and the like.
    static std::string LinePageName(int standard, int index);

    void done(int result) override;
    ~ZVSectionViewSheet() override;

protected:
    // type (0-3), label, elbows (0 or 1), title, showtitle, others, hlr, hatches, partial, projected,
    // flatten (each 0 or 1) and spacing; the label formats' font1 .. slant2 and standard; an attribute
    // page's colour, pen, style or width after its prefix (line, elbow, arrow, text; vis, ext, hatch),
    // as linecolour=3 (a colour number, or a style, width or pen index; -1 leaves it unset), and level
    // (a level number for the line, empty for the active level); alternative, placement (0-2),
    // filled, arrow and leader (the line's arrows); tangent, reprocess (0 or 1) and scale (the view).
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    void Show();
    // The attribute pages' choices onto the template line and the view.
    void GiveAttributes();

    ZVCuttingPlaneLine& line_;
    bool lineCommand_;
    ZVCuttingPlaneLinePageModel lineModel_;
    ZVSectionViewPageModel viewModel_;
    ZVSectionViewLabelFormatPageModel formatModel_;
    ZVSectionView& view_;
    std::vector<ZVSubAttrPage*> linePages_, viewPages_;
    ZVSectionViewLabelFormatPage* formatPage_ = nullptr;
    bool accepted_ = false;
    bool elbows_ = false;
    QRadioButton* types_[4] = {};
    QRadioButton* placements_[3] = {};
    QRadioButton* reprocess_[2] = {};
    QCheckBox* alternative_ = nullptr;
    QCheckBox* filled_ = nullptr;
    QLineEdit* arrow_ = nullptr;
    QLineEdit* leader_ = nullptr;
    QCheckBox* tangent_ = nullptr;
    ZVCuttingPlaneLinePreview* preview_ = nullptr;
    QLineEdit* label_ = nullptr;
    QCheckBox* elbowsCheck_ = nullptr;
    QCheckBox* showTitle_ = nullptr;
    QLineEdit* title_ = nullptr;
    QCheckBox* others_ = nullptr;
    QCheckBox* hlr_ = nullptr;
    QCheckBox* hatches_ = nullptr;
    QCheckBox* partial_ = nullptr;
    QCheckBox* projected_ = nullptr;
    QCheckBox* flatten_ = nullptr;
    QLineEdit* spacing_ = nullptr;
    QComboBox* scale_ = nullptr;
};
