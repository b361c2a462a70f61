#include "doccmd/ZVPictureCommands.h"

#include "app/commands/ZVPartController.h"
#include "app/frame/ZVInputEvent.h"
#include "app/views/ZVPartViewCore.h"
#include "display/HBaseModel.h"
#include "doccmd/ZVDocDialogs.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <string>

namespace {
using C = ZVPictureCommands;

struct Output {
    unsigned id;
    const char* key;  // the file dialog's folder memory
    const char* extension;
    unsigned filter;
    bool pickView;  // the user picks the viewport; otherwise the active one, else the first
    int type;       // HBaseModel::OutputType (plots: the HP-GL/2 one unless the filter says HP-GL)
};
constexpr Output kOutputs[] = {
    {C::kSceneFile, "HOOPS", "hmf", C::kSceneFilter, false, HBaseModel::kSceneFile},
    {C::kStreamFile, "HOOPS", "hsf", C::kStreamFilter, false, HBaseModel::kStreamFile},
    {C::kHtmlPage, "HOOPS", "html", C::kHtmlFilter, false, HBaseModel::kHtmlPage},
    {C::kPlot, "HPGL", "hp", C::kPlotFilter, true, HBaseModel::kHpgl2},
    {C::kCgm, "CGM", "cgm", C::kCgmFilter, true, HBaseModel::kCgm},
};
// The filter entry of the plot dialog that asks for HP-GL.
constexpr int kHpglEntry = 2;

HBaseView* ViewObject(ZVPartView* view) {
    auto* core = dynamic_cast<ZVPartViewCore*>(view);
    return core ? core->GetHView() : nullptr;
}
}  // namespace

void ZVPictureCommands::Install() {
    Uninstall();
    for (const Output& o : kOutputs) ZVPartController::ProvideCommands(o.id, o.id, &OnModelPicture);
}

void ZVPictureCommands::Uninstall() {
    for (const Output& o : kOutputs) ZVPartController::WithdrawCommands(o.id, o.id);
}

void ZVPictureCommands::OnModelPicture(ZVPartController& controller, unsigned id) {
    const Output* output = nullptr;
    for (const Output& o : kOutputs)
        if (o.id == id) output = &o;
    if (!output) return;
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        ZVPartView* view = nullptr;
        // A viewport not picked ends the command, whatever ended the prompt.
        if (output->pickView && doc->SelPartView(nullptr, view, false, false) != EvNone) return;
        const auto file = ZVDocDialogs::AskSaveFile(*doc, output->key, output->extension, output->filter, id);
        if (!file) return;
        if (!output->pickView) {
            view = doc->GetPartView(-1);
            if (!view) view = doc->GetPartView(0);
        }
        int type = output->type;
        if (id == kPlot && file->filterIndex == kHpglEntry) type = HBaseModel::kHpgl;
        HBaseModel* model = doc->GetDisplayModel();
        if (model && model->WriteHOOPS(file->path.c_str(), type, ViewObject(view), 0)) return;
        const std::string why = model ? model->LastError() : std::string();
        ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, kNotWritten, {file->path, why});
    });
}
