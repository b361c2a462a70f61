/*
 * Connects the detailing commands and the editing of placed entities to their dialogs. Register()
 * hands out the functions and factories defined here, and the commands reach the sheets through
 * them. Port classes hold a placing sheet for a command, the editing functions run a sheet once on
 * a placed entity, and the Run functions carry a command's values into a dialog and bring them
 * back. Register() has to run before a command or an edit asks for its dialog.
 */
#include "dialog/detailing/common/ZVDetailingRunners.h"

#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "create/dimensions/ZVCenterLineCommand.h"
#include "create/dimensions/ZVCoordDimCommand.h"
#include "create/symbols/ZVBalloonCommand.h"
#include "create/sections/ZVSectionViewCommand.h"
#include "create/symbols/ZVDatumCommands.h"
#include "create/symbols/ZVGeoTolCommand.h"
#include "create/symbols/ZVWeldingCommand.h"
#include "create/symbols/ZVSurfaceTextureCommand.h"
#include "create/symbols/ZVTargetCommand.h"
#include "dialog/detailing/common/ZVAttrPickerDlg.h"
#include "dialog/detailing/dimensions/ZVCenterlineSheet.h"
#include "dialog/detailing/common/ZVColourPickLoop.h"
#include "dialog/detailing/dimensions/ZVCoordDimSheet.h"
#include "dialog/detailing/symbols/ZVBalloonSheet.h"
#include "dialog/detailing/sections/ZVSectionViewEditSheets.h"
#include "dialog/detailing/sections/ZVSectionViewSheet.h"
#include "dialog/detailing/symbols/ZVDatumSheets.h"
#include "dialog/detailing/symbols/ZVGeoTolSheet.h"
#include "dialog/detailing/symbols/ZVWeldingSheet.h"
#include "entities/annotations/ZVWeldingSymbol.h"
#include "entities/annotations/ZVDatum.h"
#include "entities/annotations/ZVDatumTarget.h"
#include "dialog/detailing/symbols/ZVSurfaceTextureSheet.h"
#include "dialog/detailing/common/ZVSetFontDlg.h"
#include "doccmd/ZVAttributeCommands.h"
#include "doccmd/ZVDocDialogs.h"
#include "doccmd/ZVLayoutCommands.h"
#include "doccmd/ZVTextSettingCommands.h"
#include "entities/annotations/ZVSurfaceTexture.h"
#include "entities/settings/ZVDetailSettings.h"
#include "dialog/detailing/symbols/ZVTargetSheet.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/annotations/ZVTarget.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/dimensions/ZVBalloon.h"
#include "dialog/detailing/dimensions/ZVDimSettingsSheet.h"
#include "dialog/detailing/sections/ZVHatchDialog.h"
#include "entities/dimensions/ZVCoordinateDim.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/text/ZVTextEdit.h"
#include "modify/ZVHatchEditCommands.h"
#include "services/ZVWinApp.h"

#include <QDialog>
#include <QTabWidget>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Null when there is no frame or when its window is not a Qt widget; the dialogs then open without
// a parent.
QWidget* MainWindow() {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    return frame ? dynamic_cast<QWidget*>(&frame->Window()) : nullptr;
}

// What a placing sheet's ending tells the symbol loop: 1 OK, Edit or Move as they are, 2 anything else.
int LoopAnswer(int result) {
    // A rejected QDialog gives 0, which the loop would not know as a cancel, so it is turned into
    // 2 here.
    if (result == QDialog::Accepted) return 1;
    if (result == ZVEditMoveSheet::kEdit || result == ZVEditMoveSheet::kMove) return result;
    return 2;
}

// The placing sheet, kept for the whole command so that it shows its last values every time.
class CoordDimPort final : public ZVCoordDimSheetPort {
public:
    // The false selects placing; EditCoordinateDim passes true for a dimension that already
    // exists.
    explicit CoordDimPort(ZVCoordinateDim& templ) : sheet_(templ, false, MainWindow()) {}

    int Show() override { return LoopAnswer(sheet_.exec()); }
    bool Point() const override { return sheet_.IsCoordDimPoint(); }
    ZVLevel* Level() override { return sheet_.GetLevel(); }

private:
    ZVCoordDimSheet sheet_;
};

