/*
 * Connects commands that ask for dialogs through callbacks with the dialogs that answer them.
 * Install registers the callbacks, partly through the dialog classes' own registration and partly
 * with the local functions defined first. Those open a modal scope, run one dialog or menu and
 * translate its outcome into the answer the command expects, with false or an empty optional for a
 * cancel. Seams reports by name which callbacks are set at the moment it is called, so its result
 * depends on whether Install has run.
 */
#include "ui/ZVDialogRunners.h"

#include "app/commands/ZVMask.h"
#include "app/views/ZVModelViewCore.h"
#include "create/symbols/ZVBalloonCommand.h"
#include "create/dimensions/ZVCenterLineCommand.h"
#include "create/dimensions/ZVCoordDimCommand.h"
#include "create/references/ZVCreatePartRef.h"
#include "create/symbols/ZVDatumCommands.h"
#include "create/symbols/ZVGeoTolCommand.h"
#include "create/references/ZVGroupCommands.h"
#include "create/sections/ZVHatchCommand.h"
#include "create/symbols/ZVNoteCommands.h"
#include "create/geometry/ZVPolygonCommands.h"
#include "create/sections/ZVSectionViewCommand.h"
#include "create/symbols/ZVSurfaceTextureCommand.h"
#include "create/symbols/ZVTargetCommand.h"
#include "create/symbols/ZVWeldingCommand.h"
#include "dialog/controls/ZVFillColourChooser.h"
#include "dialog/detailing/common/ZVDetailingRunners.h"
#include "dialog/dialogs/ZVAttributes.h"
#include "dialog/dialogs/ZVChainOffDlg.h"
#include "dialog/dialogs/ZVChangeAttrib.h"
#include "dialog/dialogs/ZVCompListDlg.h"
#include "dialog/dialogs/ZVDocDialogRunners.h"
#include "dialog/dialogs/ZVEntCountDlg.h"
#include "dialog/dialogs/ZVGenericEditSheet.h"
#include "dialog/dialogs/ZVGridSnapDlg.h"
#include "dialog/dialogs/ZVGroupListDlg.h"
#include "dialog/dialogs/ZVLevelAttribSheet.h"
#include "dialog/dialogs/ZVListDlg.h"
#include "dialog/dialogs/ZVMassPropDlg.h"
#include "dialog/dialogs/ZVMasking.h"
#include "dialog/dialogs/ZVPartRefDlgs.h"
#include "dialog/dialogs/ZVPasteSpecialDlg.h"
#include "dialog/dialogs/ZVViewList.h"
#include "dialog/modify/ZVModCurvePages.h"
#include "dialog/modify/ZVModPointListPages.h"
#include "dialog/options/ZVExtractHLSheet.h"
#include "doccmd/ZVAttributeCommands.h"
#include "doccmd/ZVCPlaneCommands.h"
#include "doccmd/ZVDocDialogs.h"
#include "doccmd/ZVDrawInstCommands.h"
#include "doccmd/ZVLayoutCommands.h"
#include "doccmd/ZVPictureCommands.h"
#include "doccmd/ZVReportCommands.h"
#include "doccmd/ZVTextSettingCommands.h"
#include "entities/document/solids/ZVUnitsMismatch.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/object/ZVEntityEditSheet.h"
#include "entities/text/ZVTextEdit.h"
#include "modify/ZVChainOffsetCommand.h"
#include "modify/ZVCompositeCommands.h"
#include "modify/ZVHatchEditCommands.h"
#include "modify/ZVLevelCommands.h"
#include "select/ZVChangeAttribChoice.h"
#include "select/ZVSelGroups.h"
#include "services/ZVWinApp.h"
#include "solids/ZVExtractHLCommand.h"
#include "ui/ZVModalScope.h"
#include "verify/ZVMassPropDialog.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

// The reference options sheet of a placement.
bool RunCreateRefSheet(ZVPartDoc& shown, const std::string& full, const std::string& relative, std::string& name,
                       ZVPartRefPlacement& options) {
    // The scope lasts until the function returns and so covers the whole run of the sheet; the
    // runners below open theirs first for the same reason.
    ZVModalScope modal;
    return ZVCreateRefSheet::Run(shown, full, relative, name, options);
}

