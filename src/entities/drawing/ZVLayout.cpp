// ZVLayout: the drawing sheet record, its paper sizes, names, levels and stream.
#include "entities/drawing/ZVLayout.h"

#include "base/ZVResultCode.h"
#include "display/ZVDisplayAttributes.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/object/detail/ZVListReplay.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVProgressCtrl.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace gfx = zv_entity_graphics;

namespace {

// A paper size refused as not positive (nothing changes).
constexpr int kNotAPaperSize = 11;
// Compared against the difference in the caller's own unit, inches or millimetres, so a size that
// has gone through rounding still matches its table row.
constexpr double kSizeTolerance = 1e-8;
// The reciprocal of 25.4; 297 mm times this gives about 11.6929, the inch width in the sixth row
// of the table.
constexpr double kInchPerMillimetre = 0.03937007874015748;

// The inch pair is what a sheet stores and draws from; the millimetre pair serves only to
// recognise and report sizes given in millimetres.
struct Paper {
    double inchX, inchY, mmX, mmY;
};
// By ZVS::PaperSize, 1 to 10.
constexpr Paper kPapers[] = {
    {11, 8.5, 279.4, 215.9},
    {17, 11, 431.8, 279.4},
    {22, 17, 558.8, 431.8},
    {34, 22, 863.6, 558.8},
    {44, 34, 1117.6, 863.6},
    {11.692913385826772, 8.267716535433072, 297, 210},
    {16.535433070866144, 11.692913385826772, 420, 297},
    {23.385826771653544, 16.535433070866144, 594, 420},
    {33.110236220472444, 23.385826771653544, 841, 594},
    {46.811023622047244, 33.110236220472444, 1189, 841},
};

// Paper numbers count from 1 and the table from 0, so paper 6 is kPapers[5]. Null for any other
// number, which callers take to mean a custom or unknown paper.
const Paper* Standard(int paper) {
    return paper >= 1 && paper <= 10 ? &kPapers[paper - 1] : nullptr;
}

// The finite test also refuses infinity, which would pass the comparison with zero alone; NaN
// fails both.
bool PositiveSize(double v) {
    return std::isfinite(v) && v > 0.0;
}

}  // namespace

ZVLayout::ZVLayout() = default;

// A scale that is zero, negative or not finite becomes 1.0. A refused paper size is not reported:
// the paper members then keep the defaults they had before the body ran.
ZVLayout::ZVLayout(double scale, long timeStamp, std::string name, std::string description, bool border,
                   double paperWidth, double paperHeight, bool inches)
    : scale_(std::isfinite(scale) && scale > 0.0 ? scale : 1.0),
      timeStamp_(static_cast<std::int32_t>(timeStamp)),
      name_(std::move(name)),
      description_(std::move(description)),
      border_(border) {
    (void)SetPaperSize(paperWidth, paperHeight, inches);
}

// Delegates with the current time as the time stamp, so both constructors share the same checks on
// scale and paper.
ZVLayout::ZVLayout(double scale, std::string name, std::string description, bool border, double paperWidth,
                   double paperHeight, bool inches)
    : ZVLayout(scale, static_cast<long>(std::time(nullptr)), std::move(name), std::move(description), border,
               paperWidth, paperHeight, inches) {}

// The active view, the views placed by AddInstance, the remembered former active levels and the
// level callbacks are not taken over from the other sheet.
ZVLayout::ZVLayout(const ZVLayout& other)
    : zv_stored(other),
      scale_(other.scale_),
      timeStamp_(other.timeStamp_),
      name_(other.name_),
      description_(other.description_),
      border_(other.border_),
      paper_(other.paper_),
      paperX_(other.paperX_),
      paperY_(other.paperY_),
      levels_(other.levels_),
      activeLevel_(other.activeLevel_),
      refs_(other.refs_) {}

// ---- stream -------------------------------------------------------------------------------------

