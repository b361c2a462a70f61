#include "dialog/dialogs/ZVToolsOptionsSheet.h"

#include "dialog/framework/ZVPropertyPage.h"
#include "services/ZVWinApp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <map>
#include <string>

namespace {
struct Registered {
    int tab;  // 0 for a module's page
    ZVToolsOptionsSheet::PageMaker maker;
};
std::map<int, Registered>& Makers() {
    static std::map<int, Registered> makers;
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
    Makers()[g_nextNumber] = Registered{0, std::move(maker)};
    return g_nextNumber++;
}

int ZVToolsOptionsSheet::RegisterPage(BuiltinTab tab, PageMaker maker) {
    if (!maker || tab < kStartupTab || tab > kMiscTab) return 0;
    for (const auto& [number, page] : Makers())
        if (page.tab == tab) return 0;
    Makers()[g_nextNumber] = Registered{tab, std::move(maker)};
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
    // The program's pages by tab, then the modules' in the order they came.
    std::vector<const Registered*> order;
    for (const auto& [number, page] : Makers()) order.push_back(&page);
    std::stable_sort(order.begin(), order.end(), [](const Registered* a, const Registered* b) {
        return (a->tab == 0 ? kMiscTab + 1 : a->tab) < (b->tab == 0 ? kMiscTab + 1 : b->tab);
    });
    for (const Registered* registered : order) {
        QString title;
        if (QWidget* page = registered->maker(title)) AddPage(page, title);
    }
    if (g_lastPage < Pages()->count()) Pages()->setCurrentIndex(g_lastPage);
    // Wide enough for every tab, so that no page hides behind scroll arrows; on a screen too
    // narrow for that, as wide as the screen, the tabs sharing the room with shortened titles.
    QTabBar* bar = Pages()->tabBar();
    bar->setUsesScrollButtons(false);
    bar->setElideMode(Qt::ElideRight);
    const int tabs = bar->sizeHint().width();  // all tabs side by side at full length
    const QSize hint = sizeHint();
    const int frame = Pages()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Pages());
    int width = std::max(hint.width(), tabs + hint.width() - Pages()->sizeHint().width() + 2 * frame + 4);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width());
    resize(width, hint.height());
    connect(Pages(), &QTabWidget::currentChanged, this, [](int index) {
        if (index >= 0) g_lastPage = index;
    });
}

void ZVToolsOptionsSheet::accept() {
    if (!ZVPropertyPage::ApplyPages(*Pages())) return;
    ZVStickySheet::accept();
}

void ZVToolsOptionsSheet::reject() {
    ZVPropertyPage::CancelPages(*Pages());
    ZVStickySheet::reject();
}
