#pragma once
// A drawing sheet: one sheet of paper inside a part, with a name and a description, a paper size (a
// standard ANSI or ISO size, or a custom one, always kept in inches), a sheet scale, a dotted outline
// that can be hidden, a time stamp and a level tree of its own holding what is drawn on the paper and
// the drawing views placed on it. The part database owns its sheets (ZVLayoutHolder).
// Defined in ZVLayout.cpp.
#include "entities/object/ZVAtomSet.h"
#include "entities/object/ZVBase.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/g_callback_group.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZVDrawInst;
class ZVLayout;
class ZVStdioFile;

namespace ZVS {
// Paper sizes of a sheet; the width is the long side.
enum PaperSize : std::uint8_t {
    Custom = 0,
    AnsiA = 1,  // 11 x 8.5 in
    AnsiB = 2,  // 17 x 11 in
    AnsiC = 3,  // 22 x 17 in
    AnsiD = 4,  // 34 x 22 in
    AnsiE = 5,  // 44 x 34 in
    IsoA4 = 6,  // 297 x 210 mm
    IsoA3 = 7,
    IsoA2 = 8,
    IsoA1 = 9,
    IsoA0 = 10,  // 1189 x 841 mm
};
}  // namespace ZVS

// What owns sheets (the part database): a sheet asks it for its siblings to keep names unique, and
// tells it when its active level or its active view changed, so that the panes showing them follow.
class ZVLayoutHolder {
public:
    virtual std::vector<ZVLayout*> GetLayouts() const = 0;
    virtual void LayoutActiveLevelChanged(ZVLayout& /*layout*/) const {}
    virtual void LayoutActiveInstanceChanged(ZVLayout& /*layout*/) const {}

protected:
    ~ZVLayoutHolder() = default;
};

class ZVLayout : public zv_stored<ZVLayout, ZVBase>, public ZVLevelHolder {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVLayout", "LY", 1};

    ZVLayout();  // for the reader, and for a sheet filled in by its maker
    // The paper size is set as SetPaperSize(width, height, inches) does; a size it refuses leaves
    // the sheet custom with no size.
    ZVLayout(double scale, long timeStamp, std::string name, std::string description, bool border,
             double paperWidth, double paperHeight, bool inches);
    // The same, stamped with the current time.
    ZVLayout(double scale, std::string name, std::string description, bool border, double paperWidth,
             double paperHeight, bool inches);
    ZVLayout(const ZVLayout& other);  // the paper-changed flag and its revision start afresh

    // ---- object-library and ZVBase operations
    void stream(g_stream& s) override;
    void initialize() override;
    // Shows the sheet's levels and its outline (the subsegment "Border": the paper in the
    // document's units, dotted, in front of everything, never picked; hidden while the border is off).
    int AddToHDB(bool ref) override;
    // Draws the outline again after a paper change (also one that undo or redo brought back), and
    // shows or hides it as the border flag says.
    void OnUpdate() override;
    ZVLayout* GetLayout() const override { return const_cast<ZVLayout*>(this); }
    ZVLevel* GetLevel() const override { return nullptr; }
    ZVDrawInst* GetDrawInst() const override { return nullptr; }
    std::string GetTypeString() const override { return "Layout"; }
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    bool OnCleanObject(std::string& log) override;
    void Reparenting(ZVBase* child) override;  // a level moving elsewhere leaves the sheet's list
    int AddToTree(ZVDoctorNode* node, int item) const override;

    // ---- paper (inches whatever the document's units)
    // The inch or millimetre size of a standard paper; false (outputs untouched) for Custom and
    // anything outside 1-10.
    static bool GetInchPaperSize(int paper, double& width, double& height);
    static bool GetMillimeterPaperSize(int paper, double& width, double& height);
    // The standard size within 1e-8 of width by height (inches, or millimetres when `inches` is
    // false); Custom when none is, and always for a portrait size.
    static ZVS::PaperSize IsStandardSize(bool inches, double width, double height);
    // A standard size: stored with its inch size. Other values change nothing. The paper after.
    ZVS::PaperSize SetPaperSize(int paper);
    // A size: a standard one is recognised, anything else becomes Custom in inches. 11 (nothing
    // changes, nothing is noted) for a width or height that is not a finite number above 0.
    int SetPaperSize(double width, double height, bool inches);
    ZVS::PaperSize GetPaperSize() const { return static_cast<ZVS::PaperSize>(paper_); }
    double GetPaperXSize() const { return paperX_; }
    double GetPaperYSize() const { return paperY_; }
    // Set by every paper change until the outline is drawn again; the revision counts the changes
    // that set it, so that undo and redo of one rebuild the outline too.
    bool IsPaperChanged() const { return paperChanged_; }
    std::uint16_t GetPaperRevision() const { return paperRevision_; }

    // ---- name, description, scale, time
    const std::string& GetName() const { return name_; }
    // 29 (the name stays) when a sheet of the owning database, this one included, has the name.
    int SetName(std::string name);
    const std::string& GetDescription() const { return description_; }
    void SetDescription(std::string text);
    double GetScale() const { return scale_; }
    // 29 (nothing changes) for a scale that is not a finite number above 0.
    // With `instancesToo` every view of the sheet takes the scale too (a frozen one refuses).
    int SetScale(double scale, bool instancesToo);
    // Every view is redrawn whole at the next display update.
    void UpdateDrawingInstances();
    std::int32_t GetTimeStamp() const { return timeStamp_; }
    long UpdateTimeStamp();

    // ---- the dotted outline
    bool GetBorder() const { return border_; }
    void SetBorder(bool on);

