/*
 * Registers three handlers with the part controller and does their work inside controller.Run,
 * starting from the controller's part and doing nothing without one. The two reports share one
 * path: ask for a file name, open the file, write, close, and show a warning box if opening or
 * closing failed. The properties path gathers page names from a fixed list and from the registered
 * providers, runs the sheet and stores the page it closed on in s_lastPropertiesPage. Providers
 * therefore have to be added before the sheet is shown for their pages to be in it.
 */
#include "doccmd/ZVReportCommands.h"

#include "app/commands/ZVPartController.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "doccmd/ZVDocDialogs.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/drawing/ZVLayout.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVRes.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <utility>
#include <vector>

// A zero-based index into the list from PropertiesPages, not a page name, so it means another page
// if the order of that list changes.
int ZVReportCommands::s_lastPropertiesPage = 0;

namespace {
constexpr const char* kRule = "================================================\n";

// The list is built on first call, so a provider may be added even while other static objects are
// still being constructed.
std::vector<ZVReportCommands::PagesProvider>& Providers() {
    static std::vector<ZVReportCommands::PagesProvider> providers;
    return providers;
}
}  // namespace

void ZVReportCommands::AddPagesProvider(PagesProvider provider) {
    // An empty std::function would throw when called, so it is dropped here. Nothing checks for
    // duplicates: a provider added twice is run twice.
    if (provider) Providers().push_back(std::move(provider));
}

void ZVReportCommands::ClearPagesProviders() {
    Providers().clear();
}

void ZVReportCommands::Install() {
    // Withdrawing first lets Install be called again without stacking a second registration on the
    // first.
    Uninstall();
    ZVPartController::ProvideCommands(kProperties, kProperties, &OnProperties);
    ZVPartController::ProvideCommands(kLevelReport, kLevelReport, &OnLevelReport);
    ZVPartController::ProvideCommands(kRefTreeReport, kRefTreeReport, &OnRefTreeReport);
}

void ZVReportCommands::Uninstall() {
    ZVPartController::WithdrawCommands(kProperties, kProperties);
    ZVPartController::WithdrawCommands(kLevelReport, kLevelReport);
    ZVPartController::WithdrawCommands(kRefTreeReport, kRefTreeReport);
}

namespace {

// Appends the lines of one database, then recurses into the part behind each reference. The chain
// holds just the databases between the root and this one, not all those visited, so a part used by
// two siblings is listed under both while a loop still ends. If A refers to B and B to A, the
// output is B's line, A's line one tab deeper, and then the call for A returns because A is in the
// chain.
void RefTreeLines(const ZVDatabase* db, int depth, std::vector<const ZVDatabase*>& chain, std::string& out) {
    if (!db || std::find(chain.begin(), chain.end(), db) != chain.end()) return;
    chain.push_back(db);
    // A negative depth has to become 0 before the cast, which would otherwise turn it into an
    // enormous string length.
    const std::string indent(static_cast<std::size_t>(std::max(depth, 0)), '\t');
    for (GAtom* a : db->ref_list().elements()) {
        // The list can hold other kinds of elements; the cast gives null for those and they are
        // skipped.
        const auto* ref = dynamic_cast<const ZVPartRef*>(a);
        if (!ref) continue;
        std::string path = ZVPartRef::InternalToUserPath(ref->GetReferencedPart());
        std::replace(path.begin(), path.end(), '#', '\t');
        out += indent + ref->GetName() + "\t" + path + "\n";
        // A reference without a document still has its own line; the recursion gets null and
        // returns at once.
        const ZVPartDoc* shown = ref->GetPartRefDoc();
        RefTreeLines(shown ? shown->GetDatabase() : nullptr, depth + 1, chain, out);
    }
    // Has to match the push above: a database left in the chain would be taken for a loop when a
    // later sibling refers to it.
    chain.pop_back();
}

}  // namespace