// A symbol's placing sheet (balloon, feature control frame, surface texture, datum, datum target,
// point target, welding symbol), kept for the whole command likewise.
template <typename Sheet, typename Port = ZVSymbolSheetPort>
class SymbolPort : public Port {
public:
    // The symbol's type is deduced from the argument, so a port is named by its sheet alone. A
    // sheet used here needs exec(), IsRepeat() and GetLevel().
    template <typename Symbol>
    explicit SymbolPort(Symbol& templ) : sheet_(templ, false, MainWindow()) {}
    // A sheet whose lists follow the part's detail standard.
    template <typename Symbol>
    SymbolPort(Symbol& templ, int standard) : sheet_(templ, false, standard, MainWindow()) {}

    int Show() override { return LoopAnswer(sheet_.exec()); }
    bool Repeat() const override { return sheet_.IsRepeat(); }
    ZVLevel* Level() override { return sheet_.GetLevel(); }

protected:
    // Protected rather than private, so that a derived port such as DatumPort can ask its sheet
    // for more than the common answers.
    Sheet sheet_;
};

// Returns the port under its interface type, as the factories need. Forwarding keeps the command's
// template a reference, so the sheet is built on that object and not on a copy. The number of
// arguments picks the constructor: the template alone, or the template and a detail standard.
template <typename Sheet, typename Port = ZVSymbolSheetPort, typename... Args>
std::unique_ptr<Port> MakePort(Args&&... args) {
    return std::make_unique<SymbolPort<Sheet, Port>>(std::forward<Args>(args)...);
}

// The cutting-plane line and section view commands' sheet, made anew for each pass.
class SectionViewPort final : public ZVSectionViewSheetPort {
public:
    // The layout mode is read when the port is made, so a new port for each pass picks up a change
    // of mode between passes.
    SectionViewPort(ZVPartDoc& doc, ZVCuttingPlaneLine& line, ZVSectionView& view, bool lineCommand,
                    const ZVSectionViewChoices& offered)
        : sheet_(line, view, lineCommand, doc.InLayoutMode(), offered, &doc, MainWindow()) {}

    // This sheet's ending is only OK or not, so the Edit and Move answers of LoopAnswer() do not
    // arise.
    int Show() override { return sheet_.exec() == QDialog::Accepted ? 1 : 2; }
    ZVSectionViewChoices Choices() const override { return sheet_.Choices(); }

private:
    ZVSectionViewSheet sheet_;
};

// A placed feature control frame's own sheet, without Edit, Move and repeat; its own options.
bool EditGeoTolEntity(ZVEntity& entity) {
    // An entity of another type gives false, the same answer as a cancelled sheet. The other
    // editing functions below keep to this, so true means that an edit took place.
    auto* tolerance = dynamic_cast<ZVGeoTol*>(&entity);
    if (!tolerance) return false;
    ZVGeoTolSheet sheet(*tolerance, true, MainWindow());
    return sheet.exec() == QDialog::Accepted;
}

// The detail standard of a part's current settings, which the roughness lists follow.
int DetailStandard(const ZVPartDoc* doc) {
    // Without a part the standard is 0. EditSurfaceTextureEntity relies on this, since its cast
    // gives null when the entity's context is not a part.
    if (!doc) return 0;
    ZVDetailSettings settings;
    doc->GetCurrentDetailSettings(settings);
    return settings.GetStandard();
}

bool EditSurfaceTextureEntity(ZVEntity& entity) {
    auto* symbol = dynamic_cast<ZVSurfaceTexture*>(&entity);
    if (!symbol) return false;
    ZVSurfaceTextureSheet sheet(*symbol, true, DetailStandard(dynamic_cast<ZVPartDoc*>(entity.GetDocumentContext())),
                                MainWindow());
    return sheet.exec() == QDialog::Accepted;
}

// The datum's placing sheet also says how the leader attaches.
class DatumPort final : public SymbolPort<ZVDatumSheet, ZVDatumSheetPort> {
public:
    using SymbolPort::SymbolPort;
    int LeaderType() const override { return sheet_.GetLeaderType(); }
};

bool EditDatumEntity(ZVEntity& entity) {
    auto* datum = dynamic_cast<ZVDatum*>(&entity);
    if (!datum) return false;
    ZVDatumSheet sheet(*datum, true, MainWindow());
    return sheet.exec() == QDialog::Accepted;
}

bool EditDatumTargetEntity(ZVEntity& entity) {
    auto* target = dynamic_cast<ZVDatumTarget*>(&entity);
    if (!target) return false;
    ZVDatumTargetSheet sheet(*target, true, MainWindow());
    return sheet.exec() == QDialog::Accepted;
}