// The grid and snap dialog, started from the part's values; OK hands back what the user gave.
bool RunGridSnap(ZVPartDoc& doc, ZVDocDialogs::GridSnap& values) {
    ZVModalScope modal;
    // activeWindow() is null when no window of the application has the focus; the dialog then
    // simply has no parent.
    ZVGridSnapDlg dialog(&doc, QApplication::activeWindow());
    // The array holds spacing X, spacing Y, origin X and origin Y: {10, 5, 0, 2} means a spacing
    // of 10 by 5 from the origin (0, 2). `take` reads the same order back, so the two must change
    // together.
    const auto fill = [](ZVGridSnapDlg::Set& set, bool on, const double (&v)[4]) {
        set.on = on ? 1 : 0;
        set.spacingX = v[0];
        set.spacingY = v[1];
        set.originX = v[2];
        set.originY = v[3];
    };
    const auto take = [](const ZVGridSnapDlg::Set& set, bool& on, double (&v)[4]) {
        // The dialog's flag is a number, and whatever is not zero counts as on.
        on = set.on != 0;
        v[0] = set.spacingX;
        v[1] = set.spacingY;
        v[2] = set.originX;
        v[3] = set.originY;
    };
    // Both sets go in before the dialog runs, so a set the user leaves alone comes back with the
    // values it had.
    fill(dialog.grid, values.grid, values.gridValues);
    fill(dialog.snap, values.snap, values.snapValues);
    // Returning before `take` leaves the caller's values untouched on a cancel.
    if (dialog.DoModal() != ZVGridSnapDlg::IDOK) return false;
    take(dialog.grid, values.grid, values.gridValues);
    take(dialog.snap, values.snap, values.snapValues);
    return true;
}

// The list of named construction planes: the chosen plane's number, or the answer that asks for a
// new plane.
std::optional<int> RunPlaneList(ZVPartDoc& doc, unsigned, int) {
    // The unnamed parameters are there for the common signature: the four functions handed to
    // SetRunner in Install take the part, a command number and a current value.
    ZVModalScope modal;
    ZVViewList list(&doc, true, QApplication::activeWindow());
    const int result = list.exec();
    // Has to come before the test for Accepted, which would take this separate result for a
    // cancel. The answer is a constant of the plane commands and not the number of a listed plane.
    if (result == ZVViewList::kNew) return ZVCPlaneCommands::kNewPlaneAnswer;
    if (result != QDialog::Accepted) return std::nullopt;
    return static_cast<int>(list.ChosenNumber());
}

// The planes as a popup menu at the cursor, the active one checked: the chosen plane's number.
std::optional<int> RunPlanePopup(ZVPartDoc& doc, unsigned, int) {
    ZVModalScope modal;
    QMenu menu(QApplication::activeWindow());
    // The menu is built afresh at each call, so it shows the planes and the check mark as the part
    // has them now.
    for (const ZVCPlaneCommands::Item& item : ZVCPlaneCommands::PopupItems(doc)) {
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        // The plane's number travels with the action, so the answer does not depend on the item's
        // text or its position in the menu.
        action->setData(static_cast<qlonglong>(item.number));
        action->setCheckable(true);
        action->setChecked(item.checked);
    }
    const QAction* chosen = menu.exec(QCursor::pos());
    // A menu closed without a choice gives null, which is passed on as a cancel.
    if (!chosen) return std::nullopt;
    // The number is read while `menu` still exists, because the menu owns its actions and takes
    // them along when the function returns.
    return static_cast<int>(chosen->data().toLongLong());
}

// The pens 1 to 8 in a list: the chosen pen.
std::optional<int> RunPenList(ZVPartDoc&, unsigned id, int current) {
    ZVModalScope modal;
    std::vector<std::string> pens;
    for (int pen = 1; pen <= 8; ++pen) pens.push_back(std::to_string(pen));
    ZVListDlg dialog(ZVAttributeCommands::kPenListCaption, pens, id, QApplication::activeWindow());
    // Rows count from 0 and pens from 1: pen 3 selects row 2, and row 2 is returned as pen 3. A
    // current value outside 1 to 8, such as 0, gives -1, so no row is preselected.
    dialog.chosenIndex = current >= 1 && current <= 8 ? current - 1 : -1;
    // Accepting with no row chosen leaves the index negative and counts as a cancel; otherwise the
    // line below would answer with pen 0.
    if (dialog.DoModal() != ZVListDlg::IDOK || dialog.chosenIndex < 0) return std::nullopt;
    return dialog.chosenIndex + 1;
}

// The active-attributes dialog: it writes what the user chose to the part itself.
std::optional<int> RunActiveAttributes(ZVPartDoc& doc, unsigned, int) {
    ZVModalScope modal;
    ZVAttributes dialog(&doc, QApplication::activeWindow());
    // The 1 carries no value of its own; it only tells an accepted dialog from a cancelled one.
    return dialog.exec() == QDialog::Accepted ? std::optional<int>(1) : std::nullopt;
}

// The annotation sheets by kind, in the order of ZVTextEdit::Sheet.
constexpr std::array<const char*, static_cast<std::size_t>(ZVTextEdit::Sheet::Count)> kTextEditSheets = {
    "DetailSettings", "CoordinateDimension", "Balloon", "NoteEditor",  "SurfaceTexture", "GeometricTolerance",
    "Datum",          "DatumTarget",         "Hatch",   "Welding",     "SectionView",    "CuttingPlaneLine"};

}  // namespace