std::string ZVReportCommands::PartRefTreeText(const ZVDatabase* db, int depth) {
    std::string out;
    std::vector<const ZVDatabase*> chain;
    RefTreeLines(db, depth, chain, out);
    return out;
}

void ZVReportCommands::OnRefTreeReport(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        const auto chosen = ZVDocDialogs::AskSaveFile(*doc, "PartRefTree", "txt", kReportFilter, id);
        if (!chosen) return;
        ZVStdioFile file;
        ZVStatus status = file.Open(chosen->path);
        if (status.ok()) {
            file.WriteString(PartRefTreeText(doc->GetDatabase()));
            // The status of Close replaces that of Open, so the one check below reports a failure
            // of either.
            status = file.Close();
        }
        if (!status.ok())
            ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, "%1", {status.error().message});
    });
}

std::vector<std::string> ZVReportCommands::PropertiesPages(ZVPartDoc& doc) {
    // The design file's summary and user properties, the part's, its settings, the solids options.
    std::vector<std::string> pages = {"ZVPartProperties:file", "ZVUserProperties:file",
                                      "ZVPartProperties:part", "ZVUserProperties:part",
                                      "ZVPartSettings",        "CSolidsFilePropertiesPage"};
    // Providers are handed the same growing vector, so a later one sees the pages added by those
    // before it.
    for (const PagesProvider& provider : Providers())
        if (provider) provider(doc, pages);
    return pages;
}

void ZVReportCommands::ShowFileProperties(ZVPartDoc& doc) {
    ZVDocDialogs::Sheet sheet;
    const ZVDesignFileDoc* file = doc.GetParentDoc();
    sheet.caption = file ? file->GetPathName() : std::string();
    // A part without a parent file, or one whose file has an empty path, is captioned with its own
    // title.
    if (sheet.caption.empty()) sheet.caption = doc.GetTitle();
    sheet.firstPage = s_lastPropertiesPage;
    sheet.pages = PropertiesPages(doc);
    // The pages apply their own changes on OK; the sheet keeps where it was closed.
    if (const auto closed = ZVDocDialogs::RunSheet(doc, kProperties, sheet)) {
        // The index is kept within the pages of this sheet: with six pages last is 5, so a
        // reported 7 is stored as 5 and -1 as 0. When RunSheet returns nothing, the remembered
        // page stays as it was.
        const int last = static_cast<int>(sheet.pages.size()) - 1;
        s_lastPropertiesPage = closed->activePage < 0      ? 0
                               : closed->activePage > last ? last
                                                           : closed->activePage;
    }
}

void ZVReportCommands::OnProperties(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        // The sheet is for the part GetDoc(true) answers, which may be one edited in context,
        // whereas the two reports use the controller's part itself.
        if (ZVPartDoc* shown = doc ? doc->GetDoc(true) : nullptr) ShowFileProperties(*shown);
    });
}

void ZVReportCommands::OnLevelReport(ZVPartController& controller, unsigned id) {
    (void)controller.Run(id, [&] {
        ZVPartDoc* doc = controller.GetPartDoc();
        if (!doc) return;
        const auto chosen = ZVDocDialogs::AskSaveFile(*doc, "LevelTextOut", "txt", kReportFilter, id);
        if (!chosen) return;
        ZVStdioFile file;
        ZVStatus status = file.Open(chosen->path);
        if (status.ok()) {
            {
                // The inner braces end this object's life right after the title, before the rule
                // and the level lines are written.
                ZVRes language;
                file.WriteString(ZVWinApp::LoadString(kReportTitle));
                file.WriteString("\n");
            }
            file.WriteString(kRule);
            // An active layout takes precedence over the part's database; with neither, the file
            // holds just the title and the rule.
            if (const ZVLayout* layout = doc->GetActiveLayout())
                layout->TextOutA(file);
            else if (ZVDatabase* db = doc->GetDatabase())
                db->TextOutA(file);
            status = file.Close();
        }
        if (!status.ok())
            ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, "%1", {status.error().message});
    });
}
