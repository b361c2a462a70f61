/*
 * Moves the selection settings between the page's fields and the places that keep them. Load fills
 * the fields, and Apply checks the numbers and then writes everything back through the smart
 * cursor, the stored settings and the shortcut table. That table is reached through a hook shared
 * by every instance: ChooseToggleKey looks in it for clashes, and Apply rebinds the toggle command
 * there. Load comes before Apply, because Apply compares the toggle key with the one loaded.
 */
#include "select/ZVSelectionOptions.h"

#include "app/frame/ZVMainFrameCore.h"
#include "app/frame/ZVShortcutTable.h"
#include "app/frame/ZVWinKeys.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <cmath>

namespace {
namespace K = ZVOptionKeys;
using S = ZVSelectionOptions;
constexpr const char* kSection = "Misc";
const K::Bool keyUseChain{kSection, "UseChainTol", false};
const K::Double keyChain{kSection, "ChainTol", S::kDefaultTol, S::kMinTol, S::kMaxTol};
const K::Bool keySelList{kSection, "SelectionList", true};

std::function<ZVShortcutTable*()>& TableHook() {
    static std::function<ZVShortcutTable*()> hook;
    return hook;
}
std::function<void()>& ChangedHook() {
    static std::function<void()> hook;
    return hook;
}

// Both ends count as inside, so a radius of exactly 10.0 passes; NaN and infinities fail.
bool InRange(double v, double lo, double hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

using Enable = void (*)(bool);
using Is = bool (*)();
// The order must match the snaps array, since Load and Apply pair the two by index: snaps[3], for
// example, is the end snap.
constexpr std::array<std::pair<Enable, Is>, 9> kSnaps{{
    {&ZVSmartCur::EnableEnt, &ZVSmartCur::IsEntEnabled},
    {&ZVSmartCur::EnablePos, &ZVSmartCur::IsPosEnabled},
    {&ZVSmartCur::EnablePnt, &ZVSmartCur::IsPntEnabled},
    {&ZVSmartCur::EnableEnd, &ZVSmartCur::IsEndEnabled},
    {&ZVSmartCur::EnableCtr, &ZVSmartCur::IsCtrEnabled},
    {&ZVSmartCur::EnableMid, &ZVSmartCur::IsMidEnabled},
    {&ZVSmartCur::EnableQuad, &ZVSmartCur::IsQuadEnabled},
    {&ZVSmartCur::EnableX3d, &ZVSmartCur::IsX3dEnabled},
    {&ZVSmartCur::EnableX2d, &ZVSmartCur::IsX2dEnabled},
}};
}  // namespace

void ZVSelectionOptions::SetShortcuts(std::function<ZVShortcutTable*()> table,
                                      std::function<void()> changed) {
    TableHook() = std::move(table);
    ChangedHook() = std::move(changed);
}

bool ZVSelectionOptions::ChooseToggleKey(unsigned short key) {
    const ZVShortcutTable* table = TableHook() ? TableHook()() : nullptr;
    // Without a table nothing counts as bound, and 0 means the key is free. A key already bound to
    // the toggle command is no clash, so choosing the current key again succeeds.
    const unsigned bound = table ? table->Find(ZVWinKeys::kVirtKey, key) : 0;
    if (bound != 0 && bound != kToggleCommand) {
        std::string description;
        const ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!frame || !frame->GetFunctionText(bound, description) || description.empty())
            description = ZVWinApp::LoadString(kNoDescription);
        // Only the first line of the command's text is shown. Without a newline, find returns npos
        // and substr keeps the whole text.
        description = description.substr(0, description.find('\n'));
        (void)ZVWinApp::DoMessageBox(ZVWinApp::LoadString(kKeyInUse) + "\n" + description,
                                     ZVMB::OK | ZVMB::IconError);
        return false;
    }
    // Only the field changes here; the binding waits for Apply.
    toggleKey = key;
    return true;
}

void ZVSelectionOptions::Load() {
    for (std::size_t i = 0; i < kSnaps.size(); ++i) snaps[i] = kSnaps[i].second();
    tooltip = ZVSmartCur::IsTooltipEnabled();
    ownFont = ZVSmartCur::GetTooltipFont(&font, &background, &text);
    selProx = ZVSmartCur::GetSelProx();
    toggleKey = loadedToggleKey_ = ZVSmartCur::GetToggleKey();
    useChainTol = K::Read(keyUseChain);
    chainTol = K::Read(keyChain);
    // The restrict check is not stored: a stored 0 turns it off.
    const double stored = ZVWinApp::GetSetting(kSection, "RestrictTol", kDefaultTol);
    restrict = stored != 0.0;
    // The field gets a usable tolerance in each case: a stored 0 gives check off and 0.0002, a
    // stored 1e11 gives check on and 0.0002.
    restrictTol = restrict && InRange(stored, kMinTol, kMaxTol) ? stored : kDefaultTol;
    selectionList = ZVWinApp::IsSelListEnabled();
}

bool ZVSelectionOptions::IsEnabled(int id) const {
    switch (id) {
        case kChainTol:
            return useChainTol;
        case kRestrictTol:
            return restrict;
        case kFontDefault:
        case kFontOwn:
            return tooltip;
        case kFontButton:
        case kFontText:
        case kFontLabel:
        case kFontSizeLabel:
        case kBackground:
        case kTextColor:
            return tooltip && ownFont;
        default:
            return true;
    }
}

bool ZVSelectionOptions::Apply() {
    // The checks stand before the first setter, so a refused page leaves no setting half applied.
    // The restrict tolerance matters only while its check is on, as 0 is stored otherwise.
    if (!InRange(selProx, 0.0, kMaxProx) || !InRange(chainTol, kMinTol, kMaxTol) ||
        (restrict && !InRange(restrictTol, kMinTol, kMaxTol)))
        return false;
    // Each setter acts (stores and records) only when its value changes.
    for (std::size_t i = 0; i < kSnaps.size(); ++i)
        if (kSnaps[i].second() != snaps[i]) kSnaps[i].first(snaps[i]);
    if (ZVSmartCur::IsTooltipEnabled() != tooltip) ZVSmartCur::EnableTooltip(tooltip);
    ZVSmartCur::SetTooltipFont(ownFont, &font, &background, &text);
    ZVSmartCur::SetSelProx(selProx);
    ZVSmartCur::SetToggleKey(toggleKey);
    if (toggleKey != loadedToggleKey_) {
        if (ZVShortcutTable* table = TableHook() ? TableHook()() : nullptr) {
            auto& entries = table->Entries();
            for (auto it = entries.begin(); it != entries.end(); ++it)
                if (it->cmd == kToggleCommand) {
                    // Erasing invalidates the iterator, so the loop must end here.
                    entries.erase(it);
                    break;
                }
            table->Assign(ZVWinKeys::kVirtKey, toggleKey, static_cast<std::uint16_t>(kToggleCommand));
            if (ChangedHook()) ChangedHook()();
        }
        // A second Apply without a new Load then compares with the key just applied and does not
        // rebind it.
        loadedToggleKey_ = toggleKey;
    }
    K::Write(keyUseChain, useChainTol);
    K::Write(keyChain, chainTol);
    (void)ZVWinApp::PutSetting(kSection, "RestrictTol", restrict ? restrictTol : 0.0, kDefaultTol);
    ZVWinApp::EnableSelList(selectionList);
    K::Write(keySelList, selectionList);
    return true;
}
