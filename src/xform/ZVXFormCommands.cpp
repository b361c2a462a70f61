#include "xform/ZVXFormCommands.h"

#include "macro/ZVMLXForm.h"
#include "xform/ZVXFormDriver.h"

namespace {

// Replays a recorded transform through the driver, as the command ran it.
class Replay final : public ZVMLXForm {
public:
    int Run(ZVPartDoc& doc, std::vector<ZVEntity*>& selection, int command, int kind, int join,
            const std::vector<ZVMatrix>& matrices, const ZVMatrix* axis, std::string& reason) override {
        ZVDBController controller;
        controller.SetPartDoc(&doc);
        const int rc =
            ZVXFormDriver::RunXForm(controller, static_cast<ZVS::XFormCmd>(command),
                                    static_cast<ZVS::XFormType>(kind), selection, matrices, join, axis);
        if (rc != 0) reason = "the transform was refused or cancelled; the part is unchanged";
        return rc;
    }
    void SetNextOptions(const ZVMLXFormOptions& o) override {
        ZVXFormSettings s;
        s.useActiveLevel = o.useActiveLevel != 0;
        s.copyOption = o.copyOption;
        s.joinOption = o.joinOption;
        s.resolveAmbiguity = o.resolveAmbiguity;
        s.joinUseCopyOption = o.joinUseCopyOption != 0;
        s.groupOption = o.groupOption;
        ZVXFormDriver::SetNextSettings(s);
    }
};

Replay& TheReplay() {
    static Replay replay;
    return replay;
}

}  // namespace

void ZVXFormCommands::Install() {
    ZVMLXForm::Set(&TheReplay());
}

void ZVXFormCommands::Uninstall() {
    if (ZVMLXForm::Get() == &TheReplay()) ZVMLXForm::Set(nullptr);
}