void ZVLayout::stream(g_stream& s) {
    // The same statements write and read, so the order of the fields here is the format: moving
    // one, or changing which kind of stream carries it, breaks reading what was written before.
    ZVBase::stream(s);
    const bool undo = s.kind() == g_stream::undo;
    // An undo record carries the paper revision in place of the active view. When the revision
    // read back differs from the current one, the paper was changed in between and its outline has
    // to be drawn again; undoing anything else leaves the outline alone.
    if (undo) {
        std::uint16_t revision = paperRevision_;
        s << revision;
        if (s.is_reading() && revision != paperRevision_) paperChanged_ = true;
        paperRevision_ = revision;
    } else {
        s.pointer(activeInstance_, &ZVDrawInst::Type);  // a file naming anything but a view is refused
    }
    s << scale_ << timeStamp_ << name_ << description_ << border_ << paper_ << paperX_ << paperY_;
    s << levels_;
    // The active level, like the active view, stays out of undo records, so an undo step does not
    // switch it through this stream; RestoreActiveLevel handles an active level that has gone.
    if (!undo) s << activeLevel_;
    s << refs_;
    if (s.is_reading() && !undo) {
        // A part file is outside input: a damaged scale or paper is brought back to a sound one
        // rather than kept to draw or scale with.
        if (!PositiveSize(scale_)) scale_ = 1.0;
        // For a standard paper the table wins over the sizes just read. For any other number, say
        // 37, the paper becomes custom and the sizes read are kept only if both are positive; one
        // bad side sets both to 0.
        if (const Paper* p = Standard(paper_)) {
            paperX_ = p->inchX;
            paperY_ = p->inchY;
        } else {
            paper_ = ZVS::Custom;
            if (!PositiveSize(paperX_) || !PositiveSize(paperY_)) paperX_ = paperY_ = 0.0;
        }
        paperChanged_ = true;  // the outline is drawn at the first display
    }
}

void ZVLayout::initialize() {
    ZVBase::initialize();
    // An active level read from a file must be one of this sheet's own.
    if (ZVLevel* level = activeLevel_.get(); level && level->GetLayout() != this) activeLevel_.set(nullptr);
    // So must the active view.
    if (const GAtom* view = activeInstance_.get();
        view && static_cast<const ZVDrawInst*>(view)->GetLayout() != this)
        activeInstance_.set_raw(nullptr);
}

// ---- drawing views --------------------------------------------------------------------------------

namespace {
// Appends the views found directly on this one level, in the order of its entities; entities of
// other types are skipped and child levels are left to the caller.
void CollectViews(const ZVLevel* level, std::vector<ZVDrawInst*>& out) {
    for (ZVEntity* e : level->entities())
        if (ZVDrawInst* view = ZVDrawInst::downcast(e)) out.push_back(view);
}
}  // namespace

// Only a handle is kept, outside the levels, and nothing is checked for repeats here: GetInstances
// leaves out a view that is also on a level or was placed twice.
void ZVLayout::AddInstance(ZVDrawInst* inst) {
    if (!inst) return;
    auto handle = std::make_unique<g_ptr_base>(kPtrStandard);
    handle->set_raw(inst);
    placed_.push_back(std::move(handle));
}

// Appends to `set` without clearing it. Views come first from the sheet's levels, with `deep` also
// from the levels GetChildLevels returns, and last from the placed handles.
void ZVLayout::GetInstances(std::vector<ZVDrawInst*>& set, bool deep) const {
    const std::size_t first = set.size();
    for (const ZVLevel* level : levels_.elements()) {
        CollectViews(level, set);
        if (deep)
            for (const ZVLevel* below : level->GetChildLevels()) CollectViews(below, set);
    }
    // A handle whose view is gone yields null and is skipped. The search for repeats starts at
    // `first`, so it covers what this call added and ignores what the caller already had in the
    // list.
    for (const auto& handle : placed_)
        if (auto* view = static_cast<ZVDrawInst*>(handle->get());
            view && std::find(set.begin() + static_cast<std::ptrdiff_t>(first), set.end(), view) == set.end())
            set.push_back(view);
}

