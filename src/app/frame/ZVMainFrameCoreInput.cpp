// ZVMainFrameCore: the mouse map (mouse buttons that issue commands, and press a modal dialog's
// buttons) and the keyboard blocking that keeps the accelerators away from a focused control.
#include "app/frame/ZVMainFrameCore.h"

#include "app/frame/ZVConvBarInterface.h"
#include "app/frame/ZVFrameWindow.h"
#include "services/ZVWinApp.h"

#include <cstdint>

namespace {
constexpr unsigned kRightButton = 2;
constexpr unsigned kShift = 4, kCtrl = 8;
constexpr unsigned kBarFirst = 43537, kBarLast = 43550;
constexpr unsigned kAccept = 43548, kBackup = 43549, kEscape = 43550;

// Win32 virtual-key codes of the keys the blocking rules name.
constexpr unsigned VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_LEFT = 0x25, VK_DOWN = 0x28,
                   VK_DELETE = 0x2E, VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F12 = 0x7B;

std::uint32_t ReadLE32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
void WriteLE32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
}  // namespace

const ZVMainFrameCore::MouseMap& ZVMainFrameCore::DefaultMouseMap() {
    static const MouseMap map = {{2, kAccept}, {16, kBackup}, {10, 43547}};
    return map;
}

unsigned ZVMainFrameCore::MouseKeyFor(int buttonChoice, bool shift, bool ctrl) {
    static constexpr unsigned kButtons[] = {16, kRightButton, 32, 64};
    if (buttonChoice < 0 || buttonChoice > 3) return 0;
    return kButtons[buttonChoice] | (shift ? kShift : 0) | (ctrl ? kCtrl : 0);
}

void ZVMainFrameCore::ReadMouseMap() {
    std::vector<unsigned char> bytes;
    // Absent, or not a whole number of (key, command) pairs: damaged or never set, the default.
    if (!ZVWinApp::GetSetting("Misc", "MouseMap", bytes) || bytes.size() < 8 || bytes.size() % 8 != 0) {
        mouseMap_ = DefaultMouseMap();
        return;
    }
    mouseMap_.clear();
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        const std::uint32_t key = ReadLE32(&bytes[i]);
        // A zero key is the mark of an empty map (a pair of zeros), never a binding.
        if (key != 0) mouseMap_[key] = ReadLE32(&bytes[i + 4]);
    }
}

void ZVMainFrameCore::SetMouseMap(const MouseMap& map) {
    mouseMap_ = map;
    std::vector<unsigned char> bytes;
    for (const auto& [key, id] : mouseMap_) {
        WriteLE32(bytes, key);
        WriteLE32(bytes, id);
    }
    // An empty map is stored as one pair of zeros, so that it stays empty instead of becoming the default.
    if (bytes.empty()) bytes.assign(8, 0);
    ZVWinApp::PutSetting("Misc", "MouseMap", bytes);
}

void ZVMainFrameCore::UpdateAccelBlock() {
    accelMask_ = (ZVWinApp::GetSetting("Misc", "DisableShift", true) ? 1 : 0) |
                 (ZVWinApp::GetSetting("Misc", "DisableCtrl", false) ? 2 : 0) |
                 (ZVWinApp::GetSetting("Misc", "DisableAlt", false) ? 4 : 0);
}

ZVS::AccelBlockState ZVMainFrameCore::SetAccelState(ZVS::AccelBlockState state) {
    const ZVS::AccelBlockState previous = accelState_;
    accelState_ = state;
    return previous;
}

unsigned ZVMainFrameCore::PreTranslateMouse(unsigned mouseKey, MouseTarget target) {
    const bool right = (mouseKey & kRightButton) != 0;
    if (right) {
        // Trees and edit fields have context menus of their own.
        if (target == MouseTarget::TreeOrEdit) return 0;
        rightClick_ = false;
    }
    const auto it = mouseMap_.find(mouseKey);
    if (it == mouseMap_.end()) return 0;
    PostCommand(it->second, 0);
    // A bar button with no prompt waiting does nothing useful: the right button then still opens
    // the context menu.
    const bool idleBarButton = it->second >= kBarFirst && it->second <= kBarLast && !inLoop_ &&
                               !window_.ConvBar().ClassicMenuShown();
    if (right && !idleBarButton) rightClick_ = true;
    return it->second;
}

int ZVMainFrameCore::HandleDialogMouse(unsigned mouseKey) {
    const auto it = mouseMap_.find(mouseKey);
    if (it == mouseMap_.end()) return 0;
    if (mouseKey & kRightButton) rightClick_ = true;
    if (it->second == kAccept) return 1;
    if (it->second == kBackup || it->second == kEscape) return 2;
    return 0;
}

bool ZVMainFrameCore::OnContextMenu(bool shift, bool ctrl) {
    if (rightClick_) {
        rightClick_ = false;
        return false;
    }
    if (inLoop_) {
        rightClick_ = false;
        const unsigned key = kRightButton | (shift ? kShift : 0) | (ctrl ? kCtrl : 0);
        if (mouseMap_.count(key)) return false;
    }
    return true;
}

bool ZVMainFrameCore::IsKeyBlocked(unsigned vk, bool shift, bool ctrl, bool alt) const {
    const int state = accelState_;
    if (state == ZVS::AccelNone) return false;
    const bool arrow = vk >= VK_LEFT && vk <= VK_DOWN;
    // While a prompt waits, Enter answers it even after a click in the tree.
    if (state == ZVS::AccelTree && vk == VK_RETURN && inLoop_) return false;
    if (state == ZVS::AccelTree &&
        !(vk == VK_RETURN || vk == VK_SPACE || arrow || vk == VK_DELETE || vk == VK_F2))
        return false;
    if (vk == VK_F1 || (vk >= VK_F3 && vk <= VK_F12)) return false;
    if (vk == VK_ESCAPE && state != ZVS::AccelTreeLabel) return false;
    if ((vk == VK_RETURN || vk == VK_F2) && state != ZVS::AccelTree && state != ZVS::AccelTreeLabel)
        return false;
    if (state == ZVS::AccelPreview) return true;
    const int modifier = shift ? 1 : ctrl ? 2 : alt ? 4 : 0;
    return modifier == 0 || (accelMask_ & modifier) != 0;
}

unsigned ZVMainFrameCore::ToggleKey() const {
    const int key = ZVWinApp::GetSetting("Selection", "ToggleKey", 9);
    return key > 0 && key < 256 ? static_cast<unsigned>(key) : 9u;
}
