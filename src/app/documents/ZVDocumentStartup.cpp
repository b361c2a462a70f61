/*
 * Hooks the document manager into two start-up steps and carries out what the command line asks: a
 * new file, opening one, or printing one without a window. The constructor only registers the
 * steps, so docs_ is null until the first of them runs, and attaching a frame has its full effect
 * only after that. The file commands refer to both the frame and the document manager, which fixes
 * the order of teardown. Shell printing bypasses the manager: it opens its own document and leaves
 * the outcome in shellStatus_ and shellFailures_.
 */
#include "app/documents/ZVDocumentStartup.h"

#include "app/startup/ZVApplication.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVFileCommands.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/views/ZVPartPrint.h"

#include <cstdio>
#include <filesystem>

ZVDocumentStartup::ZVDocumentStartup(ZVApplication& app) : app_(app) {
    using Step = ZVApplication::Step;
    app.AddToStep(Step::CreateDocumentManager, [this] {
        docs_ = std::make_unique<ZVDFDocTemplate>();
        return true;
    });
    app.AddToStep(Step::OpenFirstDocument, [this] { return OpenFirstDocument(); });
}

ZVDocumentStartup::~ZVDocumentStartup() {
    // Detaching comes first because commands_ refers to *docs_ and the frame may still hold a
    // pointer to it.
    AttachFrame(nullptr);
    // The files close before the commands and prompts they may call.
    if (docs_) docs_.reset();
}

void ZVDocumentStartup::AttachFrame(ZVMainFrameCore* frame) {
    if (frame_) {
        if (commands_) frame_->RemoveController(commands_.get());
        // The frame's pointer is cleared only if it is still this object's, so a manager set by
        // someone else stays in place.
        if (frame_->DesignFiles() == docs_.get()) frame_->SetDesignFiles(nullptr);
        commands_.reset();
    }
    frame_ = frame;
    // Before the manager exists the frame is only remembered; AttachFrame has to be called again
    // afterwards to join the commands.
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
            // Start-up goes on whatever printed: the program's caller reads the outcome.
            PrintFromShell(line.file,
                           line.action == ZVCommandLine::Action::PrintTo ? line.printer : std::string());
            return true;
    }
    return true;
}

void ZVDocumentStartup::PrintFromShell(const std::string& file, const std::string& printer) {
    shellFailures_.clear();
    auto fail = [&](const std::string& what) {
        shellFailures_.push_back(what);
        std::fprintf(stderr, "zolven: %s\n", what.c_str());
    };
    // The document belongs to this function, not to docs_, and goes away when it returns.
    ZVResult<std::unique_ptr<ZVDesignFileDoc>> opened = ZVDesignFileDoc::OnOpenDocument(file, false);
    if (!opened) {
        fail(opened.error().message);
        shellStatus_ = 1;
        return;
    }
    ZVDesignFileDoc& doc = **opened;
    const std::string stem = std::filesystem::path(file).stem().string();
    const std::vector<std::string> parts = doc.GetPartsList();
    for (const std::string& name : parts) {
        ZVResult<ZVPartDoc*> part = doc.OnOpenPart(name);
        ZVStatus printed = part ? ZVStatus() : ZVStatus(part.error());
        if (part) {
            // A bare "pdf:" without a folder does not count. For the file a/gear.x and the part
            // Part1, "pdf:out" writes out/gear-Part1.pdf.
            if (printer.rfind("pdf:", 0) == 0 && printer.size() > 4) {
                const ZVResult<ZVPrintConfig> config = ZVPartPrint::Config({});
                printed =
                    !config ? ZVStatus(config.error())
                            : ZVPartPrint::ToPdf(**part, printer.substr(4) + "/" + stem + "-" + name + ".pdf",
                                                 *config, QPageSize(QPageSize::A4),
                                                 ZVPartPrint::Inserts(doc.GetPathName(), name));
            } else if (shellPrinter_) {
                printed = shellPrinter_(**part, doc.GetPathName(), name, printer);
            } else {
                printed =
                    ZVError{kZVNotSupported, printer.empty() ? "there is no printer to print on"
                                                             : "there is no printer \"" + printer + "\""};
            }
            (void)doc.OnClosePart(name, true);
        }
        // One failed part does not end the loop, but it makes the final status 1. A file without
        // parts ends with 0.
        if (!printed) fail("the part " + name + " could not be printed: " + printed.error().message);
    }
    shellStatus_ = shellFailures_.empty() ? 0 : 1;
}