// The cast needs no check because only views get in: SetActiveInstance takes a ZVDrawInst and the
// stream refuses any other type.
ZVDrawInst* ZVLayout::GetActiveInstance() const {
    return static_cast<ZVDrawInst*>(activeInstance_.get());
}

// The holder hears of the change only when the view really differs, and whether or not `show` is
// set. `show` governs only the views' own active state; a null `inst` leaves no view active.
void ZVLayout::SetActiveInstance(ZVDrawInst* inst, bool show) {
    ZVDrawInst* before = GetActiveInstance();
    activeInstance_.set_raw(inst);
    if (before != inst)
        if (const auto* holder = dynamic_cast<const ZVLayoutHolder*>(Parent()))
            holder->LayoutActiveInstanceChanged(*this);
    if (!show) return;
    if (before && before != inst) before->SetActive(false);
    if (inst) inst->SetActive(true);
}

// ---- display ------------------------------------------------------------------------------------

namespace {
constexpr const char* kBorder = "Border";
constexpr float kOutlineColour = 70.0f;
}  // namespace

// Draws the levels and then the outline inside the sheet's own segment, creating that segment if
// there is none. When it can be neither created nor opened, the method returns before anything is
// opened, so no segment is left open.
int ZVLayout::AddToHDB(bool ref) {
    // A sheet is shown where its shower opened a segment, never inside the model's display.
    ZVGraphicsDB& db = gfx::DB();
    long own = ZVBase::GetSegmentKey(ref);
    if (own == 0) own = CreateSegment(ref);
    if (own == 0 || db.OpenSegmentByKey(own) == kZVGFailed) return 0;
    ZVBase::AddToHDB(ref);
    const std::vector<ZVLevel*> levels = levels_.elements();
    {
        // The inner block ends the progress display as soon as the levels are done, before the
        // outline is drawn.
        ZVProgressCtrl progress(10784u /* building the display */, static_cast<unsigned>(levels.size()));
        for (ZVLevel* level : levels) {
            level->AddToHDB(ref);
            progress.Step();
        }
    }
    // The outline has a segment of its own inside the sheet's, so OnUpdate can redraw or hide it
    // without touching the levels. The two closes below match this open and the one by key above.
    db.OpenSegment(kBorder);
    DrawOutline();
    db.CloseSegment();
    db.CloseSegment();
    // OnUpdate works on the segment for ref false, so drawing the reference display must not clear
    // the mark that this one still needs a new outline.
    if (!ref) paperChanged_ = false;
    return 0;
}

// Expects the border segment to be open already, as AddToHDB and OnUpdate leave it. The line is
// inserted even when the border is off and merely made invisible, so switching the border on later
// needs no redraw.
void ZVLayout::DrawOutline() const {
    ZVGraphicsDB& db = gfx::DB();
    // Only a sheet of a part knows the units to draw its paper in.
    if (const ZVDocumentContext* doc = GetDocumentContext()) {
        const auto x = static_cast<float>(doc->ConvertInchToCurrentUnit(paperX_));
        const auto y = static_cast<float>(doc->ConvertInchToCurrentUnit(paperY_));
        // Five points, the last equal to the first, close the rectangle: an 11 by 8.5 inch paper
        // in a part measured in inches runs (0,0), (11,0), (11,8.5), (0,8.5) and back to (0,0).
        db.InsertPolyline({{0, 0, 0}, {x, 0, 0}, {x, y, 0}, {0, y, 0}, {0, 0, 0}});
    }
    db.SetLinePattern("....");
    db.SetLineWeight(4.0f);
    db.SetColorByIndex("geometry", kOutlineColour);
    HC_Draw_On_Top();
    if (border_)
        db.UnsetVisibility();
    else
        db.SetVisibility("off");
    db.SetSelectability("everything=off");
}