// A placed welding symbol's own sheet; on OK its unset attributes take the part's active ones.
bool EditWeldingEntity(ZVEntity& entity) {
    auto* symbol = dynamic_cast<ZVWeldingSymbol*>(&entity);
    if (!symbol) return false;
    ZVWeldingSheet sheet(*symbol, true, MainWindow());
    if (sheet.exec() != QDialog::Accepted) return false;
    // An entity whose context is not a part skips this step, and the edit still counts as done.
    if (auto* doc = dynamic_cast<ZVPartDoc*>(entity.GetDocumentContext())) {
        ZVEntityAttrib own;
        entity.GetAttrib(own);
        // HandleAttrib gets both the attributes to work on and a separate copy of what the entity
        // had, so the copy has to be taken before the call. The result is then written back, and
        // OnUpdate() comes last so that it sees the new attributes.
        const ZVEntityAttrib given = own;
        doc->HandleAttrib(own, &given, true);
        entity.SetAttrib(own);
        entity.OnUpdate();
    }
    return true;
}

// A placed balloon's own sheet, without Edit, Move, increment and repeat.
bool EditBalloonEntity(ZVEntity& entity) {
    auto* balloon = dynamic_cast<ZVBalloon*>(&entity);
    if (!balloon) return false;
    ZVBalloonSheet sheet(*balloon, true, MainWindow());
    return sheet.exec() == QDialog::Accepted;
}

bool EditCoordinateDimEntity(ZVEntity& entity) {
    // Gives EditCoordinateDim the entity signature that ZVTextEdit::Register is handed in
    // Register().
    auto* dim = dynamic_cast<ZVCoordinateDim*>(&entity);
    return dim && ZVDetailingRunners::EditCoordinateDim(*dim);
}

