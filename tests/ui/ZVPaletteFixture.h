#pragma once
// A main window with a stand-in extension module and palette records of its own: the palette
// "Sketch" with the groups "Draw" (two commands, a sub-menu of arcs and an empty item) and "Edit"
// (three commands). The module's texts are a catalog in the scratch folder, with a picture beside it
// for image 7.
#include "app/frame/ZVMainFrameCore.h"
#include "extension/ZVExtensionModule.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/ui/ZVFrameFixture.h"

#include <QImage>

#include <algorithm>
#include <vector>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

// Gives the entries ids from 100 up, as the registry would, and keeps what it was told.
class ZVTestModule : public ZVExtensionModule {
public:
    unsigned AddFunction(const ZVX_Function* entry) override {
        if (refuseAfter >= 0 && int(ids.size()) >= refuseAfter) return 0;
        const unsigned id = next++;
        ids.emplace(entry, id);
        return id;
    }
    unsigned RemoveFunction(const ZVX_Function* entry) override {
        // The newest registration of the entry (palettes of one record each hold one).
        auto [first, end] = ids.equal_range(entry);
        if (first == end) return 0;
        const auto it = std::prev(end);
        const unsigned id = it->second;
        ids.erase(it);
        texts.erase(id);
        return id;
    }
    void SetCommandText(unsigned id, const std::string& text) override { texts[id] = text; }
    const ZVLanguageCatalog* GetResources() const override { return &catalog; }
    const std::string& Name() const override { return name; }

    unsigned IdOf(const ZVX_Function& entry) const {
        const auto it = ids.find(&entry);
        return it == ids.end() ? 0 : it->second;
    }

    std::multimap<const ZVX_Function*, unsigned> ids;
    std::map<unsigned, std::string> texts;
    ZVLanguageCatalog catalog;
    std::string name = "sketcher";
    unsigned next = 100;
    int refuseAfter = -1;  // refuses every entry once this many hold ids
};

// Handles the commands it is given (the module's commands, as the registry's dispatcher would) and
// notes each one run.
class ZVPaletteCommandTarget : public ZVController {
public:
    ZVPaletteCommandTarget(ZVMainFrameCore& core, std::vector<unsigned> handled)
        : core_(core), handled_(std::move(handled)) {
        core.AddController(this);
    }
    ~ZVPaletteCommandTarget() override { core_.RemoveController(this); }
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override {
        if (std::find(handled_.begin(), handled_.end(), id) == handled_.end()) return false;
        if (code == ZVCmdCode::UpdateUI) {
            if (ui) ui->Enable(true);
            return true;
        }
        ran.push_back(id);
        return true;
    }
    std::vector<unsigned> ran;

private:
    ZVMainFrameCore& core_;
    std::vector<unsigned> handled_;
};

// A command entry of the records: text, function text id, image id, flags.
inline ZVX_Function PaletteEntry(const char* text, int functionTextId, int imageId = 0, unsigned flags = 0) {
    ZVX_Function f{};
    f.text = text;
    f.functionTextId = functionTextId;
    f.imageId = imageId;
    f.flags = flags;
    return f;
}

class ZVPaletteFixture : public ZVFrameFixture {
protected:
    ZVPaletteFixture() {
        const std::filesystem::path folder = std::filesystem::path(dir.Path()) / "sketcher";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "ZVRes.catalog") << "[texts]\n"
                                                   "5001 = Draw a line\\nLine\n"
                                                   "5002 = Draw a circle\\nCircle\n"
                                                   "5003 = Arc through three points\\nArc 3 points\n"
                                                   "5004 = Arc by its centre\\nArc centre\n"
                                                   "5005 = Trim to a boundary\\nTrim\n"
                                                   "5006 = Extend to a boundary\\nExtend\n"
                                                   "5007 = Delete entities\\nDelete\n"
                                                   "6001 = Sketch tools\\nSketch\n"
                                                   "6002 = Edit tools\\nEdit\n"
                                                   "6100 = Arcs menu\\nArcs\n"
                                                   "6500 = Show the sketch palette\\nSketch palette\n";
        // Image 7: a 22 x 20 picture, blue with a red bar.
        QImage picture(22, 20, QImage::Format_RGB32);
        picture.fill(qRgb(0, 0, 0xC0));
        for (int x = 3; x < 19; ++x)
            for (int y = 8; y < 12; ++y) picture.setPixel(x, y, qRgb(0xE0, 0, 0));
        picture.save(QString::fromStdString((folder / "7.bmp").string()));
        EXPECT_TRUE(module.catalog.Load((folder / "ZVRes.catalog").string()).ok());

        line = PaletteEntry("Line", 5001, 7);
        circle = PaletteEntry("Circle", 5002);
        arcs[0] = PaletteEntry("Arc 3", 5003);
        arcs[1] = PaletteEntry(nullptr, 0, 0, ZVX_SEPARATOR);
        arcs[2] = PaletteEntry("Arc centre", 5004);
        arcs[3] = PaletteEntry(nullptr, 0, 0, ZVX_MENU_BREAK);
        trim = PaletteEntry("Trim", 5005);
        extend = PaletteEntry("Extend", 5006);
        erase = PaletteEntry("Delete", 5007);

        arcMenu = ZVX_PaletteMenu{"Arcs", 0, 6100, 0, 4, arcs};
        drawItems[0] = ZVX_PaletteItem{&line, nullptr, 1, "Line"};
        drawItems[1] = ZVX_PaletteItem{&circle, nullptr, 0, nullptr};
        drawItems[2] = ZVX_PaletteItem{nullptr, &arcMenu, 0, nullptr};
        drawItems[3] = ZVX_PaletteItem{nullptr, nullptr, 0, nullptr};
        editItems[0] = ZVX_PaletteItem{&trim, nullptr, 0, nullptr};
        editItems[1] = ZVX_PaletteItem{&extend, nullptr, 0, nullptr};
        editItems[2] = ZVX_PaletteItem{&erase, nullptr, 0, nullptr};
        groups[0] = ZVX_PaletteGroup{"Draw", 0, 6001, 0, 4, drawItems};
        groups[1] = ZVX_PaletteGroup{"Edit", 0, 6002, 0, 3, editItems};
        sketch = ZVX_Palette{"Sketch", 0, 6500, 0, 1, 2, groups};
    }

    ZVTestModule module;
    ZVX_module descriptor{};
    ZVX_Function line{}, circle{}, trim{}, extend{}, erase{};
    ZVX_Function arcs[4]{};
    ZVX_PaletteMenu arcMenu{};
    ZVX_PaletteItem drawItems[4]{}, editItems[3]{};
    ZVX_PaletteGroup groups[2]{};
    ZVX_Palette sketch{};
};