// Brings the outline in line with the paper and border flag. A sheet with no segment yet is left
// alone, and paperChanged_ then stays set until it is drawn.
void ZVLayout::OnUpdate() {
    const long key = ZVBase::GetSegmentKey(false);
    if (key == 0) return;
    ZVGraphicsDB& db = gfx::DB();
    if (db.OpenSegmentByKey(key) == kZVGFailed) return;
    db.OpenSegment(kBorder);
    if (paperChanged_ && GetDocumentContext()) {
        // The old line must go first, or the outlines of both paper sizes would show. DrawOutline
        // sets the visibility itself, which is why this branch does not look at border_.
        db.FlushContents(".", "geometry");
        DrawOutline();
        paperChanged_ = false;
    } else if (border_) {
        db.UnsetVisibility();
    } else {
        db.SetVisibility("off");
    }
    db.CloseSegment();
    db.CloseSegment();
}

// The base goes first and its refusal keeps the levels out of the document too; what the levels
// themselves answer does not change the result.
bool ZVLayout::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVBase::OnAddToDocument(doc)) return false;
    for (ZVLevel* level : levels_.elements()) level->OnAddToDocument(doc);
    return true;
}

bool ZVLayout::OnCleanObject(std::string& log) {
    // Logged before the base is asked, so a sheet whose cleaning stops there is still named in the
    // log.
    log += "Layout: " + name_ + " [" + description_ + "]\r\n";
    if (!ZVBase::OnCleanObject(log)) return false;
    for (ZVLevel* level : levels_.elements()) level->OnCleanObject(log);
    return true;
}

void ZVLayout::TextOutA(ZVStdioFile& file) const {
    for (const ZVLevel* level : levels_.elements()) level->TextOutA(file);
}

int ZVLayout::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int data = node->InsertItem("Data", item);
    ZVBase::AddToTree(node, data);
    node->InsertItem("Scale", data, scale_);
    node->InsertItem("TimeStamp", data, static_cast<long>(timeStamp_));
    node->InsertItem("Name", data, name_.c_str());
    node->InsertItem("Description", data, description_.c_str());
    node->InsertItem("Border", data, border_ ? 1 : 0);
    node->InsertItem("PaperSize", data, static_cast<int>(paper_));
    node->InsertItem("Levels", item, static_cast<long>(levels_.size()));
    return 0;
}

// ---- paper --------------------------------------------------------------------------------------

bool ZVLayout::GetInchPaperSize(int paper, double& width, double& height) {
    const Paper* p = Standard(paper);
    if (!p) return false;
    width = p->inchX;
    height = p->inchY;
    return true;
}

bool ZVLayout::GetMillimeterPaperSize(int paper, double& width, double& height) {
    const Paper* p = Standard(paper);
    if (!p) return false;
    width = p->mmX;
    height = p->mmY;
    return true;
}

// Only sheets at least as wide as high are matched: 297 by 210 mm gives 6, while 210 by 297 mm is
// custom. Both sides must lie within the tolerance of the same row.
ZVS::PaperSize ZVLayout::IsStandardSize(bool inches, double width, double height) {
    if (width < height) return ZVS::Custom;
    for (int paper = 1; paper <= 10; ++paper) {
        const Paper& p = kPapers[paper - 1];
        const double x = inches ? p.inchX : p.mmX;
        const double y = inches ? p.inchY : p.mmY;
        if (std::fabs(width - x) <= kSizeTolerance && std::fabs(height - y) <= kSizeTolerance)
            return static_cast<ZVS::PaperSize>(paper);
    }
    return ZVS::Custom;
}

// Must run before the paper members change, so that backup() comes first. The revision rises only
// once until the outline is redrawn; further changes before then find paperChanged_ set and need
// no new number.
void ZVLayout::NotePaperChange() {
    backup();
    if (!paperChanged_) {
        ++paperRevision_;
        paperChanged_ = true;
    }
}

