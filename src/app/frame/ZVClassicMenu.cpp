#include "app/frame/ZVClassicMenu.h"

#include <cstring>
#include <string_view>

const ZVMenuNode* ZVMenuNode::Submenu(int slot) const {
    if (slot < 0 || std::size_t(slot) >= items.size()) return nullptr;
    const auto* node = std::get_if<std::unique_ptr<ZVMenuNode>>(&items[std::size_t(slot)]);
    return node ? node->get() : nullptr;
}

ZVMenuNode* ZVMenuNode::Submenu(int slot) {
    return const_cast<ZVMenuNode*>(static_cast<const ZVMenuNode*>(this)->Submenu(slot));
}

const ZVMenuCommand* ZVMenuNode::Command(int slot) const {
    if (slot < 0 || std::size_t(slot) >= items.size()) return nullptr;
    return std::get_if<ZVMenuCommand>(&items[std::size_t(slot)]);
}

bool ZVMenuNode::IsEmpty(int slot) const {
    return slot < 0 || std::size_t(slot) >= items.size() ||
           std::holds_alternative<std::monostate>(items[std::size_t(slot)]);
}

namespace ZVClassicMenu {

namespace {

// One tree per program, with the node the buttons show and the nodes above it.
struct MenuState {
    std::unique_ptr<ZVMenuNode> root;
    ZVMenuNode* current = nullptr;
    std::vector<ZVMenuNode*> stack;
};

MenuState& State() {
    static MenuState state;
    return state;
}

void ToRoot() {
    State().stack.clear();
    State().current = nullptr;
}

ZVMenuNode* CurrentNode() {
    return State().current ? State().current : State().root.get();
}

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Adjacent separators count as one; each token trimmed and prefixed with its key label.
std::vector<std::string> Captions(std::string_view text) {
    std::vector<std::string> captions;
    std::size_t from = 0;
    while (captions.size() < std::size_t(ZVMenuNode::kSlots)) {
        from = text.find_first_not_of('|', from);
        if (from == std::string_view::npos) break;
        const std::size_t bar = text.find('|', from);
        const std::string_view token = text.substr(from, bar == std::string_view::npos ? bar : bar - from);
        captions.push_back(KeyLabel(int(captions.size())) + Trimmed(token));
        from = bar;
    }
    return captions;
}

void Place(ZVMenuNode& node, int slot, ZVMenuNode::Item item) {
    if (node.items.size() <= std::size_t(slot)) node.items.resize(std::size_t(slot) + 1);
    node.items[std::size_t(slot)] = std::move(item);
}

// Walks the path but its last character, from the root. Returns 0 with `node` the parent of the
// last slot, or the error result. With `stop`, an empty slot named by the character just before
// the last one, when that character is '1' or 'B', gets an add-in page listing the modules from
// 9 x (its position) - 9 on.
int WalkToParent(std::string_view path, bool stop, ZVMenuNode*& node) {
    node = State().root.get();
    if (!node) return -2;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const char c = path[i];
        const int slot = SlotOf(c);
        if (slot < 0) return -3;
        if (ZVMenuNode* sub = node->Submenu(slot)) {
            node = sub;
            continue;
        }
        const bool pageSlot = c == '1' || c == 'B' || c == 'b';
        if (!stop || i + 2 != path.size() || !pageSlot || !node->IsEmpty(slot)) return -2;
        auto page = std::make_unique<ZVMenuNode>();
        page->addInBase = 9 * int(i) - 9;
        ZVMenuNode* made = page.get();
        Place(*node, slot, std::move(page));
        node = made;
    }
    return 0;
}

// What a removal did below a node: whether it took anything from it (a leaf, or a submenu other
// than an add-in page), and whether any leaf of another key is left there.
struct Removal {
    bool lost = false;
    bool leaves = false;
};

// Removes `key`'s leaves below `node`, last slot first. Emptied slots in the middle stay; the
// slot array ends at its last filled slot. A submenu that lost something by the removal and has no
// command left below it goes with its captions-only submenus, so that a module's top node leaves
// its add-in page slot free for the next module; a submenu that lost nothing stays as it is. An
// add-in page goes when no slot is left on it, and its going does not count against the node above
// it: that node must stay for the next module to load.
Removal RemoveFrom(ZVMenuNode& node, const void* key) {
    Removal removal;
    for (std::size_t i = node.items.size(); i-- > 0;) {
        ZVMenuNode::Item& item = node.items[i];
        if (const auto* command = std::get_if<ZVMenuCommand>(&item)) {
            if (command->key == key) {
                item = std::monostate();
                removal.lost = true;
            } else {
                removal.leaves = true;
            }
        } else if (auto* sub = std::get_if<std::unique_ptr<ZVMenuNode>>(&item)) {
            const bool page = (*sub)->IsAddInPage();
            const Removal below = RemoveFrom(**sub, key);
            const bool goes = below.lost && (page ? (*sub)->items.empty() : !below.leaves);
            if (goes) {
                item = std::monostate();
                if (!page) removal.lost = true;
            } else if (below.leaves) {
                removal.leaves = true;
            }
        }
    }
    while (!node.items.empty() && std::holds_alternative<std::monostate>(node.items.back()))
        node.items.pop_back();
    return removal;
}

}  // namespace

