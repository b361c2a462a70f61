/*
 * Keeps what extension modules install in plain containers and offers two read-only views of them.
 * The Add, Insert and Create methods fill the containers, the Remove and Update methods take
 * entries out, and ShownIds and Summary walk what is left. Button groups and pop-ups are addressed
 * by their index in a vector, so taking one out shifts the indexes after it. Palettes belong to
 * the caller and report their own end through a shared set of ids.
 */
#include "extension/ZVRecordingExtensionHost.h"

#include <algorithm>

namespace {

// The id stays in the host's set as long as the object lives. The object holds a reference to that
// set, so the host must outlive the palettes it hands out.
class RecordedPalette final : public ZVExtensionPalette {
public:
    RecordedPalette(std::set<unsigned>& alive, unsigned id) : alive_(alive), id_(id) { alive_.insert(id_); }
    ~RecordedPalette() override { alive_.erase(id_); }
    unsigned ControlId() const override { return id_; }

private:
    std::set<unsigned>& alive_;
    unsigned id_;
};

void Collect(const std::vector<ZVExtensionMenuItem>& items, std::set<unsigned>& ids) {
    for (const ZVExtensionMenuItem& item : items) {
        // A sub-menu has no command of its own; it is entered only for its children.
        if (item.kind == ZVExtensionMenuItem::Kind::Command) ids.insert(item.id);
        Collect(item.items, ids);
    }
}

void Describe(const std::vector<ZVExtensionMenuItem>& items, std::string& out) {
    for (const ZVExtensionMenuItem& item : items) {
        out += "(" + std::to_string(static_cast<int>(item.kind)) + " " + std::to_string(item.id) + " " +
               item.text;
        // The children go inside the parent's parentheses, so the same items nested differently
        // give a different text.
        Describe(item.items, out);
        out += ")";
    }
}

}  // namespace

void ZVRecordingExtensionHost::AddFunctionButtonImage(unsigned id, const ZVExtensionModule&, int imageId) {
    images[id] = imageId;
}

void ZVRecordingExtensionHost::RemoveCommandButtons(unsigned id) {
    removed.push_back(id);
    images.erase(id);
    for (Bar& bar : bars) bar.ids.erase(std::remove(bar.ids.begin(), bar.ids.end(), id), bar.ids.end());
    // A bar left with separators only goes.
    bars.erase(std::remove_if(bars.begin(), bars.end(),
                              [](const Bar& bar) {
                                  // Id 0 stands for a separator: {0, 12, 0} without 12 is {0, 0}
                                  // and goes. An empty list passes the test too.
                                  return std::all_of(bar.ids.begin(), bar.ids.end(),
                                                     [](unsigned i) { return i == 0; });
                              }),
               bars.end());
}

void ZVRecordingExtensionHost::CreateExtensionToolbar(const std::string& name,
                                                      const std::vector<unsigned>& ids) {
    bars.push_back({name, ids, true});
}

int ZVRecordingExtensionHost::AddButtonGroup(const std::string& name, const std::vector<unsigned>& ids) {
    bars.push_back({name, ids, false});
    // The index serves as the group's handle for UpdateButtonGroup and holds until an earlier bar
    // is removed.
    return static_cast<int>(bars.size()) - 1;
}

void ZVRecordingExtensionHost::UpdateButtonGroup(int group, const std::vector<unsigned>& ids) {
    if (group < 0 || static_cast<std::size_t>(group) >= bars.size()) return;
    bars[static_cast<std::size_t>(group)].ids = ids;
    // Nested menus create their groups after the outer one and update them first, so erasing an
    // inner group leaves the outer index right.
    if (ids.empty()) bars.erase(bars.begin() + group);
}

std::unique_ptr<ZVExtensionPalette> ZVRecordingExtensionHost::CreatePalette(ZVExtensionModule&,
                                                                            const ZVX_module&,
                                                                            const ZVX_Palette&) {
    // Takes the lowest free id: with 0x8000 and 0x8002 alive, the new palette gets 0x8001.
    unsigned id = 0x8000;
    while (palettes.count(id)) ++id;
    return std::make_unique<RecordedPalette>(palettes, id);
}

void ZVRecordingExtensionHost::InsertPaletteMenuItem(int position, unsigned id, const std::string& title) {
    paletteItems[id] = {position, title};
}

void ZVRecordingExtensionHost::RemovePaletteMenuItem(unsigned id) {
    paletteItems.erase(id);
}

void ZVRecordingExtensionHost::InsertPopupMenu(int position, const std::string& title,
                                               const std::vector<ZVExtensionMenuItem>& items) {
    // A position out of range is clamped: with two pop-ups, -1 inserts at 0 and 9 appends at 2.
    const std::size_t at = std::min(popups.size(), static_cast<std::size_t>(std::max(position, 0)));
    popups.insert(popups.begin() + static_cast<std::ptrdiff_t>(at), {title, items});
}

void ZVRecordingExtensionHost::RemovePopupMenu(int position) {
    if (position < 0 || static_cast<std::size_t>(position) >= popups.size()) return;
    popups.erase(popups.begin() + position);
}

// Palette ids enter through their menu items, so a living palette without a menu item is not
// listed.
std::set<unsigned> ZVRecordingExtensionHost::ShownIds() const {
    std::set<unsigned> ids;
    for (const auto& [id, image] : images) ids.insert(id);
    for (const Bar& bar : bars)
        for (unsigned id : bar.ids)
            if (id != 0) ids.insert(id);
    for (const auto& [id, item] : paletteItems) ids.insert(id);
    for (const Popup& popup : popups) Collect(popup.items, ids);
    return ids;
}

std::string ZVRecordingExtensionHost::Summary() const {
    std::string out;
    for (const auto& [id, image] : images)
        out += "image " + std::to_string(id) + "=" + std::to_string(image) + ";";
    for (const Bar& bar : bars) {
        out += (bar.toolbar ? "bar " : "group ") + bar.name + ":";
        for (unsigned id : bar.ids) out += std::to_string(id) + ",";
        out += ";";
    }
    for (unsigned id : palettes) out += "palette " + std::to_string(id) + ";";
    for (const auto& [id, item] : paletteItems)
        out +=
            "palette item " + std::to_string(id) + "@" + std::to_string(item.first) + " " + item.second + ";";
    for (const Popup& popup : popups) {
        out += "popup " + popup.title;
        Describe(popup.items, out);
        out += ";";
    }
    return out;
}