// Sizes are in inches whatever unit the caller was given. This only stores; callers run
// NotePaperChange first.
void ZVLayout::StorePaper(int paper, double width, double height) {
    paper_ = static_cast<std::uint8_t>(paper);
    paperX_ = width;
    paperY_ = height;
}

// A number outside 1 to 10 changes nothing, and the answer is then the paper the sheet already
// had.
ZVS::PaperSize ZVLayout::SetPaperSize(int paper) {
    if (const Paper* p = Standard(paper)) {
        NotePaperChange();
        StorePaper(paper, p->inchX, p->inchY);
    }
    return GetPaperSize();
}

// Returns the resulting paper number, or kNotAPaperSize with the sheet untouched. A size matching
// a table row is stored as that standard paper; 500 by 300 mm matches none and is stored as
// custom, about 19.685 by 11.811 inches.
int ZVLayout::SetPaperSize(double width, double height, bool inches) {
    if (!PositiveSize(width) || !PositiveSize(height)) return kNotAPaperSize;
    NotePaperChange();
    // The overload called here notes the paper change again, but paperChanged_ is already set, so
    // the revision still moves by one.
    if (const ZVS::PaperSize standard = IsStandardSize(inches, width, height); standard != ZVS::Custom)
        return SetPaperSize(standard);
    const double factor = inches ? 1.0 : kInchPerMillimetre;
    StorePaper(ZVS::Custom, width * factor, height * factor);
    return ZVS::Custom;
}

// ---- name, description, scale, time ------------------------------------------------------------

int ZVLayout::SetName(std::string name) {
    backup();
    // The sheet's present name is refused like one taken by another sheet of the same holder. A
    // sheet whose parent is no holder has no siblings to compare with.
    if (name == name_) return kZVInvalid;
    if (const auto* holder = dynamic_cast<const ZVLayoutHolder*>(Parent()))
        for (const ZVLayout* sheet : holder->GetLayouts())
            if (sheet && sheet->name_ == name) return kZVInvalid;
    name_ = std::move(name);
    return 0;
}

void ZVLayout::SetDescription(std::string text) {
    backup();
    description_ = std::move(text);
}

// With `instancesToo` the views on child levels and the placed ones follow as well. A view that
// refuses keeps its scale while the sheet and the others change, and the result is still 0.
int ZVLayout::SetScale(double scale, bool instancesToo) {
    if (!PositiveSize(scale)) return kZVInvalid;
    backup();
    scale_ = scale;
    if (instancesToo) {
        std::vector<ZVDrawInst*> views;
        GetInstances(views, true);
        for (ZVDrawInst* view : views) (void)view->SetScale(scale);  // a frozen view refuses with its message
    }
    return 0;
}

// Each call flips between showing and hiding, with colour 0 passed to hide. The flag belongs to
// the sheet and not to a colour: a call with another colour while geometry is shown hides it.
void ZVLayout::ShowInstanceGeometry(unsigned char colour) const {
    std::vector<ZVDrawInst*> views;
    GetInstances(views, true);
    for (ZVDrawInst* view : views) view->ShowSpecificGeometry(instanceGeometryShown_ ? 0 : colour);
    instanceGeometryShown_ = !instanceGeometryShown_;
}

void ZVLayout::UpdateDrawingInstances() {
    std::vector<ZVDrawInst*> views;
    GetInstances(views, true);
    for (ZVDrawInst* view : views) view->backup_view_geometry();
}

long ZVLayout::UpdateTimeStamp() {
    backup();
    timeStamp_ = static_cast<std::int32_t>(std::time(nullptr));
    return timeStamp_;
}

void ZVLayout::SetBorder(bool on) {
    backup();
    border_ = on;
    // Shows or hides the outline at once if the sheet is displayed; otherwise DrawOutline applies
    // the flag when the sheet is drawn.
    OnUpdate();
}

// ---- levels -------------------------------------------------------------------------------------

