#pragma once
// The dimension text page without its controls: the prefix and suffix around the value (symbol
// text, "|DIA" and the like), the modifier, and for a selection whether the dimensions show their
// measured value, a value the user supplies, or the user's own text. A prefix, suffix or body the
// selection disagrees on shows as "|???" and is left as each dimension has it. The symbol menu puts
// its code into the text field that last had the focus.
#include "dialog/detailing/dimensions/ZVDimSettingsSheetModel.h"
#include "entities/object/TriState.h"

#include <cstdint>
#include <string>

class ZVDimension;

class DimTextPageModel : public ZVDetailPageModel {
public:
    enum Control : int {
        kPrefix = 1163,
        kSuffix = 1165,
        kModifier = 1168,
        kUserText = 1279,
        kBody = 1241,
        kSupplied = 1240,
        kSuppliedValue = 1214,
        kMeasuredValue = 1211,
        kSymbolMenu = 1601,
    };
    static constexpr int kFirstSymbol = 30701, kLastSymbol = 30745;
    static constexpr double kMinSupplied = 0.00000001, kMaxSupplied = 10000000000.0;
    static inline const std::string kMixedText = "|???";

    explicit DimTextPageModel(ZVDimSettingsSheetModel& sheet);

    const char* Title() const override { return "Detail Settings Text Page"; }
    void Load() override;
    bool IsEnabled(int controlId) const override;
    // Active-settings mode shows only the prefix, suffix, modifier and the symbol menu.
    bool IsVisible(int controlId) const;

    // ---- values; texts are symbol text, a marker shown as kMixedText
    std::string ShownPrefix() const;
    std::string ShownSuffix() const;
    std::string ShownBody() const;
    std::uint8_t Modifier() const { return modifier_; }
    TriState UserText() const { return userText_; }
    TriState Supplied() const { return supplied_; }
    double SuppliedValue() const { return suppliedValue_; }  // degrees for an angular dimension
    double MeasuredValue() const { return measuredValue_; }

    // The code a symbol command inserts ("|DIA" for 30717); null outside the menu.
    static const char* SymbolCode(int commandId);

    // ---- the user's changes (each marks the page modified)
    // Typed texts; kMixedText leaves the value as each dimension has it. Blanks are kept.
    void SetPrefixText(const std::string& text);
    void SetSuffixText(const std::string& text);
    void SetBodyText(const std::string& text);
    void SetModifier(int index);
    void ClickUserText(TriState state);
    void ClickSupplied(TriState state);
    // Leaving the supplied value: kept in range; a marker empties it.
    void SetSuppliedValue(double value);
    // A text field lost the focus (kPrefix, kSuffix or kBody), or another control took it (0).
    void LeaveField(int controlId) { lastField_ = controlId; }
    int LastField() const { return lastField_; }
    // A symbol command: the code goes after the text of the field that last had the focus (the
    // body's at `bodyAt`, or at its end). False when no text field had the focus.
    bool InsertSymbol(int commandId, std::size_t bodyAt = std::string::npos);

protected:
    void WriteLines(std::string& out) const override;
    void StoreActive() override;
    void ApplyToEntities() override;

private:
    void ApplyTo(ZVDimension& dim, bool angular) const;
    static bool IsMarkerText(const std::string& text);

    std::string prefix_, suffix_, body_;
    std::uint8_t modifier_ = 0;
    TriState userText_ = TriNo, supplied_ = TriNo;
    double suppliedValue_ = 0, measuredValue_ = 0;
    bool angular_ = false;
    int lastField_ = 0;
};
