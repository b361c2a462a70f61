// ZVPartDoc: the controllers that extension modules register, the routing of commands and window
// messages through them, and the part pointers that must not outlive the document.
#include "entities/document/ZVPartDoc.h"

#include <algorithm>

namespace {
struct ControllerClassEntry {
    std::string name;
    ZVPartDoc::ControllerClass factory;
};
// A static inside the function is built on first use, so a module may register during its own
// static initialisation, whatever the order of the source files.
std::vector<ControllerClassEntry>& ControllerClasses() {
    static std::vector<ControllerClassEntry> classes;
    return classes;
}
ZVPartDoc::ControllerClass& DatabaseControllerClass() {
    static ZVPartDoc::ControllerClass factory;
    return factory;
}
ZVPartDoc::ControllerClass& PartControllerClass() {
    static ZVPartDoc::ControllerClass factory;
    return factory;
}
ZVPartDoc::CommandPoster g_poster = nullptr;
}  // namespace

// Names are not checked for duplicates: registering one twice gives each new set of controllers
// two of them.
void ZVPartDoc::AddControllerClass(const std::string& name, ControllerClass factory) {
    ControllerClasses().push_back({name, std::move(factory)});
}

// Removes the first entry of that name and ignores an unknown one. Controllers already created
// stay with their documents.
void ZVPartDoc::RemoveControllerClass(const std::string& name) {
    auto& classes = ControllerClasses();
    auto it = std::find_if(classes.begin(), classes.end(), [&](const auto& c) { return c.name == name; });
    if (it != classes.end()) classes.erase(it);
}

void ZVPartDoc::SetDatabaseControllerClass(ControllerClass factory) {
    DatabaseControllerClass() = std::move(factory);
}

void ZVPartDoc::SetPartControllerClass(ControllerClass factory) {
    PartControllerClass() = std::move(factory);
}

void ZVPartDoc::CreateControllers() {
    auto add = [this](const ControllerClass& factory) {
        // An unset factory, or one that returns null, adds no controller and leaves no gap in the
        // list.
        std::unique_ptr<ZVController> controller = factory ? factory() : nullptr;
        if (!controller) return;
        controller->SetPartDoc(this);
        controllers_.push_back(std::move(controller));
    };
    // The part's own commands come first: modules' controllers cannot take them.
    add(PartControllerClass());
    for (const ControllerClassEntry& c : ControllerClasses()) add(c.factory);
    // The database's controller comes last, so that modules' controllers may take its commands.
    add(DatabaseControllerClass());
}

// The first taker ends the search, so the order set in CreateControllers decides who wins.
// extDocs_ are asked only after every controller has declined.
bool ZVPartDoc::OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) {
    for (const auto& c : controllers_)
        if (c->OnCmdMsg(id, code, ui)) return true;
    for (const auto& x : extDocs_)
        if (x->OnCmdMsg(id, code, ui)) return true;
    return false;
}

// Window messages go to the controllers only; extDocs_ are not asked.
bool ZVPartDoc::OnWndMsg(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                         std::intptr_t* result) {
    for (const auto& c : controllers_)
        if (c->OnWndMsg(message, wParam, lParam, result)) return true;
    return false;
}

// Button numbers count from 256 and the result is cut to 16 bits: 256 posts 0, 300 posts 44, and
// 255 would wrap to 65535. Without a poster the press is dropped.
void ZVPartDoc::OnAppButton(int n) {
    if (g_poster) g_poster(static_cast<unsigned>(n - 256) & 0xFFFFu);
}

void ZVPartDoc::SetCommandPoster(CommandPoster poster) {
    g_poster = poster;
}

// A pointer that is not listed is ignored.
void ZVPartDoc::UnregisterPart(ZVPartBase* ptr) {
    auto it = std::find(partPtrs_.begin(), partPtrs_.end(), ptr);
    if (it != partPtrs_.end()) partPtrs_.erase(it);
}
