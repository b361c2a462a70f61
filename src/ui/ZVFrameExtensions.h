#pragma once
// The main window's side of installing extension modules: the host the module loader calls (toolbar
// pictures and buttons, extension toolbars, button groups, palettes and their menu entries, the
// modules' pop-up menus), the frame's table of palettes by index, the palette commands (32768-36095:
// show or hide a palette, press a push button, pop up a sub-menu), and the texts of every command id
// that is not built in (extension commands from the registry, palette commands from their palettes,
// macros from the macro menus). The main window makes one in Create and installs it as the host.
#include "app/frame/ZVCommandTextSource.h"
#include "entities/document/ZVController.h"
#include "extension/ZVExtensionHost.h"

#include <QPointer>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class ZVAppPalette;
class ZVMainFrame;

class ZVFrameExtensions final : public ZVExtensionHost, public ZVController, public ZVCommandTextSource {
public:
    static constexpr int kMaxPalettes = 32;

    explicit ZVFrameExtensions(ZVMainFrame& frame);
    ~ZVFrameExtensions() override;
    // Closes every palette still open (the frame goes): each takes away what it installed.
    void DestroyPalettes();

    // ---- the frame's palettes
    // Enters the palette at its index (control id - 32768): 0, or -1 when the index lies outside
    // 0-31 or is taken.
    int AddPalette(ZVAppPalette* palette);
    // Clears its slot: 0, or -1 when it holds none.
    int RemovePalette(ZVAppPalette* palette);
    ZVAppPalette* Palette(int index) const;
    // The first free control id from 32768; 0 when all are taken.
    unsigned NextControlId() const;
    // How many palettes were made so far (each docks in a column of its own).
    int PalettesMade() const { return made_; }
    void NotePaletteMade() { ++made_; }

    // Tracks a pop-up menu at the cursor; the command chosen is run at once through the frame's
    // routing. The chosen command id, 0 for none (or a null menu).
    int TrackFuncMenu(QMenu* menu);
    bool TrackingFuncMenu() const { return tracking_; }

    // The palettes sub-menu of the main window's menu (show/hide entries, then the palettes' own
    // pop-up menus), and the menu the modules' pop-up menus join. Asking for one makes the items of
    // its menu of the bar.
    QMenu* PalettesMenu() const;
    QMenu* ExtensionMenu() const;
    void AddPalettePopup(QMenu* popup, const std::string& title);
    void RemovePalettePopup(QMenu* popup);

    // The palettes' buttons follow their update handlers (the frame's idle moment).
    void UpdatePalettes();
    void RefreshPaletteImages();

    // The picture file of image `imageId` of a module: "<id>.png" or "<id>.bmp" beside the module's
    // texts; empty when there is none.
    static std::string ImageFile(const ZVExtensionModule& module, int imageId);

    // ---- ZVExtensionHost
    void AddFunctionButtonImage(unsigned id, const ZVExtensionModule& module, int imageId) override;
    void RemoveCommandButtons(unsigned id) override;
    void CreateExtensionToolbar(const std::string& name, const std::vector<unsigned>& ids) override;
    int AddButtonGroup(const std::string& name, const std::vector<unsigned>& ids) override;
    void UpdateButtonGroup(int group, const std::vector<unsigned>& ids) override;
    std::unique_ptr<ZVExtensionPalette> CreatePalette(ZVExtensionModule& module, const ZVX_module& descriptor,
                                                      const ZVX_Palette& palette) override;
    void InsertPaletteMenuItem(int position, unsigned id, const std::string& title) override;
    void RemovePaletteMenuItem(unsigned id) override;
    void InsertPopupMenu(int position, const std::string& title,
                         const std::vector<ZVExtensionMenuItem>& items) override;
    void RemovePopupMenu(int position) override;

    // ---- ZVController: the palette commands, in the short frame
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override;

    // ---- ZVCommandTextSource
    std::optional<std::string> ExtensionText(unsigned id) const override;
    std::optional<std::string> PaletteName(int palette) const override;
    std::optional<std::string> PaletteButtonText(int palette, int button) const override;
    std::optional<std::string> PaletteItemText(int palette, int menu, int item) const override;
    std::optional<std::string> MacroText(unsigned id) const override;
    std::optional<unsigned> PaletteHelpId(int palette) const override;
    std::optional<unsigned> PaletteButtonHelpId(int palette, int button) const override;
    std::optional<unsigned> PaletteItemHelpId(int palette, int menu, int item) const override;

private:
    void FillMenu(QMenu& menu, const std::vector<ZVExtensionMenuItem>& items);
    QAction* CommandAction(QMenu& menu, unsigned id, const QString& text);
    void ShowPalettesMenu();

    ZVMainFrame& frame_;
    std::array<QPointer<ZVAppPalette>, kMaxPalettes> palettes_{};
    int made_ = 0;
    bool tracking_ = false;
    QMenu* palettesMenu_ = nullptr;
    QAction* popupSeparator_ = nullptr;  // between the show/hide entries and the palettes' menus
    QMenu* extensionMenu_ = nullptr;
    QAction* extensionSeparator_ = nullptr;
    std::vector<QMenu*> popups_;  // the modules' pop-up menus by position
};
