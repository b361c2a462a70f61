/*
 * Builds a tabbed sheet from a list of page names and reports which requested page was in front
 * when it closed. Names without a page get no tab, so tab numbers and request indices can differ;
 * requestIndex_ holds one entry per tab to translate back. Run goes from request to answer this
 * way, while RunForFile shows a design file's two pages. OK passes through accept, which applies
 * the pages before the sheet may close.
 */
#include "dialog/options/ZVFilePropertiesSheet.h"

#include "app/documents/ZVDesignFileDoc.h"
#include "dialog/options/CSolidsFilePropertiesPage.h"
#include "dialog/framework/ZVPropertyPage.h"
#include "dialog/options/ZVPartProperties.h"
#include "dialog/options/ZVPartSettings.h"
#include "dialog/options/ZVUserProperties.h"

#include <QTabWidget>

namespace {
using Mode = ZVPropertyModels::Mode;
}  // namespace

namespace {
// Has to list the same names as MakePage: FirstTab counts tabs with it before the pages exist, and
// a name known to just one of them would shift the opening tab.
bool HasPage(const std::string& name) {
    for (const char* known : {"ZVPartProperties:file", "ZVPartProperties:part", "ZVUserProperties:file",
                              "ZVUserProperties:part", "ZVPartSettings", "CSolidsFilePropertiesPage"})
        if (name == known) return true;
    return false;
}

// The tab of the request's first page: that of the last page made at or before it.
unsigned FirstTab(const ZVDocDialogs::Sheet& request) {
    // Starting at -1 makes the first known page tab 0. For known, unknown, known, a firstPage of 1
    // gives tab 0 and a firstPage of 2 gives tab 1.
    int tab = -1;
    for (std::size_t i = 0; i < request.pages.size() && static_cast<int>(i) <= request.firstPage; ++i)
        if (HasPage(request.pages[i])) ++tab;
    return tab < 0 ? 0u : static_cast<unsigned>(tab);
}
}  // namespace

QWidget* ZVFilePropertiesSheet::MakePage(ZVPartDoc& doc, const std::string& name) {
    if (name == "ZVPartProperties:file") return new ZVPartProperties(doc, Mode::File);
    if (name == "ZVPartProperties:part") return new ZVPartProperties(doc, Mode::Part);
    if (name == "ZVUserProperties:file") return new ZVUserProperties(doc, Mode::File);
    if (name == "ZVUserProperties:part") return new ZVUserProperties(doc, Mode::Part);
    if (name == "ZVPartSettings") return new ZVPartSettings(doc);
    if (name == "CSolidsFilePropertiesPage") return new CSolidsFilePropertiesPage(doc);
    return nullptr;
}

ZVFilePropertiesSheet::ZVFilePropertiesSheet(ZVPartDoc& doc, const ZVDocDialogs::Sheet& request,
                                             QWidget* parent)
    : ZVStickySheet(request.caption.c_str(), "FileProperties", parent, FirstTab(request)) {
    for (std::size_t i = 0; i < request.pages.size(); ++i) {
        QWidget* page = MakePage(doc, request.pages[i]);
        // Skipped before the index is recorded, so requestIndex_ stays in step with the tabs.
        if (!page) continue;
        requestIndex_.push_back(static_cast<int>(i));
        const auto* property = dynamic_cast<ZVPropertyPage*>(page);
        AddPage(page, property ? property->Caption() : QString());
    }
}

ZVFilePropertiesSheet::ZVFilePropertiesSheet(ZVDesignFileDoc& file, QWidget* parent)
    : ZVStickySheet(file.GetPathName().c_str(), "FileProperties", parent) {
    for (ZVPropertyPage* page :
         std::initializer_list<ZVPropertyPage*>{new ZVPartProperties(file), new ZVUserProperties(file)}) {
        requestIndex_.push_back(static_cast<int>(requestIndex_.size()));
        AddPage(page, page->Caption());
    }
}

bool ZVFilePropertiesSheet::RunForFile(ZVDesignFileDoc& file) {
    ZVFilePropertiesSheet dialog(file);
    return dialog.exec() == QDialog::Accepted;
}

int ZVFilePropertiesSheet::ActiveRequestPage() const {
    const int tab = Pages()->currentIndex();
    // Without a current tab the answer is page 0.
    return tab >= 0 && tab < static_cast<int>(requestIndex_.size()) ? requestIndex_[tab] : 0;
}

void ZVFilePropertiesSheet::accept() {
    if (!ZVPropertyPage::ApplyPages(*Pages())) return;
    ZVStickySheet::accept();
}

std::optional<ZVDocDialogs::SheetAnswer> ZVFilePropertiesSheet::Run(ZVPartDoc& doc, unsigned,
                                                                    const ZVDocDialogs::Sheet& sheet) {
    ZVFilePropertiesSheet dialog(doc, sheet);
    ZVDocDialogs::SheetAnswer answer;
    answer.ok = dialog.exec() == QDialog::Accepted;
    answer.activePage = dialog.ActiveRequestPage();
    return answer;
}
