#include "dialog/detailing/ZVDetailingRunners.h"

#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "create/ZVCenterLineCommand.h"
#include "create/ZVCoordDimCommand.h"
#include "create/ZVBalloonCommand.h"
#include "create/ZVSectionViewCommand.h"
#include "create/ZVTargetCommand.h"
#include "dialog/detailing/ZVAttrPickerDlg.h"
#include "dialog/detailing/ZVCenterlineSheet.h"
#include "dialog/detailing/ZVColourPickLoop.h"
#include "dialog/detailing/ZVCoordDimSheet.h"
#include "dialog/detailing/ZVBalloonSheet.h"
#include "dialog/detailing/ZVSectionViewEditSheets.h"
#include "dialog/detailing/ZVSectionViewSheet.h"
#include "dialog/detailing/ZVTargetSheet.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/annotations/ZVTarget.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/dimensions/ZVBalloon.h"
#include "dialog/detailing/ZVDimSettingsSheet.h"
#include "dialog/detailing/ZVHatchDialog.h"
#include "entities/dimensions/ZVCoordinateDim.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/text/ZVTextEdit.h"
#include "services/ZVWinApp.h"

#include <QDialog>

#include <memory>
#include <vector>

namespace {

QWidget* MainWindow() {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    return frame ? dynamic_cast<QWidget*>(&frame->Window()) : nullptr;
}

// What a placing sheet's ending tells the symbol loop: 1 OK, Edit or Move as they are, 2 anything else.
int LoopAnswer(int result) {
    if (result == QDialog::Accepted) return 1;
    if (result == ZVEditMoveSheet::kEdit || result == ZVEditMoveSheet::kMove) return result;
    return 2;
}

// The placing sheet, kept for the whole command so that it shows its last values every time.
class CoordDimPort final : public ZVCoordDimSheetPort {
public:
    explicit CoordDimPort(ZVCoordinateDim& templ) : sheet_(templ, false, MainWindow()) {}

    int Show() override { return LoopAnswer(sheet_.exec()); }
    bool Point() const override { return sheet_.IsCoordDimPoint(); }
    ZVLevel* Level() override { return sheet_.GetLevel(); }

private:
    ZVCoordDimSheet sheet_;
};

// The point target's placing sheet, kept for the whole command likewise.
class TargetPort final : public ZVTargetSheetPort {
public:
    explicit TargetPort(ZVTarget& templ) : sheet_(templ, false, MainWindow()) {}

    int Show() override { return LoopAnswer(sheet_.exec()); }
    bool Repeat() const override { return sheet_.IsRepeat(); }
    ZVLevel* Level() override { return sheet_.GetLevel(); }

private:
    ZVTargetSheet sheet_;
};

// The cutting-plane line and section view commands' sheet, made anew for each pass.
class SectionViewPort final : public ZVSectionViewSheetPort {
public:
    SectionViewPort(ZVPartDoc& doc, ZVCuttingPlaneLine& line, ZVSectionView& view, bool lineCommand,
                    const ZVSectionViewChoices& offered)
        : sheet_(line, view, lineCommand, doc.InLayoutMode(), offered, MainWindow()) {}

    int Show() override { return sheet_.exec() == QDialog::Accepted ? 1 : 2; }
    ZVSectionViewChoices Choices() const override { return sheet_.Choices(); }

private:
    ZVSectionViewSheet sheet_;
};

class BalloonPort final : public ZVBalloonSheetPort {
public:
    explicit BalloonPort(ZVBalloon& templ) : sheet_(templ, false, MainWindow()) {}

    int Show() override { return LoopAnswer(sheet_.exec()); }
    bool Repeat() const override { return sheet_.IsRepeat(); }
    ZVLevel* Level() override { return sheet_.GetLevel(); }

private:
    ZVBalloonSheet sheet_;
};

// A placed balloon's own sheet, without Edit, Move, increment and repeat.
bool EditBalloonEntity(ZVEntity& entity) {
    auto* balloon = dynamic_cast<ZVBalloon*>(&entity);
    if (!balloon) return false;
    ZVBalloonSheet sheet(*balloon, true, MainWindow());
    return sheet.exec() == QDialog::Accepted;
}

bool EditCoordinateDimEntity(ZVEntity& entity) {
    auto* dim = dynamic_cast<ZVCoordinateDim*>(&entity);
    return dim && ZVDetailingRunners::EditCoordinateDim(*dim);
}

// A placed dimension's Edit: the detail settings sheet on it alone, in selection mode. What Apply
// took stays after a Cancel, so the edit's step is kept then too.
bool EditDetailSettings(ZVEntity& entity) {
    auto* doc = dynamic_cast<ZVPartDoc*>(entity.GetDocumentContext());
    if (!doc) return false;
    const std::vector<ZVEntity*> only{&entity};
    ZVDimSettingsSheet sheet(MainWindow(), doc, 0, false, &only);
    return sheet.exec() == QDialog::Accepted || sheet.Applied();
}

bool EditSectionView(ZVEntity& entity) {
    auto* view = ZVSectionView::downcast(&entity);
    if (!view) return false;
    ZVSectionViewEditSheet sheet(*view, MainWindow());
    return sheet.exec() == QDialog::Accepted;
}

bool EditCuttingPlaneLine(ZVEntity& entity) {
    auto* line = ZVCuttingPlaneLine::downcast(&entity);
    if (!line) return false;
    ZVCuttingPlaneLineEditSheet sheet(*line, MainWindow());
    return sheet.exec() == QDialog::Accepted;
}

}  // namespace

