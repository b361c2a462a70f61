#pragma once
// The sheet of the hidden-line extraction commands: the options page (CPHLOptionsPage), then an
// attribute page for each group of lines the command makes: visible, hidden, extension (outlines),
// visible tangent and hidden tangent, the hidden ones only when hidden lines are extracted. Each
// attribute page remembers its choices under its own name; the hidden pages start from a set line
// style 1 when nothing is stored yet. None offers a polyline fill, and the sheet has no Apply.
#include "dialog/framework/ZVStickySheet.h"
#include "entities/solids/ZVHiddenLineExtraction.h"

#include <array>

class CPHLOptionsPage;
class ZVAttrPage;
class ZVPartDoc;
struct ZVExtractHLChoice;

class ZVExtractHLSheet : public ZVStickySheet {
public:
    using Group = ZVHiddenLineExtraction::Group;

    // `hidden`: the sheet of the command that also extracts hidden lines. `document` null: the
    // active part's.
    ZVExtractHLSheet(bool hidden, ZVPartDoc* document, QWidget* parent = nullptr);

    CPHLOptionsPage& OptionsPage() const { return *options_; }
    // The group's attribute page; null for a hidden group of the visible-only sheet.
    ZVAttrPage* Page(Group group) const { return pages_[group]; }
    // After OK: each group's level (the page's chosen level while its level is set, else
    // `fallback`) and attributes (unset ones stay unset); a group without a page has no level.
    std::array<ZVHiddenLineExtraction::Target, ZVHiddenLineExtraction::kGroupCount> Targets(
        ZVLevel* fallback) const;
    // The extraction options the options page holds.
    ZVHiddenLineExtraction::Options ExtractionOptions() const;

    // OK applies the pages that were shown; a refused value keeps the sheet open.
    void done(int result) override;

    // The sheet of the extraction commands, modal over the main window: true for OK with `choice`
    // filled (the levels the pages chose; null where a page chose none). Register hands it to them.
    static bool Run(ZVPartDoc& document, bool hidden, ZVExtractHLChoice& choice);
    static void Register();

private:
    CPHLOptionsPage* options_ = nullptr;
    std::array<ZVAttrPage*, ZVHiddenLineExtraction::kGroupCount> pages_{};
};