    // ---- levels (owning): the sheet's top levels; adding one makes the sheet its parent
    // Adds the level, first renumbering it to the first number from its own up that no other top
    // level of the sheet has (an unnumbered level keeps 0).
    int AddLevel(ZVLevel* level) override;
    void add_level(ZVLevel* level);
    void remove_level(ZVLevel* level);
    std::vector<ZVLevel*> GetLevels() const { return levels_.elements(); }
    std::size_t level_list_size() const { return levels_.size(); }
    bool contains_level(const ZVLevel* level) const { return levels_.contains(level); }
    // The top level numbered `number`; null for none and for numbers below 1.
    ZVLevel* GetChildLevel(int number) const;
    // One report line a level (ZVLevel::TextOutA), the sheet's top levels in order, each before its children.
    void TextOutA(ZVStdioFile& file) const;
    // Callbacks (list, level, sheet, context) on the top-level list, told again on undo and redo.
    // Not stored: listeners register again after a load.
    void add_level_added_callback(g_element_callback fn, void* context);
    void add_level_pre_remove_callback(g_element_callback fn, void* context);
    void add_level_removed_callback(g_element_callback fn, void* context);
    void remove_level_added_callback(g_element_callback fn, void* context);
    void remove_level_pre_remove_callback(g_element_callback fn, void* context);
    void remove_level_removed_callback(g_element_callback fn, void* context);
    ZVLevel* GetActiveLevel() const { return activeLevel_.get(); }
    // 29 for a level that is not in this sheet's tree (for a sheet in no part yet: not one of its
    // top levels); null clears. Not an undo step of its own.
    int SetActiveLevel(ZVLevel* level);
    // As ZVDatabase::RestoreActiveLevel, for the levels of this layout.
    bool RestoreActiveLevel();

    // ---- part references placed on the sheet (weak)
    const ZVAtomSet<GAtom>& ref_list() const { return refs_; }

    // ---- drawing views: those on the sheet's levels (deep: on their child levels too), then those
    // a caller showed with the sheet without a level (AddInstance; held by store handle, not stored).
    void AddInstance(ZVDrawInst* inst);
    void GetInstances(std::vector<ZVDrawInst*>& set, bool deep) const;
    // Turns the whole sheet into plain sheet geometry: no active view, every view burst.
    void Modelize();
    // The view that commands on the sheet work in (null: none), shown active while it is. Stored
    // with the sheet; a file naming a view of another sheet loads with none. Not an undo step.
    // With `show` the previous view is shown inactive and the new one active.
    ZVDrawInst* GetActiveInstance() const;
    void SetActiveInstance(ZVDrawInst* inst, bool show = true);
    // Turn by turn, highlights every view of the sheet in `colour` and takes that highlight off
    // again, so that the views' own geometry stands out from the sheet's. Not stored, not undone.
    void ShowInstanceGeometry(unsigned char colour) const;
    bool InstanceGeometryShown() const { return instanceGeometryShown_; }

    // The segment the sheet is shown in: its own once it drew itself, else the one its shower set.
    using ZVBase::GetSegmentKey;
    long GetSegmentKey() const { return segmentKey_ != 0 ? segmentKey_ : ZVBase::GetSegmentKey(false); }
    void SetSegmentKey(long key) { segmentKey_ = key; }

private:
    void LevelListChanged(g_callback_group::Kind kind, ZVLevel* level);
    static void TellLevelList(GAtom* holder, int list, g_callback_group::Kind kind, GAtom* element);
    void NotePaperChange();
    // Fills the open "Border" segment: the outline's rectangle and attributes.
    void DrawOutline() const;
    void StorePaper(int paper, double width, double height);

    bool paperChanged_ = false;
    std::uint16_t paperRevision_ = 0;
    double scale_ = 1.0;
    std::int32_t timeStamp_ = 0;
    std::string name_;
    std::string description_;
    bool border_ = true;
    std::uint8_t paper_ = ZVS::Custom;
    double paperX_ = 0.0;
    double paperY_ = 0.0;
    ZVAtomSet<ZVLevel> levels_{kPtrOwning};
    g_ptr<ZVLevel> activeLevel_{kPtrStandard};
    std::vector<g_ptr<ZVLevel>> formerActiveLevels_;  // oldest first; a run-time memory, never stored
    ZVAtomSet<GAtom> refs_{kPtrStandard};
    g_callback_group levelCallbacks_;  // stays with this sheet, never copied

    g_ptr_base activeInstance_{kPtrStandard};
    // Not stored (see above).
    std::vector<std::unique_ptr<g_ptr_base>> placed_;
    long segmentKey_ = 0;
    mutable bool instanceGeometryShown_ = false;
};

// Clears a sheet's active view for its lifetime, without display change or undo note, so that a
// command works in sheet space; puts it back when it ends. A null sheet does nothing.
class ZVSuspendActiveInstance {
public:
    explicit ZVSuspendActiveInstance(ZVLayout* layout)
        : layout_(layout), kept_(layout ? layout->GetActiveInstance() : nullptr) {
        if (layout_) layout_->SetActiveInstance(nullptr, false);
    }
    ~ZVSuspendActiveInstance() {
        if (layout_) layout_->SetActiveInstance(kept_, false);
    }
    ZVSuspendActiveInstance(const ZVSuspendActiveInstance&) = delete;
    ZVSuspendActiveInstance& operator=(const ZVSuspendActiveInstance&) = delete;

private:
    ZVLayout* layout_;
    ZVDrawInst* kept_;
};