int ZVLayout::AddLevel(ZVLevel* level) {
    // Gives a numbered level the next free number before adding it; a level numbered 0 counts as
    // unnumbered and may share that with others.
    if (!level) return kZVBadValue;
    if (const int number = level->GetLevelNumber(); number != 0) {
        int n = number;
        const std::vector<ZVLevel*> siblings = levels_.elements();
        // The siblings are in no particular order, so each step up starts the comparison over.
        // With siblings 3 and 2, a new level 2 clashes with the second and becomes 3, clashes with
        // the first and becomes 4, and the third pass finds it free.
        for (bool clash = true; clash;) {
            clash = false;
            for (const ZVLevel* l : siblings)
                if (l != level && l->GetLevelNumber() == n) {
                    ++n;
                    clash = true;
                    break;
                }
        }
        if (n != number) level->SetLevelNumber(n);
    }
    add_level(level);
    return 0;
}

// Makes the sheet the level's parent, lists the level, displays it and tells the callbacks, in
// that order. A level already listed is displayed again but not announced again.
void ZVLayout::add_level(ZVLevel* level) {
    if (!level) return;
    if (!molecule()) {
        // A sheet its maker is still filling in, in no part yet: nothing can point at it, so it
        // lists the level without becoming its parent.
        levels_.insert(level);
        return;
    }
    // Keeps the level's memory valid through the reparenting and the callbacks, which may delete
    // it.
    g_life_preserver keep(level);
    level->Reparent(this);
    // The level may have been deleted or given another parent during Reparent, and must then not
    // be listed here.
    if (level->is_ghost() || level->Parent() != this) return;
    const bool inserted = levels_.insert(level);
    DisplayObject(level);
    if (inserted) LevelListChanged(g_callback_group::added, level);
}

// Callbacks for pre_remove run while the level is still listed, those for removed once it is out
// of the list and has lost this sheet as parent.
void ZVLayout::remove_level(ZVLevel* level) {
    if (!levels_.contains(level)) return;
    g_life_preserver keep(level);
    LevelListChanged(g_callback_group::pre_remove, level);
    // Erased before the Reparent below, so that Reparenting, if it is called for this level, no
    // longer finds it listed and does not announce the removal twice.
    levels_.erase(level);
    if (level->Parent() == this) level->Reparent(nullptr);
    LevelListChanged(g_callback_group::removed, level);
}

// Drops a listed level that is moving to another parent, with the same two notices as remove_level
// but without touching its parent, since that change is already under way.
void ZVLayout::Reparenting(ZVBase* child) {
    if (auto* level = ZVLevel::downcast(child); level && levels_.contains(level)) {
        LevelListChanged(g_callback_group::pre_remove, level);
        levels_.erase(level);
        LevelListChanged(g_callback_group::removed, level);
    }
}

// The notice goes through ZVListReplay, which is handed TellLevelList as the function that reaches
// the callbacks. The 0 fills a list argument that TellLevelList ignores, as it serves a single
// list.
void ZVLayout::LevelListChanged(g_callback_group::Kind kind, ZVLevel* level) {
    ZVListReplay::Changed(this, &ZVLayout::TellLevelList, 0, kind, level);
}

void ZVLayout::TellLevelList(GAtom* holder, int, g_callback_group::Kind kind, GAtom* element) {
    // The holder is the `this` that LevelListChanged passed on, so the cast is exact.
    auto* self = static_cast<ZVLayout*>(holder);
    self->levelCallbacks_.call(kind, &self->levels_, element);
}

// The three kinds of notice share one callback group. A callback is taken off by the method for
// the same kind, with the same function and context.
void ZVLayout::add_level_added_callback(g_element_callback fn, void* context) {
    levelCallbacks_.add(g_callback_group::added, fn, context, this);
}
void ZVLayout::add_level_pre_remove_callback(g_element_callback fn, void* context) {
    levelCallbacks_.add(g_callback_group::pre_remove, fn, context, this);
}
void ZVLayout::add_level_removed_callback(g_element_callback fn, void* context) {
    levelCallbacks_.add(g_callback_group::removed, fn, context, this);
}
void ZVLayout::remove_level_added_callback(g_element_callback fn, void* context) {
    levelCallbacks_.remove(g_callback_group::added, fn, context);
}
void ZVLayout::remove_level_pre_remove_callback(g_element_callback fn, void* context) {
    levelCallbacks_.remove(g_callback_group::pre_remove, fn, context);
}
void ZVLayout::remove_level_removed_callback(g_element_callback fn, void* context) {
    levelCallbacks_.remove(g_callback_group::removed, fn, context);
}

