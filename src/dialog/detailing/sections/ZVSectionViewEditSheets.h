#pragma once
// The edit sheets of a placed section view and of a placed cutting-plane line. The view's sheet
// holds the section view page (editing), the attribute pages of its visible edges, exterior edges
// and hatches, and the label format page; the line's holds the cutting-plane line page (editing),
// the attribute pages of the line, its elbows (ISO-like standards only), arrows and labels, and the
// label format page for the line and the view it drives. OK runs every page's apply; the caller's
// transaction takes everything back after Cancel.
#include "dialog/detailing/sections/ZVCuttingPlaneLinePageModel.h"
#include "dialog/detailing/sections/ZVSectionViewLabelFormatPageModel.h"
#include "dialog/detailing/sections/ZVSectionViewPageModel.h"
#include "dialog/framework/ZVStickySheet.h"

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class ZVCuttingPlaneLine;
class ZVCuttingPlaneLinePreview;
class ZVPropertyPage;
class ZVSectionView;
class ZVSolid;
class ZVSubAttrPage;

// The label format page: two groups (first note; second note and line) and the standard list.
class ZVSectionViewLabelFormatPage;

class ZVSectionViewEditSheet : public ZVStickySheet {
public:
    static constexpr unsigned kCaption = 10567, kTypeName = 10955;
    explicit ZVSectionViewEditSheet(ZVSectionView& view, QWidget* parent = nullptr);

    ZVSectionViewPageModel& ViewModel() { return viewModel_; }
    ZVSectionViewLabelFormatPageModel& FormatModel() { return formatModel_; }
    const std::vector<ZVSubAttrPage*>& AttribPages() const { return attribPages_; }

    // How the page's two pick buttons ask for solids: `solids` comes in as the set being picked
    // again and goes out as the new one when the answer is 0. The commands' solids prompt, with the
    // sheet set aside, unless a test sets its own.
    using SolidPicker = std::function<int(bool others, std::vector<ZVSolid*>& solids,
                                          const std::vector<ZVSolid*>& locked)>;
    void SetSolidPicker(SolidPicker picker) { picker_ = std::move(picker); }
    // Pick the cut solids (or the other solids) again: a finished pick replaces that set and marks
    // the view for a new cut; a pick that ends otherwise changes nothing.
    void PickSolids(bool others);
    QPushButton* PickButton(bool others) const { return others ? pickOthers_ : pickCut_; }

    void done(int result) override;

protected:
    // title, showlabels, projected, scale, partial, hlr, tangent, hatches, spacing (the view page);
    // font1, height1, aspect1, slant1, font2, height2, aspect2, slant2, standard (the formats).
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    void Show();

    ZVSectionView& view_;
    ZVSectionViewPageModel viewModel_;
    ZVSectionViewLabelFormatPageModel formatModel_;
    std::vector<ZVSubAttrPage*> attribPages_;
    ZVPropertyPage* mainPage_ = nullptr;
    ZVSectionViewLabelFormatPage* formatPage_ = nullptr;
    SolidPicker picker_;
    QPushButton* pickCut_ = nullptr;
    QPushButton* pickOthers_ = nullptr;
    QCheckBox* showLabels_ = nullptr;
    QLineEdit* title_ = nullptr;
    QCheckBox* projected_ = nullptr;
    QComboBox* scale_ = nullptr;
    QCheckBox* partial_ = nullptr;
    QCheckBox* hlr_ = nullptr;
    QCheckBox* tangent_ = nullptr;
    QCheckBox* hatches_ = nullptr;
    QLineEdit* spacing_ = nullptr;
    QListWidget* solids_ = nullptr;
};

class ZVCuttingPlaneLineEditSheet : public ZVStickySheet {
public:
    static constexpr unsigned kCaption = 10567;
    static constexpr unsigned kUseHeading = 10734, kLocationHeading = 10735, kFirstUseText = 10884,
                              kAttachedText = 10888, kFreeText = 10889, kPickPrompt = 10619;
    explicit ZVCuttingPlaneLineEditSheet(ZVCuttingPlaneLine& line, QWidget* parent = nullptr);
    ~ZVCuttingPlaneLineEditSheet() override;

    ZVCuttingPlaneLinePageModel& LineModel() { return lineModel_; }
    // How the pick button asks for the selected position's new point: the answer's event (0 when a
    // point was taken, which the picker has given the position). The part's position prompt, with
    // the sheet set aside and the position following the cursor, unless a test sets its own.
    using PointPicker = std::function<int(ZVCuttingPlaneLine& line, unsigned index)>;
    void SetPointPicker(PointPicker picker) { pointPicker_ = std::move(picker); }
    // A new point for the selected position; nothing without a selection.
    void PickPosition();
    QPushButton* PickButton() const { return pick_; }
    QTreeWidget* PositionList() const { return positions_; }
    ZVSectionViewLabelFormatPageModel& FormatModel() { return formatModel_; }
    const std::vector<ZVSubAttrPage*>& AttribPages() const { return attribPages_; }

    void done(int result) override;

protected:
    // label, placement, filled, arrow, leader, select, insert, remove, pick (x,y: the selected
    // position's new point in the line's plane) (the line page); the formats'
    // fields as on the section view's sheet.
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    void Show();

    ZVCuttingPlaneLine& line_;
    ZVCuttingPlaneLinePageModel lineModel_;
    ZVSectionViewLabelFormatPageModel formatModel_;
    std::vector<ZVSubAttrPage*> attribPages_;
    ZVPropertyPage* mainPage_ = nullptr;
    ZVSectionViewLabelFormatPage* formatPage_ = nullptr;
    QLineEdit* label_ = nullptr;
    QComboBox* placement_ = nullptr;
    QCheckBox* filled_ = nullptr;
    QLineEdit* arrow_ = nullptr;
    QLineEdit* leader_ = nullptr;
    QTreeWidget* positions_ = nullptr;
    QPushButton* pick_ = nullptr;
    QPushButton* insert_ = nullptr;
    QPushButton* remove_ = nullptr;
    ZVCuttingPlaneLinePreview* preview_ = nullptr;
    PointPicker pointPicker_;
};
