#include "app/documents/ZVDocumentStartup.h"

#include "app/startup/ZVApplication.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVFileCommands.h"
#include "app/frame/ZVMainFrameCore.h"

ZVDocumentStartup::ZVDocumentStartup(ZVApplication& app) : app_(app) {
    using Step = ZVApplication::Step;
    app.AddToStep(Step::CreateDocumentManager, [this] {
        docs_ = std::make_unique<ZVDFDocTemplate>();
        return true;
    });
    app.AddToStep(Step::OpenFirstDocument, [this] { return OpenFirstDocument(); });
}

ZVDocumentStartup::~ZVDocumentStartup() {
    AttachFrame(nullptr);
    // The files close before the commands and prompts they may call.
    if (docs_) docs_.reset();
}

void ZVDocumentStartup::AttachFrame(ZVMainFrameCore* frame) {
    if (frame_) {
        if (commands_) frame_->RemoveController(commands_.get());
        if (frame_->DesignFiles() == docs_.get()) frame_->SetDesignFiles(nullptr);
        commands_.reset();
    }
    frame_ = frame;
    if (!frame_ || !docs_) return;
    commands_ = std::make_unique<ZVFileCommands>(*frame_, *docs_);
    frame_->AddController(commands_.get());
    frame_->SetDesignFiles(docs_.get());
}

bool ZVDocumentStartup::OpenFirstDocument() {
    if (!docs_) return true;
    const ZVCommandLine& line = app_.CommandLine();
    switch (line.action) {
        case ZVCommandLine::Action::NewFile:
            // A new design file from the default template; start-up goes on whatever came of it.
            (void)docs_->OpenDesignFile({}, {}, true);
            return true;
        case ZVCommandLine::Action::Open:
            // A file that does not open has said why; start-up stops, leaving nothing half open.
            return opener_ ? opener_(line.file) : docs_->OpenDocumentFile(line.file) != nullptr;
        case ZVCommandLine::Action::Print:
        case ZVCommandLine::Action::PrintTo:
            // Printing from the shell comes with printing; the file is not opened for it.
            return true;
    }
    return true;
}