// A placed dimension's Edit: the detail settings sheet on it alone, in selection mode. What Apply
// took stays after a Cancel, so the edit's step is kept then too.
bool EditDetailSettings(ZVEntity& entity) {
    auto* doc = dynamic_cast<ZVPartDoc*>(entity.GetDocumentContext());
    if (!doc) return false;
    // The sheet is given the address of this vector, so the vector is declared first and outlives
    // it.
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

// The choice is copied into the sheet's model and read back only after OK, so a cancel leaves the
// caller's choice as it was.
bool RunCenterLine(ZVPartDoc&, ZVCenterLineChoice& choice) {
    ZVCenterlineSheet sheet(MainWindow());
    ZVCLinePageModel& model = sheet.Model();
    model.SetStyle(choice.type);
    model.SetValueType(choice.valueType);
    model.SetAxial(choice.axial);
    model.SetRadial(choice.radial);
    // Comes after the setters and before exec(), so that the sheet opens with the values just set.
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

// Returns 1 for OK or 2 for cancel. An OK with nothing chosen or typed still returns 1 and sets
// `colour` to -1, so callers have to test for a negative colour as well.
int RunColourPicker(ZVPartDoc* doc, int& colour) {
    // One picker for the whole loop: after a back-up it shows what it showed before.
    ZVAttrPickerDlg picker(ZVAttrPickerModel::kColour, doc, MainWindow());
    // The steps hold the local picker by reference, which works because the loop runs to its end
    // inside this function.
    ZVColourPickSteps steps;
    steps.show = [&picker] { return picker.exec(); };
    steps.shownColour = [&picker] { return picker.Model().Value(); };
    // Without a part the pick step stays empty, and the loop reads that as having no entity to
    // offer.
    if (doc)
        steps.pick = [doc](zv_ptr<ZVEntity>& entity) {
            // GetOneEntity also fills in an instance; only the entity matters here, so the
            // instance is dropped.
            ZVDrawInst* inst = nullptr;
            return doc->GetOneEntity(ZVWinApp::LoadString(10624).c_str(), entity, inst, 0x0004);
        };
    steps.repost = [](Events e) {
        // The frame is looked up when the event is posted, and without one the event is dropped.
        if (ZVMainFrameCore* frame = ZVMainFrameCore::Get()) frame->PostEvent(e);
    };
    return ZVRunColourPicker(steps, colour);
}

// The active-attribute commands' pickers: the value chosen on OK (the colour picker with its
// set-from-entity loop), nothing when cancelled or when nothing was chosen.
std::optional<int> RunAttributePicker(ZVPartDoc& doc, unsigned id, int current) {
    using C = ZVAttributeCommands;
    // Colours take their own way because their picker can end with a request to pick an entity,
    // which a single exec() could not answer. Only this branch uses `current`; the other pickers
    // read the part's active value themselves.
    if (id == C::kColourDialog) {
        int colour = current;
        if (RunColourPicker(&doc, colour) != 1 || colour < 0) return std::nullopt;
        return colour;
    }
    ZVAttrPickerModel::Kind kind = ZVAttrPickerModel::kStyle;
    switch (id) {
        case C::kLeaderDialog: kind = ZVAttrPickerModel::kLeader; break;
        case C::kStyleDialog: kind = ZVAttrPickerModel::kStyle; break;
        case C::kWidthDialog: kind = ZVAttrPickerModel::kWidth; break;
        case C::kWitnessDialog: kind = ZVAttrPickerModel::kWitness; break;
        // An id that belongs to none of the pickers gives nothing, and no dialog opens.
        default: return std::nullopt;
    }
    ZVAttrPickerDlg picker(kind, &doc, MainWindow());
    if (picker.exec() != QDialog::Accepted) return std::nullopt;
    // The value is in the attribute's own numbering, not a button's position: the first style
    // button gives 1, the first width button 1 and the first leader button 0. A typed 0 for a
    // leader gives -1 and so counts as no choice.
    const int value = picker.Model().Value();
    if (value < 0) return std::nullopt;
    return value;
}

// The dimension-font and note-font commands' picker, titled for the font it sets.
std::optional<std::string> RunFontPicker(ZVPartDoc&, unsigned id, const std::string& current) {
    using T = ZVTextSettingCommands;
    // Any id other than the dimension font's gets the second title, which suffices because
    // Register() binds this runner to just two ids.
    const unsigned title = id == T::kDimFontDialog ? 2566 : 2567;
    ZVSetFontDlg picker(QString::fromStdString(current), QString::fromStdString(ZVWinApp::LoadString(title)),
                        MainWindow());
    // An OK with an empty font name is treated like a cancel, so the caller does not receive an
    // empty name.
    if (picker.exec() != QDialog::Accepted || picker.Font().isEmpty()) return std::nullopt;
    return picker.Font().toStdString();
}

// The Detail Settings command's sheet on the part's active settings, inside the command's
// transaction: it opens on the page the last OK left, from the part's current settings.
ZVDocDialogs::Transacted RunActiveSettings(ZVPartDoc& doc, unsigned, g_experiment& transaction, int firstPage) {
    // A negative page would become a huge number in the cast to unsigned, so it is raised to 0,
    // the first page.
    ZVDimSettingsSheet sheet(MainWindow(), &doc, static_cast<unsigned>(std::max(0, firstPage)), true, nullptr);
    // Both copies are filled from the same settings before the sheet runs, so the working one
    // starts out equal to the initial one. The transaction is handed over before exec() too, so
    // that the model has it while the sheet is open.
    doc.GetCurrentDetailSettings(sheet.Model().Working(), true);
    doc.GetCurrentDetailSettings(sheet.Model().Initial(), true);
    sheet.Model().SetTransaction(&transaction);
    ZVDocDialogs::Transacted answer;
    answer.ok = sheet.exec() == QDialog::Accepted;
    // The page is reported after a cancel as well; the caller has `ok` to tell the two endings
    // apart.
    answer.activePage = sheet.Pages()->currentIndex();
    return answer;
}

// The detail settings sheet on a selection, opened on the page the last one ended on.
bool RunSelectionSettings(ZVPartDoc& doc, const std::vector<ZVEntity*>& selected) {
    // Kept between calls for as long as the program runs and shared by all parts. Only an OK
    // changes it, so a cancelled sheet does not move the opening page.
    static unsigned lastPage = 0;
    ZVDimSettingsSheet sheet(MainWindow(), &doc, lastPage, false, &selected);
    if (sheet.exec() != QDialog::Accepted) return false;
    // A tab widget without a current page answers -1; the remembered page then stays.
    if (const int page = sheet.Pages()->currentIndex(); page >= 0) lastPage = static_cast<unsigned>(page);
    return true;
}

// The lambdas capture nothing and the rest are plain functions, so what is registered does not
// depend on anything local to this call.
void Register() {
    using A = ZVAttributeCommands;
    // One runner serves all five ids and tells them apart by the id it is called with.
    for (unsigned id : {A::kColourDialog, A::kLeaderDialog, A::kStyleDialog, A::kWidthDialog, A::kWitnessDialog})
        ZVDocDialogs::SetRunner(id, &RunAttributePicker);
    for (unsigned id : {ZVTextSettingCommands::kDimFontDialog, ZVTextSettingCommands::kNoteFontDialog})
        ZVDocDialogs::SetTextRunner(id, &RunFontPicker);
    ZVDocDialogs::SetTransactedRunner(ZVLayoutCommands::kDetailSettings, &RunActiveSettings);
    ZVCenterLineCommand::SetSheetRunner(&RunCenterLine);
    ZVHatchEditCommands::SetSettingsRunner(&RunSelectionSettings);
    // The lambda's return type is deduced from its return statement, so the conversion to the
    // interface pointer is written out. MakePort does this for the factories that use it.
    ZVCoordDimCommand::SetSheetFactory([](ZVPartDoc&, ZVCoordinateDim& templ) {
        return std::unique_ptr<ZVCoordDimSheetPort>(std::make_unique<CoordDimPort>(templ));
    });
    ZVTextEdit::Register(ZVTextEdit::Sheet::CoordinateDimension, &EditCoordinateDimEntity);
    ZVTextEdit::Register(ZVTextEdit::Sheet::Balloon, &EditBalloonEntity);
    ZVBalloonCommand::SetSheetFactory(
        [](ZVPartDoc&, ZVBalloon& templ) { return MakePort<ZVBalloonSheet>(templ); });
    ZVTargetCommand::SetSheetFactory(
        [](ZVPartDoc&, ZVTarget& templ) { return MakePort<ZVTargetSheet>(templ); });
    ZVTextEdit::Register(ZVTextEdit::Sheet::DetailSettings, &EditDetailSettings);
    ZVHatchDialog::Install();
    ZVTextEdit::Register(ZVTextEdit::Sheet::SectionView, &EditSectionView);
    ZVTextEdit::Register(ZVTextEdit::Sheet::CuttingPlaneLine, &EditCuttingPlaneLine);
    ZVSectionViewCommand::SetSheetFactory([](ZVPartDoc& doc, ZVCuttingPlaneLine& line, ZVSectionView& view,
                                             bool lineCommand, const ZVSectionViewChoices& offered) {
        return std::unique_ptr<ZVSectionViewSheetPort>(
            std::make_unique<SectionViewPort>(doc, line, view, lineCommand, offered));
    });
    ZVTextEdit::Register(ZVTextEdit::Sheet::GeometricTolerance, &EditGeoTolEntity);
    ZVTextEdit::Register(ZVTextEdit::Sheet::SurfaceTexture, &EditSurfaceTextureEntity);
    ZVTextEdit::Register(ZVTextEdit::Sheet::Datum, &EditDatumEntity);
    ZVTextEdit::Register(ZVTextEdit::Sheet::Welding, &EditWeldingEntity);
    // The template takes the part's standard before the sheet is made, because the sheet's
    // constructor already reads from the model whether the dash side can be chosen. A placed
    // symbol is edited without this step and keeps the standard it has.
    ZVWeldingCommand::SetSheetFactory([](ZVPartDoc& doc, ZVWeldingSymbol& templ) {
        ZVDetailSettings settings;
        doc.GetCurrentDetailSettings(settings);
        templ.SetDraftStandard(settings.GetStandard());
        return MakePort<ZVWeldingSheet>(templ);
    });
    ZVTextEdit::Register(ZVTextEdit::Sheet::DatumTarget, &EditDatumTargetEntity);
    ZVDatumCommands::SetDatumSheetFactory([](ZVPartDoc&, ZVDatum& templ) {
        return std::unique_ptr<ZVDatumSheetPort>(std::make_unique<DatumPort>(templ));
    });
    ZVDatumCommands::SetTargetSheetFactory(
        [](ZVPartDoc&, ZVDatumTarget& templ) { return MakePort<ZVDatumTargetSheet>(templ); });
    // The standard is read when the factory runs, so a sheet that is already made does not follow
    // a later change of the settings.
    ZVSurfaceTextureCommand::SetSheetFactory([](ZVPartDoc& doc, ZVSurfaceTexture& templ) {
        return MakePort<ZVSurfaceTextureSheet>(templ, DetailStandard(&doc));
    });
    ZVGeoTolCommand::SetSheetFactory(
        [](ZVPartDoc&, ZVGeoTol& templ) { return MakePort<ZVGeoTolSheet>(templ); });
}

}  // namespace ZVDetailingRunners