namespace ZVDialogRunners {

// Seams keeps a list of its own, so a callback registered here shows up in the report only when it
// has an entry there as well.
void Install() {
    // ---- the entities: their generic edit sheet with its pages, the annotation sheets
    ZVGenericEditSheet::Register();
    ZVModCurvePages::Register();
    ZVModPointListPages::Register();
    ZVDetailingRunners::Register();  // the detailing sheets, the attribute and font pickers, hatching
    // ---- selection: the mask dialog, the group list, the change-attributes chooser
    ZVMasking::Register();
    ZVGroupListDlg::Register();
    ZVChangeAttrib::Register();
    // ---- the commands' own dialogs
    ZVViewList::Register();         // the display-view list of the display-view change
    ZVPasteSpecialDlg::Register();  // the embedded-object commands' file and paste dialogs
    ZVMassPropDlg::Register();
    ZVEntCountDlg::Register();
    ZVChainOffDlg::Register();
    ZVCompListDlg::Register();
    ZVLevelAttribSheet::Register();
    ZVExtractHLSheet::Register();
    ZVFillColourChooser::Install();  // the filled polygon's colour
    // The document commands: file dialog, layout lists and control, drawing views, File
    // Properties, units question, vector copy options, note editor.
    ZVDocDialogRunners::Install();
    // These are pointers to ordinary functions, which exist for the whole run of the program, so
    // nothing has to be kept alive for them.
    ZVCreatePartRef::SetSheetRunner(&RunCreateRefSheet);
    ZVDocDialogs::SetGridSnapRunner(&RunGridSnap);
    // Runners of this kind are told apart by command number. The four numbers set here are among
    // the nine that the first loop in Seams asks about; the colour, leader, style, width and
    // witness dialogs are not covered by these calls.
    ZVDocDialogs::SetRunner(ZVCPlaneCommands::kPlaneList, &RunPlaneList);
    ZVDocDialogs::SetRunner(ZVCPlaneCommands::kPopup, &RunPlanePopup);
    ZVDocDialogs::SetRunner(ZVAttributeCommands::kPenDialog, &RunPenList);
    ZVDocDialogs::SetRunner(ZVLayoutCommands::kAttributes, &RunActiveAttributes);
}

// Asks each callback's owner whether one is set and runs no dialog, so it can be called without
// the user noticing. A callback without a line here goes unreported, even if it is missing.
std::vector<Seam> Seams() {
    std::vector<Seam> seams;
    // The name arrives by value and is moved into the entry, so both fixed texts and names put
    // together on the spot can be passed.
    const auto add = [&seams](std::string name, bool set) { seams.push_back({std::move(name), set}); };
    // One kind of runner serves several commands, so the number is added to keep entries apart:
    // command 500 would give "ZVDocDialogs::Runner 500".
    const auto id = [](const char* name, unsigned command) { return std::string(name) + " " + std::to_string(command); };
    using A = ZVAttributeCommands;
    for (unsigned command : {A::kColourDialog, A::kLeaderDialog, A::kPenDialog, A::kStyleDialog, A::kWidthDialog,
                             A::kWitnessDialog, ZVCPlaneCommands::kPlaneList, ZVCPlaneCommands::kPopup,
                             ZVLayoutCommands::kAttributes})
        add(id("ZVDocDialogs::Runner", command), ZVDocDialogs::HasRunner(command));
    // Each kind of runner has its own query and its own name in the report, since the command
    // number alone would not tell which kind is absent.
    for (unsigned command : {ZVTextSettingCommands::kDimFontDialog, ZVTextSettingCommands::kNoteFontDialog})
        add(id("ZVDocDialogs::TextRunner", command), ZVDocDialogs::HasTextRunner(command));
    add("ZVDocDialogs::GridSnapRunner", ZVDocDialogs::HasGridSnapRunner());
    add("ZVDocDialogs::FileRunner", ZVDocDialogs::HasFileRunner());
    for (unsigned command : {ZVLayoutCommands::kSwitch, ZVDrawInstCommands::kRendering, ZVDrawInstCommands::kDirection})
        add(id("ZVDocDialogs::ListRunner", command), ZVDocDialogs::HasListRunner(command));
    add(id("ZVDocDialogs::SheetRunner", ZVReportCommands::kProperties),
        ZVDocDialogs::HasSheetRunner(ZVReportCommands::kProperties));
    for (unsigned command : {ZVLayoutCommands::kLayouts, ZVLayoutCommands::kDetailSettings})
        add(id("ZVDocDialogs::TransactedRunner", command), ZVDocDialogs::HasTransactedRunner(command));
    // The index serves both as the position of the name and as the sheet's value, so the names
    // must follow the enumeration: index 2 reports "ZVTextEdit::Balloon". The array takes its size
    // from Count, so a new sheet without a name compiles but leaves a null pointer, which must not
    // be appended to a string.
    for (std::size_t i = 0; i < kTextEditSheets.size(); ++i)
        add(std::string("ZVTextEdit::") + kTextEditSheets[i], ZVTextEdit::Get(static_cast<ZVTextEdit::Sheet>(i)));
    add("ZVModelViewCore::ViewListRunner", ZVModelViewCore::HasViewListRunner());
    add("ZVUserMask::MaskDialogRunner", ZVUserMask::HasMaskDialogRunner());
    // This one is asked through a free function that returns the runner itself, so the comparison
    // with null turns it into a yes or no.
    add("ZVSelGroups::GroupListRunner", GetGroupListRunner() != nullptr);
    add("ZVChangeAttribDialog::Runner", ZVChangeAttribDialog::HasRunner());
    add("ZVEntityEditSheet::Runner", ZVEntityEditSheet::HasRunner());
    add("ZVUnitsMismatch::Runner", ZVUnitsMismatch::HasRunner());
    add("ZVMassPropDialog::Runner", ZVMassPropDialog::HasRunner());
    add("ZVHatchCommand::DialogRunner", ZVHatchCommand::HasDialogRunner());
    // The hatch editing commands have two separate callbacks, and each gets an entry because one
    // can be set without the other.
    add("ZVHatchEditCommands::DialogRunner", ZVHatchEditCommands::HasDialogRunner());
    add("ZVHatchEditCommands::SettingsRunner", ZVHatchEditCommands::HasSettingsRunner());
    add("ZVGroupCommands::ListRunner", ZVGroupCommands::HasListRunner());
    // The editor callback is fetched and only tested for being set; it is not called here.
    add("ZVNoteCommands::EditorRunner", static_cast<bool>(ZVNoteCommands::Editor()));
    add("ZVNoteCommands::FileRunner", ZVNoteCommands::HasFileRunner());
    add("ZVCenterLineCommand::SheetRunner", ZVCenterLineCommand::HasSheetRunner());
    add("ZVCreatePartRef::SheetRunner", ZVCreatePartRef::HasSheetRunner());
    add("ZVLevelCommands::CountRunner", ZVLevelCommands::HasCountRunner());
    add("ZVLevelCommands::AttribRunner", ZVLevelCommands::HasAttribRunner());
    add("ZVChainOffsetCommand::DialogRunner", ZVChainOffsetCommand::HasDialogRunner());
    add("ZVCompositeCommands::ListRunner", ZVCompositeCommands::HasListRunner());
    add("ZVExtractHLCommand::SheetRunner", ZVExtractHLCommand::HasSheetRunner());
    // From here to the coordinate dimension the entries concern sheet factories. The datum
    // commands have two, one for the datum and one for its target, hence the longer names.
    add("ZVTargetCommand::SheetFactory", ZVTargetCommand::HasSheetFactory());
    add("ZVSectionViewCommand::SheetFactory", ZVSectionViewCommand::HasSheetFactory());
    add("ZVGeoTolCommand::SheetFactory", ZVGeoTolCommand::HasSheetFactory());
    add("ZVWeldingCommand::SheetFactory", ZVWeldingCommand::HasSheetFactory());
    add("ZVDatumCommands::DatumSheetFactory", ZVDatumCommands::HasDatumSheetFactory());
    add("ZVDatumCommands::TargetSheetFactory", ZVDatumCommands::HasTargetSheetFactory());
    add("ZVBalloonCommand::SheetFactory", ZVBalloonCommand::HasSheetFactory());
    add("ZVSurfaceTextureCommand::SheetFactory", ZVSurfaceTextureCommand::HasSheetFactory());
    add("ZVCoordDimCommand::SheetFactory", ZVCoordDimCommand::HasSheetFactory());
    add("ZVPictureCommands::VectorOptionsAsker", ZVPictureCommands::HasVectorOptionsAsker());
    add("ZVPictureCommands::VectorCopier", ZVPictureCommands::HasVectorCopier());
    add("ZVDrawInstCommands::NewViewSheet", ZVDrawInstCommands::HasNewViewSheet());
    add("ZVDrawInst::EditSheet", ZVDrawInst::HasEditSheet());
    // The colour chooser is a static member that is read directly, so its cast tests whether
    // something has been assigned to it.
    add("ZVPolygonCommands::ChooseColour", static_cast<bool>(ZVPolygonCommands::s_chooseColour));
    // Entries stand in the order of the calls above whether set or not, so two results have the
    // same length and can be compared position by position, for example from before and after
    // Install.
    return seams;
}

}  // namespace ZVDialogRunners