int SlotOf(char c) {
    if (c >= '1' && c <= '9') return c - '1';
    if (c == 'A' || c == 'a') return 9;
    if (c == 'B' || c == 'b') return 10;
    return -1;
}

const char* KeyLabel(int slot) {
    static const char* const labels[ZVMenuNode::kSlots] = {"1  ", "2  ", "3  ", "4  ", "5  ", "6  ",
                                                           "7  ", "8  ", "9  ", "11 ", "12 "};
    return slot >= 0 && slot < ZVMenuNode::kSlots ? labels[slot] : "";
}

std::string AddInPath(std::size_t index) {
    return "91" + std::string(index / 9, 'B') + char('1' + index % 9);
}

int AddClassicMenu(const char* path, int, const char* menuText, bool stop) {
    if (!path || !menuText) return -4;
    const std::string_view walk(path);
    MenuState& state = State();
    if (!state.root) {
        if (!walk.empty()) return -2;
        state.root = std::make_unique<ZVMenuNode>();
        state.root->captions = Captions(menuText);
        state.root->stop = true;
        return 0;
    }
    // The root exists: an empty path names no slot.
    if (walk.empty()) return -1;
    ZVMenuNode* parent = nullptr;
    if (const int result = WalkToParent(walk, stop, parent); result != 0) return result;
    const int slot = SlotOf(walk.back());
    if (slot < 0) return -3;
    if (!parent->IsEmpty(slot)) return -1;
    auto node = std::make_unique<ZVMenuNode>();
    node->captions = Captions(menuText);
    node->stop = stop;
    Place(*parent, slot, std::move(node));
    return 0;
}

int AddClassicFunction(const void* key, const char* path, int commandId) {
    if (!path) return -4;
    const std::string_view walk(path);
    // Callers never pass an empty path; it names no slot to fill.
    if (walk.empty()) return State().root ? -1 : -2;
    ZVMenuNode* parent = nullptr;
    if (const int result = WalkToParent(walk, false, parent); result != 0) return result;
    const int slot = SlotOf(walk.back());
    if (slot < 0) return -3;
    if (!parent->IsEmpty(slot)) return -1;
    Place(*parent, slot, ZVMenuCommand{key, commandId});
    return 0;
}

void RemoveClassicFunctions(const void* key) {
    ToRoot();
    if (State().root) (void)RemoveFrom(*State().root, key);
}

void Clear() {
    ToRoot();
    State().root.reset();
}

const ZVMenuNode* Root() {
    return State().root.get();
}

const ZVMenuNode* Current() {
    return CurrentNode();
}

std::size_t StackDepth() {
    return State().stack.size();
}

std::string Caption(const ZVMenuNode& node, int slot, const std::vector<std::string>& addIns,
                    const std::string& more) {
    if (slot < 0 || slot >= ZVMenuNode::kSlots) return {};
    if (!node.IsAddInPage())
        return std::size_t(slot) < node.captions.size() ? node.captions[std::size_t(slot)] : "";
    const long base = node.addInBase;
    if (slot == 9) return {};
    if (slot == 10) return long(addIns.size()) > base + 8 ? KeyLabel(10) + more : "";
    const long index = base + slot;
    if (index < 0 || std::size_t(index) >= addIns.size() || addIns[std::size_t(index)].empty()) return {};
    return KeyLabel(slot) + addIns[std::size_t(index)];
}

int Press(int slot) {
    ZVMenuNode* node = CurrentNode();
    if (!node) return 0;
    if (const ZVMenuCommand* command = node->Command(slot)) return command->commandId;
    ZVMenuNode* sub = node->Submenu(slot);
    if (!sub) return 0;
    State().stack.push_back(node);
    State().current = sub;
    return 0;
}

void BackUp() {
    MenuState& state = State();
    if (state.stack.empty()) return;
    state.current = state.stack.back();
    state.stack.pop_back();
}

void Escape() {
    MenuState& state = State();
    while (!state.stack.empty()) {
        state.current = state.stack.back();
        state.stack.pop_back();
        if (state.current->stop) break;
    }
}

}  // namespace ZVClassicMenu
