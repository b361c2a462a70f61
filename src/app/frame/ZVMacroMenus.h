#pragma once
// Macro files hung on command ids: the root macros (ids 36864 + n) run as commands of their own,
// cancelling a command that waits; the immediate macros (ids 38912 + n) run inside the command that
// waits. Each macro file has two companions beside it: "<name>.txt" holds its command text (the
// description on the first line, the prompt on the second; one line may part them with the two
// characters "\n") and "<name>.bmp" its button picture. Missing companions are copied from
// "DefaultMacro.txt" and "DefaultMacro.bmp" in the language folder, which are made when missing.
// Both lists are stored as "Macros"\"Root" and "Macros"\"Immed". A controller of the main frame;
// its texts are the frame's macro command texts.
#include "app/frame/ZVCommandTextSource.h"
#include "entities/document/ZVController.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class ZVMainFrameCore;

class ZVMacroMenus final : public ZVController, public ZVCommandTextSource {
public:
    static constexpr unsigned kFirstRoot = 36864, kLastRoot = 38911;
    static constexpr unsigned kFirstImmediate = 38912, kLastImmediate = 40959;
    static constexpr const char* kSection = "Macros";
    static constexpr const char* kDefaultText = "Default Macro Description\\nMacro";
    // A companion text is read no further than this: its first two lines are all that count.
    static constexpr std::size_t kTextReadLimit = 4096;

    // The frame outlives this object.
    explicit ZVMacroMenus(ZVMainFrameCore& frame);

    // Replaces both lists (see the class comment); an empty name keeps its id and gets nothing.
    void SetMacroLists(const std::vector<std::string>& root, const std::vector<std::string>& immediate);
    // The stored lists, as start-up gives them to SetMacroLists.
    void ReadMacroLists();
    const std::vector<std::string>& GetRootMacroList() const { return root_; }
    const std::vector<std::string>& GetImmedMacroList() const { return immediate_; }
    // The command text of a macro id (description, line feed, prompt); empty when it has none.
    std::string ItemText(unsigned id) const;

    // Where a macro's button picture goes (the toolbar manager's small image of the id).
    using ButtonImageSink = std::function<void(unsigned id, const std::string& bmpPath)>;
    void SetButtonImageSink(ButtonImageSink sink) { imageSink_ = std::move(sink); }
    // Runs a macro file (a relative path lies in the "Macro" folder); by default the interpreter
    // module's RunMacroFile.
    using Runner = std::function<int(const std::string& path)>;
    void SetRunner(Runner runner) { runner_ = std::move(runner); }
    // Runs one macro file through the runner (the start-up macros come this way too).
    int RunMacro(const std::string& path);

    // The built-in default button picture: a 22 x 20, 16-colour bitmap file (358 bytes).
    static std::vector<std::uint8_t> DefaultBitmap();
    // The command text of a companion text file's content (see the class comment).
    static std::string CommandTextOf(const std::string& content);

    // ZVCommandTextSource: only the macro texts are ours.
    std::optional<std::string> ExtensionText(unsigned) const override { return std::nullopt; }
    std::optional<std::string> PaletteName(int) const override { return std::nullopt; }
    std::optional<std::string> PaletteButtonText(int, int) const override { return std::nullopt; }
    std::optional<std::string> PaletteItemText(int, int, int) const override { return std::nullopt; }
    std::optional<std::string> MacroText(unsigned id) const override;

private:
    void OnMacro(unsigned id);
    // Makes the two default companions in the language folder when missing.
    void EnsureDefaults(std::string& defaultText, std::string& defaultBitmap) const;
    void AddMacro(unsigned id, const std::string& name, const std::string& defaultText,
                  const std::string& defaultBitmap);

    ZVMainFrameCore& frame_;
    std::vector<std::string> root_, immediate_;
    std::map<unsigned, std::string> items_;
    ButtonImageSink imageSink_;
    Runner runner_;
};
