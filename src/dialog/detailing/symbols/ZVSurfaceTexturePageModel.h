#pragma once
// The surface texture page without its controls. It works on the symbol itself (the command's
// template, or a placed symbol): each change goes into it at once. Placing, it starts from the
// settings of section "Detail" (a damaged one reads as its default) and gives its values back to
// them however the sheet closes; editing, it starts from the symbol and writes no setting.
#include <array>
#include <string>
#include <vector>

class ZVSurfaceTexture;

class ZVSurfaceTexturePageModel {
public:
    // The value fields, in the order of the symbol's texts, with the lay direction after the
    // roughness spacing as the page shows them.
    enum Field { MaxRoughness, MinRoughness, Cutoff, RoughnessSpacing, Lay, WaveHeight, WaveSpacing, MaterialRemoved };
    static constexpr int kFields = 8;

    ZVSurfaceTexturePageModel(ZVSurfaceTexture& symbol, bool editing);

    bool Editing() const { return editing_; }
    // 0 basic (type 0), 1 material removal required (3), 2 prohibited (6).
    int Choice() const { return choice_; }
    void SetChoice(int choice);
    const std::string& Text(Field field) const;
    void SetText(Field field, const std::string& text);
    int LayDirection() const { return lay_; }
    void SetLayDirection(int lay);
    int Leader() const { return leader_; }
    void SetLeader(int leader);  // 0 to 2
    bool Repeat() const { return repeat_; }
    void SetRepeat(bool repeat) { repeat_ = repeat && !editing_; }

    // Which value fields are enabled.
    std::array<bool, kFields> Enabled() const;
    // The roughness values offered for a detail standard, after an empty item.
    static std::vector<std::string> RoughnessList(int standard);

    // Empties the texts, lay direction 0 and leader type 0; the repeat box stays as it is.
    void Clear();
    // Placing: the values become the next placing's defaults (OK or not).
    void Store() const;

private:
    void Apply();

    ZVSurfaceTexture& symbol_;
    bool editing_;
    int choice_ = 0;
    std::array<std::string, 7> texts_;
    int lay_ = 0;
    int leader_ = 0;
    bool repeat_ = false;
};