namespace ZVDetailingRunners {

bool RunCenterLine(ZVPartDoc&, ZVCenterLineChoice& choice) {
    ZVCenterlineSheet sheet(MainWindow());
    ZVCLinePageModel& model = sheet.Model();
    model.SetStyle(choice.type);
    model.SetValueType(choice.valueType);
    model.SetAxial(choice.axial);
    model.SetRadial(choice.radial);
    sheet.Show();
    if (sheet.exec() != QDialog::Accepted) return false;
    choice.type = model.Style();
    choice.valueType = model.ValueType();
    choice.axial = model.Axial();
    choice.radial = model.Radial();
    return true;
}

bool EditCoordinateDim(ZVCoordinateDim& dim) {
    ZVCoordDimSheet sheet(dim, true, MainWindow());
    return sheet.exec() == QDialog::Accepted;
}

int RunColourPicker(ZVPartDoc* doc, int& colour) {
    // One picker for the whole loop: after a back-up it shows what it showed before.
    ZVAttrPickerDlg picker(ZVAttrPickerModel::kColour, doc, MainWindow());
    ZVColourPickSteps steps;
    steps.show = [&picker] { return picker.exec(); };
    steps.shownColour = [&picker] { return picker.Model().Value(); };
    if (doc)
        steps.pick = [doc](zv_ptr<ZVEntity>& entity) {
            ZVDrawInst* inst = nullptr;
            return doc->GetOneEntity(ZVWinApp::LoadString(10624).c_str(), entity, inst, 0x0004);
        };
    steps.repost = [](Events e) {
        if (ZVMainFrameCore* frame = ZVMainFrameCore::Get()) frame->PostEvent(e);
    };
    return ZVRunColourPicker(steps, colour);
}

void Register() {
    ZVCenterLineCommand::SetSheetRunner(&RunCenterLine);
    ZVCoordDimCommand::SetSheetFactory([](ZVPartDoc&, ZVCoordinateDim& templ) {
        return std::unique_ptr<ZVCoordDimSheetPort>(std::make_unique<CoordDimPort>(templ));
    });
    ZVTextEdit::Register(ZVTextEdit::Sheet::CoordinateDimension, &EditCoordinateDimEntity);
    ZVTextEdit::Register(ZVTextEdit::Sheet::Balloon, &EditBalloonEntity);
    ZVBalloonCommand::SetSheetFactory([](ZVPartDoc&, ZVBalloon& templ) {
        return std::unique_ptr<ZVBalloonSheetPort>(std::make_unique<BalloonPort>(templ));
    });
    ZVTargetCommand::SetSheetFactory([](ZVPartDoc&, ZVTarget& templ) {
        return std::unique_ptr<ZVTargetSheetPort>(std::make_unique<TargetPort>(templ));
    });
    ZVTextEdit::Register(ZVTextEdit::Sheet::DetailSettings, &EditDetailSettings);
    ZVHatchDialog::Install();
    ZVTextEdit::Register(ZVTextEdit::Sheet::SectionView, &EditSectionView);
    ZVTextEdit::Register(ZVTextEdit::Sheet::CuttingPlaneLine, &EditCuttingPlaneLine);
    ZVSectionViewCommand::SetSheetFactory([](ZVPartDoc& doc, ZVCuttingPlaneLine& line, ZVSectionView& view,
                                             bool lineCommand, const ZVSectionViewChoices& offered) {
        return std::unique_ptr<ZVSectionViewSheetPort>(
            std::make_unique<SectionViewPort>(doc, line, view, lineCommand, offered));
    });
}

}  // namespace ZVDetailingRunners
