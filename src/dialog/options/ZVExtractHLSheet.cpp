/*
 * Asks how to extract visible and hidden lines, with one page of options and an attribute page for
 * each group of lines. Run shows the sheet and, on OK, turns the pages into the options and
 * targets the command works with. pages_ is indexed by group, and a group without a page means
 * that it was not asked for; Targets and ExtractionOptions both go by that. Register has to be
 * called before the command can show the sheet.
 */
#include "dialog/options/ZVExtractHLSheet.h"

#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVWinApp.h"
#include "solids/ZVExtractHLCommand.h"

#include <string>
#include "dialog/options/CPHLOptionsPage.h"

namespace {
using E = ZVHiddenLineExtraction;

// One attribute page: its group, the name its settings are stored under, and the title of its tab.
struct PageLook {
    E::Group group;
    const char* name;
    const char* title;
};
// In the order the sheet shows them.
constexpr PageLook kPages[] = {
    {E::kVisible, "PHLVis", "Visible"},
    {E::kHidden, "PHLHid", "Hidden"},
    {E::kExterior, "PHLExt", "Extension"},
    {E::kVisibleTangent, "PHLVisTan", "Visible Tangent"},
    {E::kHiddenTangent, "PHLHidTan", "Hidden Tangent"},
};
constexpr unsigned char kHiddenStyle = 2;  // broken lines, as a drawing view's
// Marks that a hidden page has been accepted once. While it is missing, reading it gives -1 and
// the page starts from the broken style.
constexpr const char* kStyleChosen = "StyleChosen";

bool IsHiddenGroup(E::Group group) {
    return group == E::kHidden || group == E::kHiddenTangent;
}
}  // namespace

ZVExtractHLSheet::ZVExtractHLSheet(bool hidden, ZVPartDoc* document, QWidget* parent)
    : ZVStickySheet(hidden ? "Extract Visible and Hidden Lines" : "Extract Visible Lines", "ExtractHL",
                    parent) {
    options_ = new CPHLOptionsPage;
    options_->Options().Load();  // also for a sheet an input script answers without showing it
    AddPage(options_, options_->Caption());
    for (const PageLook& look : kPages) {
        // Without hidden lines both hidden groups are left out, and three of the five pages
        // remain.
        if (!hidden && IsHiddenGroup(look.group)) continue;
        auto* page = new ZVAttrPage(0, document, "");
        page->SetFillShown(false);
        page->SetRegistryName(look.name);
        // The hidden pages start from line style 2 until a choice of their own is stored (which
        // done() stores even where it is the attribute pages' own default, "not set").
        const std::string section = ZVAttrRules::SettingsSection(look.name);
        if (IsHiddenGroup(look.group) && ZVWinApp::GetSetting(section.c_str(), kStyleChosen, -1) == -1) {
            page->Values().setStyle = true;
            page->Values().style = ZVAttrRules::StyleIndex(kHiddenStyle);
        }
        pages_[look.group] = page;
        AddPage(page, QString::fromLatin1(look.title));
    }
}

// One target for each group, at the group's index. The level is the one chosen on the page if that
// setting is on and the level is found, otherwise the fallback, which may be null.
std::array<ZVHiddenLineExtraction::Target, ZVHiddenLineExtraction::kGroupCount> ZVExtractHLSheet::Targets(
    ZVLevel* fallback) const {
    std::array<E::Target, E::kGroupCount> targets{};
    for (int g = 0; g < E::kGroupCount; ++g) {
        ZVAttrPage* page = pages_[g];
        // A group without a page keeps its empty target, so the other groups stay at their own
        // index.
        if (!page) continue;
        page->GetAttribs(targets[g].attrib);
        ZVLevel* chosen = page->Values().setLevel ? page->GetLevel() : nullptr;
        targets[g].level = chosen ? chosen : fallback;
    }
    return targets;
}

void ZVExtractHLSheet::done(int result) {
    if (result == QDialog::Accepted) {
        // A page that refuses its values keeps the sheet open, with none of the settings below
        // written. The pages are applied first because those settings are read from their values.
        if (!ZVPropertyPage::ApplyPages(*Pages())) return;
        for (const PageLook& look : kPages)
            if (IsHiddenGroup(look.group) && pages_[look.group]) {
                const std::string section = ZVAttrRules::SettingsSection(look.name);
                (void)ZVWinApp::PutSetting(section.c_str(), kStyleChosen, 1, -1);
                (void)ZVWinApp::PutSetting(section.c_str(), "SetStyle",
                                           pages_[look.group]->Values().setStyle ? 1 : 0, -1);
                (void)ZVWinApp::PutSetting(section.c_str(), "Style", pages_[look.group]->Values().style, -1);
            }
    }
    ZVStickySheet::done(result);
}

ZVHiddenLineExtraction::Options ZVExtractHLSheet::ExtractionOptions() const {
    const ZVExtractHLOptions& o = options_->Options();
    E::Options options;
    // Hidden lines were asked for exactly when the constructor made the hidden page.
    options.hidden = pages_[E::kHidden] != nullptr;
    options.tangent = o.tangent;
    options.flatten = o.flatten;
    // Method 0 is the precise one; any other method is not.
    options.precise = o.method == 0;
    options.curveResolution = o.curveRes;
    return options;
}

// Fills choice only on OK and returns false otherwise, leaving it untouched.
bool ZVExtractHLSheet::Run(ZVPartDoc& document, bool hidden, ZVExtractHLChoice& choice) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    // Without a main frame, or if its window is not a QWidget, the sheet has no parent.
    ZVExtractHLSheet sheet(hidden, &document, frame ? dynamic_cast<QWidget*>(&frame->Window()) : nullptr);
    if (sheet.exec() != QDialog::Accepted) return false;
    choice.options = sheet.ExtractionOptions();
    // No fallback is given, so a null level tells the command that none was chosen.
    choice.targets = sheet.Targets(nullptr);
    return true;
}

void ZVExtractHLSheet::Register() {
    // Run is static, so no sheet exists until the command calls it.
    ZVExtractHLCommand::SetSheetRunner(&ZVExtractHLSheet::Run);
}
