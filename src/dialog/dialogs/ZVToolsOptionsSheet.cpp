#include "dialog/dialogs/ZVToolsOptionsSheet.h"

#include "services/ZVWinApp.h"

#include <QTabWidget>

#include <map>
#include <string>

namespace {
std::map<int, ZVToolsOptionsSheet::PageMaker>& Makers() {
    static std::map<int, ZVToolsOptionsSheet::PageMaker> makers;
    return makers;
}
int g_nextNumber = 1;
int g_lastPage = 0;

// The command's name: its text after the line break.
std::string Caption() {
    std::string text = ZVWinApp::LoadString(ZVToolsOptionsSheet::kCommand);
    const std::size_t lf = text.find('\n');
    return lf == std::string::npos ? text : text.substr(lf + 1);
}
}  // namespace

int ZVToolsOptionsSheet::RegisterPage(PageMaker maker) {
    if (!maker) return 0;
    Makers()[g_nextNumber] = std::move(maker);
    return g_nextNumber++;
}

void ZVToolsOptionsSheet::UnregisterPage(int number) {
    Makers().erase(number);
}

int ZVToolsOptionsSheet::LastActivePage() {
    return g_lastPage;
}

ZVToolsOptionsSheet::ZVToolsOptionsSheet(QWidget* parent)
    : ZVStickySheet(Caption().c_str(), "ToolsOptions", parent, unsigned(g_lastPage)) {
    for (const auto& [number, maker] : Makers()) {
        QString title;
        if (QWidget* page = maker(title)) AddPage(page, title);
    }
    if (g_lastPage < Pages()->count()) Pages()->setCurrentIndex(g_lastPage);
    connect(Pages(), &QTabWidget::currentChanged, this, [](int index) {
        if (index >= 0) g_lastPage = index;
    });
}