// Null for numbers below 1, since 0 marks an unnumbered level and cannot be looked up.
ZVLevel* ZVLayout::GetChildLevel(int number) const {
    if (number < 1) return nullptr;
    // A sorted copy is searched, leaving the sheet's own order alone.
    std::vector<ZVLevel*> sorted = levels_.elements();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ZVLevel* a, const ZVLevel* b) { return LevelComparator(a, b) < 0; });
    for (ZVLevel* l : sorted) {
        if (l->GetLevelNumber() == number) return l;
        // Stopping early relies on LevelComparator putting numbered levels first in rising order
        // and unnumbered ones last. Looking for 3 among 1, 2, 5 ends at 5.
        if (l->GetLevelNumber() == 0 || l->GetLevelNumber() > number) return nullptr;
    }
    return nullptr;
}

// Accepts null, meaning no active level, or a level of this sheet. While the sheet is in no part,
// its levels do not have it as parent, so being listed is enough.
int ZVLayout::SetActiveLevel(ZVLevel* level) {
    const bool own = level && (level->GetLayout() == this || (!molecule() && levels_.contains(level)));
    if (level && !own) return kZVInvalid;
    if (ZVLevel* was = activeLevel_.get(); was && was != level) {
        constexpr std::size_t kRemembered = 16;
        // Each former level is remembered once, at its latest place: an earlier entry for it goes,
        // together with entries whose level is gone. If 16 remain, the oldest makes room for the
        // new one.
        std::erase_if(formerActiveLevels_, [was](const g_ptr<ZVLevel>& p) { return p.get() == was || !p.get(); });
        if (formerActiveLevels_.size() >= kRemembered) formerActiveLevels_.erase(formerActiveLevels_.begin());
        formerActiveLevels_.emplace_back(was, kPtrStandard);
    }
    activeLevel_.set(level);
    if (const auto* holder = dynamic_cast<const ZVLayoutHolder*>(Parent()))
        holder->LayoutActiveLevelChanged(*this);
    return 0;
}

bool ZVLayout::RestoreActiveLevel() {
    // Acts only when the active level was deleted: get() then gives null while get_even_ghost()
    // still finds it. A level deliberately set to null fails the second test and stays null.
    if (activeLevel_.get() != nullptr || activeLevel_.get_even_ghost() == nullptr) return false;
    while (!formerActiveLevels_.empty()) {
        // Takes the most recent former level first and drops entries as it goes, skipping levels
        // that are gone or now belong to another sheet. False when the list runs out.
        ZVLevel* level = formerActiveLevels_.back().get();
        formerActiveLevels_.pop_back();
        if (level && level->GetLayout() == this) {
            activeLevel_.set_raw(level);  // no change of the part: the undo step stays as it was
            if (const auto* holder = dynamic_cast<const ZVLayoutHolder*>(Parent()))
                holder->LayoutActiveLevelChanged(*this);
            return true;
        }
    }
    return false;
}

void ZVLayout::Modelize() {
    // No view stays active while the views are being modelized.
    SetActiveInstance(nullptr);
    std::vector<ZVDrawInst*> views;
    GetInstances(views, true);
    // The list was gathered beforehand, so modelizing one view may delete a later one; such a
    // ghost is skipped. A view's failure does not stop the rest.
    for (ZVDrawInst* inst : views)
        if (inst && !inst->is_ghost()) (void)inst->Modelize(false);
}
