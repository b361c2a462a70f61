/*
 * Implements a linear dimension set in which a base dimension owns child dimensions that measure
 * distances from it along the frame's X axis. Each child keeps an identity matrix and stores its
 * point and text in the base's frame, so moving the base means shifting or re-reading the
 * children. Changes arrive through Update, BoxMove, XForm or MakeBase, which renew the
 * coordinates, recompute the values with CalculateValue, restore the list order with SortChild and
 * refresh the display. The list is kept ascending by signed value, and GetPriorDim relies on that
 * order. The style decides whether the offset counts, whether the base shows a value and whether
 * AlignText places the texts.
 */
#include "entities/dimensions/ZVBaseLinearDim.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVLdrWit.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_error.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kTiny = 4.440892098500626e-16;  // 2^-51

// Compares the exact type, so a location of a derived class does not count as fixed. Null gives
// false, which is why the callers test for a missing location separately.
bool IsFixedPoint(const ZVLocation* l) {
    return l && &l->type() == &ZVLocation::Type;
}

}  // namespace

ZVBaseLinearDim::ZVBaseLinearDim() = default;

ZVBaseLinearDim::ZVBaseLinearDim(ZVBase* owner, const ZVDimAttrib& attrib, const ZVMatrix& m,
                                 ZVLocation* textLocation, ZVLocation* basePoint, unsigned char style,
                                 unsigned char actualUnits, double actualUnitScale, double axisAngle,
                                 ZVDispView* view)
    : zv_stored(owner, attrib, m, actualUnits, actualUnitScale, textLocation, view, false),
      axisAngle_(ZVMath::Normalize(axisAngle)),
      style_(style),
      allowJogging_(false) {
    // In attached mode a set may not start from a missing point or from a plain fixed one, since
    // neither would follow geometry.
    if (ZVWinApp::DimsMustBeAttached() && (!basePoint || IsFixedPoint(basePoint)))
        throw g_error(kZVInvalid, "A baseline set needs an associative base point in this mode.");
    if (style_ <= 1) {
        leadingZero_ = true;
        suppliedValue_ = 0;
    } else {
        text_.ClearEntries();
    }
    // The location is only stored here; OnAddToDocument makes this dimension its parent. Update
    // then moves the frame onto the point, so the location has to be in place before that call.
    location_.set_raw(basePoint);
    Update(nullptr);
}

ZVBaseLinearDim::ZVBaseLinearDim(const ZVDimAttrib& attrib, const ZVMatrix& m, unsigned char style,
                                 unsigned char actualUnits, double actualUnitScale, const ZVCoord& coordinate,
                                 const ZVCoord& textPosition)
    : zv_stored(nullptr, attrib, m, actualUnits, actualUnitScale, nullptr, nullptr, true),
      coord_(coordinate),
      axisAngle_(ZVMath::Normalize(attrib.angle)),
      style_(style) {
    // A free base has no location at all, so it cannot exist while dimensions must be attached.
    // The coordinate and text position are taken as given, and no Update runs.
    if (ZVWinApp::DimsMustBeAttached())
        throw g_error(kZVInvalid, "Free dimensions are allowed only when dimensions need not be attached.");
    textPosition_ = textPosition;
    CalculateValue();
    RefreshDisplay();
}

// Takes units, offset, axis angle and style from the base, and an identity matrix because its
// coordinates are in the base's frame. The initializers run before the body can refuse a null
// parent, so each one guards against null itself. Neither value nor list position is set here: the
// Add methods do that after creation.
ZVBaseLinearDim::ZVBaseLinearDim(ZVBaseLinearDim* parent, const ZVDimAttrib& attrib, ZVLocation* point,
                                 const ZVCoord& coordinate)
    : zv_stored(parent, attrib, ZVMatrix(), parent ? parent->actualUnits_ : 0,
                parent ? parent->actualUnitScale_ : 1.0, nullptr, nullptr, true),
      witHeight_(parent ? parent->witHeight_ : 0.0),
      coord_(coordinate),
      offset_(parent ? parent->offset_ : 0.0),
      axisAngle_(parent ? parent->axisAngle_ : 0.0),
      style_(parent ? parent->style_ : 2) {
    if (!parent) throw g_error(kZVInvalid, "A child dimension needs its base dimension.");
    if (ZVWinApp::DimsMustBeAttached() && (!point || IsFixedPoint(point)))
        throw g_error(kZVInvalid, "A baseline child needs an associative point in this mode.");
    location_.set_raw(point);
    textPosition_ = coordinate;
}

// Null means that this dimension has no base above it; CalculateValue, Update and BoxMove choose
// between their child and base branches by this result.
ZVBaseLinearDim* ZVBaseLinearDim::GetParentDim() const {
    return ZVBaseLinearDim::downcast(Parent());
}

// ---- stream

void ZVBaseLinearDim::stream(g_stream& s) {
    ZVDimension::stream(s);
    // In the old layout the display flags and arrow styles travel inside the witness and leader
    // records, and reading one leaves them in static variables. They must be copied out right
    // after each record, because the next one overwrites them.
    const bool old = s.type_version(ZVText::Type) == 1;
    witness_.stream(s, old);
    if (old && s.is_reading()) firstWitnessShown_ = ZVWitness::s_bLastDisplayed;
    s << witHeight_;
    leader1_.stream(s, old);
    if (old && s.is_reading()) {
        ZVText::SetArrowStyle(ZVArrowhead::s_ucLastStyle);
        firstLeaderShown_ = ZVWitness::s_bLastDisplayed;
    }
    leader2_.stream(s, old);
    if (old && s.is_reading()) {
        secondArrowStyle_ = ZVArrowhead::s_ucLastStyle;
        secondLeaderShown_ = ZVWitness::s_bLastDisplayed;
    }
    s << location_ << coord_ << offset_ << axisAngle_ << style_;
    // Records before version 2 have no jogging flag and are read as allowing it, so their texts
    // are not pulled into line with their points at the next update.
    if (s.type_version(Type) >= 2)
        s << allowJogging_;
    else if (s.is_reading())
        allowJogging_ = true;
    s << children_;
}

// Children join first, then the location. A location still under another parent is moved to this
// dimension, while one already owned is only told about the document. The result is false if the
// dimension was deleted along the way.
bool ZVBaseLinearDim::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVDimension::OnAddToDocument(doc)) return false;
    for (ZVBaseLinearDim* child : children_.elements()) (void)child->OnAddToDocument(doc);
    if (ZVLocation* l = location_.get()) {
        const g_life_preserver keep(this);
        if (l->Parent() != this)
            (void)l->Reparent(this);
        else
            l->OnAddToDocument(doc);
    }
    return !is_ghost();
}

// Called for a child that is leaving: it drops out of the list so that no entry outlives the
// parent link. The undo backup is made only when the list really changes.
void ZVBaseLinearDim::Reparenting(ZVBase* child) {
    if (auto* c = ZVBaseLinearDim::downcast(child); c && children_.contains(c)) {
        backup();
        (void)children_.erase(c);
    }
}

// ---- values and the set

double ZVBaseLinearDim::ActualValue() const {
    const double extra = style_ <= 1 ? offset_ : 0.0;
    return coord_.x() >= 0 ? measuredValue_ + extra : -measuredValue_ - extra;
}

void ZVBaseLinearDim::CalculateValue() {
    if (const ZVBaseLinearDim* base = GetParentDim()) {
        // Through drawing views the model is measured, not the sheet (both points in the base's frame).
        const std::optional<double> model =
            base->ModelDistanceAlong(base->coord_, coord_, base->GetLocation(), GetLocation());
        // Without a model distance the difference in X within the base's frame is used; a
        // difference in Y never counts.
        const double d = model ? *model : std::fabs(coord_.x() - base->coord_.x());
        double value = d;
        // The offset grows the value to the right of the base and shrinks it to the left. With a
        // distance of 25 and an offset of 10, a child on the right reads 35 and one on the left
        // 15. A child exactly at the base's X counts as right.
        if (style_ <= 1) value = base->coord_.x() <= coord_.x() ? d + offset_ : d - offset_;
        SetMeasuredValue(value);
        return;
    }
    // The base is at distance zero from itself, so it reads the bare offset in styles 0 and 1, and
    // zero in the others.
    SetMeasuredValue(style_ <= 1 ? offset_ : 0.0);
}

// Takes the child out and puts it back before the first one with a larger value, or at the end. It
// serves equally for a new child and for one whose value changed. Inserting 10 into -20, 10, 30
// puts it after the existing 10, because only a strictly larger value stops the search.
void ZVBaseLinearDim::SortChild(ZVBaseLinearDim* child) {
    backup();
    (void)children_.erase(child);
    const double value = child->ActualValue();
    const std::vector<ZVBaseLinearDim*> all = children_.elements();
    std::size_t at = children_.size();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i]->ActualValue() > value) {
            // The position is looked up in the list itself, already without the child, because
            // insert_at works on that list and not on the copied vector.
            at = children_.index_of(all[i]);
            break;
        }
    (void)children_.insert_at(child, at);
}

// Finds the neighbour one step nearer the base on the same side. In -20, -5, 10, 30 the prior of
// -20 is -5, the next entry, and the prior of 30 is 10, the previous one. For 10 it is null, since
// -5 lies on the other side. Values within kTiny of zero belong to neither side.
ZVBaseLinearDim* ZVBaseLinearDim::GetPriorDim(const ZVBaseLinearDim* child) const {
    if (IsChildDim() || !child) return nullptr;
    const std::vector<ZVBaseLinearDim*> all = children_.elements();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] != child) continue;
        const double v = child->ActualValue();
        if (i + 1 < all.size() && v < -kTiny && all[i + 1]->ActualValue() < -kTiny) return all[i + 1];
        if (i > 0 && v > kTiny && all[i - 1]->ActualValue() > kTiny) return all[i - 1];
        return nullptr;
    }
    return nullptr;
}

// Creates a child attached to a point, working only on a base that is in a store. Null comes back
// when the constructor refuses the point or when the child is deleted during its first update.
ZVBaseLinearDim* ZVBaseLinearDim::AddDimension(ZVLocation* textLocation, const char* prefix,
                                               const char* suffix, ZVLocation* point,
                                               const ZVDimAttrib* attrib) {
    ZVStore* store = molecule();
    if (IsChildDim() || !point || !store) return nullptr;
    ZVDimAttrib a;
    if (attrib) {
        a = *attrib;
    } else {
        GetAttrib(a);
        // Attributes copied from the base go to the child with valueType reset to 0; attributes
        // passed by the caller are used unchanged.
        a.valueType = 0;
    }
    ZVBaseLinearDim* child = nullptr;
    try {
        child = store->create<ZVBaseLinearDim>(this, a, point, ZVCoord(0, 0, 0));
    } catch (const g_error&) {
        return nullptr;
    }
    (void)child->SetAffixes(prefix, suffix);
    (void)point->Reparent(child);
    // The point must already belong to the child here, because this update reads the coordinate
    // from it. A lost point can delete the child, hence the ghost test that follows.
    child->Update(nullptr);
    if (child->is_ghost()) return nullptr;
    // Update sorts the child in only when its point is valid. This call also puts a child with a
    // suppressed point into the list.
    SortChild(child);
    if (ZVDocumentContext* doc = GetDocumentContext()) (void)child->OnAddToDocument(doc);
    if (style_ != 0) AlignText();
    if (style_ != 1 && textLocation) (void)child->SetBaseLoc(textLocation);
    RefreshDisplay();
    return child;
}

// Adds a child without a location, so there is nothing for Update to follow: text box and value
// are computed directly from the given coordinates. Refused while dimensions must be attached.
ZVBaseLinearDim* ZVBaseLinearDim::AddFreeDimension(const ZVCoord& coordinate, const ZVCoord& textPosition,
                                                   const ZVDimAttrib* attrib) {
    ZVStore* store = molecule();
    if (IsChildDim() || !store || ZVWinApp::DimsMustBeAttached()) return nullptr;
    ZVDimAttrib a;
    if (attrib) {
        a = *attrib;
    } else {
        GetAttrib(a);
        a.valueType = 0;
    }
    ZVBaseLinearDim* child = nullptr;
    try {
        child = store->create<ZVBaseLinearDim>(this, a, nullptr, coordinate);
    } catch (const g_error&) {
        return nullptr;
    }
    // The constructor put the text on the measured point, so the wanted position has to be set
    // before the box is built.
    child->textPosition_ = textPosition;
    child->UpdateTextBox();
    child->CalculateValue();
    SortChild(child);
    if (ZVDocumentContext* doc = GetDocumentContext()) (void)child->OnAddToDocument(doc);
    if (style_ != 0) AlignText();
    RefreshDisplay();
    return child;
}

ZVBaseLinearDim* ZVBaseLinearDim::AddConvertedDimension(unsigned long id, const ZVCoord& textPosition,
                                                        const zv_string& text, const char* prefix,
                                                        const char* suffix, const char* positive,
                                                        const char* negative, ZVLocation* point,
                                                        const ZVDimAttrib* attrib) {
    ZVStore* store = molecule();
    // Attributes are required here, and a missing point is accepted only in style 3. Such a child
    // stays at the coordinate (0, 0, 0) it is created with.
    if (IsChildDim() || !store || !attrib || (!point && style_ != 3)) return nullptr;
    ZVBaseLinearDim* child = nullptr;
    try {
        child = store->create<ZVBaseLinearDim>(this, *attrib, point, ZVCoord(0, 0, 0));
    } catch (const g_error&) {
        return nullptr;
    }
    // An ID another entity holds is renumbered when the child joins the part.
    if (id != 0 && id <= 0xFFFFFFFFul) child->SetID(static_cast<std::uint32_t>(id));
    if (point) (void)point->Reparent(child);
    child->SetText(text, prefix, suffix, positive, negative);
    if (point) child->Update(nullptr);
    if (child->is_ghost()) return nullptr;
    child->CalculateValue();
    SortChild(child);
    // Set after Update and SortChild, because Update may place the text itself or have the base
    // realign the texts, which would override the given position.
    child->SetTextPosition(textPosition);
    if (ZVDocumentContext* doc = GetDocumentContext()) (void)child->OnAddToDocument(doc);
    RefreshDisplay();
    return child;
}

// Each child keeps its own copy of the offset and computes with it, so the new value is handed
// down through the whole set. Styles 2 and 3 do not use an offset and refuse it.
int ZVBaseLinearDim::SetOffsetValue(double value) {
    if (style_ >= 2) return kZVInvalid;
    backup_geometry();
    offset_ = value;
    for (ZVBaseLinearDim* child : children_.elements()) (void)child->SetOffsetValue(value);
    CalculateValue();
    RefreshDisplay();
    return 0;
}

// In styles 2 and 3 the base only marks the origin: its value is zeroed and its text emptied at
// each refresh, while its children go on to the normal display.
void ZVBaseLinearDim::UpdateDisplayValue() {
    if (IsParentDim() && style_ >= 2) {
        backup_geometry();
        measuredValue_ = 0;
        text_.ClearEntries();
        UpdateTextBox();
        return;
    }
    ZVDimension::UpdateDisplayValue();
}

// Called on a child after the base's frame moved by d. Subtracting d keeps a free child in place
// in the world: if the base moves 5 along X, a child at 30 becomes 25. An attached child reads its
// location again instead.
void ZVBaseLinearDim::OffsetPositions(const ZVCoord& d) {
    backup_geometry();
    if (location_.get()) {
        Update(nullptr);
        return;
    }
    textPosition_ -= d;
    coord_ -= d;
    UpdateTextBox();
    CalculateValue();
}

void ZVBaseLinearDim::RealignTexts() {
    if (IsChildDim()) return;
    const g_life_preserver keep(this);
    (void)AlignText();
    (void)SetBaseLoc(nullptr);
    for (ZVBaseLinearDim* child : children_.elements()) (void)child->SetBaseLoc(nullptr);
    RefreshDisplay();
}

// Makes this child's point the origin of the set by exchanging points and texts with the base; the
// objects keep their roles as base and child. With points at 0, 30 and 50 and no offset, promoting
// the one at 30 puts the base there, and the two children then read 30 and 20.
int ZVBaseLinearDim::MakeBase() {
    ZVBaseLinearDim* root = GetParentDim();
    ZVStore* store = molecule();
    if (!root || !store) return kZVInvalid;
    const g_life_preserver keepRoot(root);
    const g_life_preserver keep(this);
    const auto world = [](const ZVBaseLinearDim* d, ZVCoord p) {
        d->ToWorld(p);
        return p;
    };
    // World positions are recorded before anything changes, because moving the base moves the
    // frame in which all the stored coordinates are expressed.
    const ZVCoord p = world(this, coord_);
    const ZVCoord r = world(root, root->coord_);
    // Where each text is to be in the world afterwards: the two exchanged, the others kept.
    std::vector<std::pair<ZVBaseLinearDim*, ZVCoord>> texts{{root, world(this, textPosition_)},
                                                            {this, world(root, root->textPosition_)}};
    for (ZVBaseLinearDim* child : root->children_.elements())
        if (child != this) texts.emplace_back(child, world(child, child->textPosition_));
    // Both new locations are made before either dimension changes: setting one gives up the old.
    const auto locationFor = [store](ZVLocation* from, const ZVCoord& at) -> ZVLocation* {
        // A free dimension has no location to copy, so a fixed one is made at its world point. A
        // location that is in no store cannot be copied and makes the whole exchange fail.
        if (!from) return store->create<ZVLocation>(at, nullptr, nullptr);
        if (!from->molecule()) return nullptr;
        const std::vector<GAtom*> copies = g_partial_deep_copy({from}, {});
        return copies.empty() ? nullptr : dynamic_cast<ZVLocation*>(copies.front());
    };
    ZVLocation* const rootLoc = root->location_.get();
    ZVLocation* const ownLoc = location_.get();
    // Attachment stays with the dimension: one that had a location receives a new one, while a
    // free one only has its coordinate rewritten further down.
    ZVLocation* forRoot = rootLoc ? locationFor(ownLoc, p) : nullptr;
    ZVLocation* forThis = ownLoc ? locationFor(rootLoc, r) : nullptr;
    if ((rootLoc && !forRoot) || (ownLoc && !forThis)) {
        // Nothing has been changed yet, so a failure needs only the one location that was made to
        // be discarded.
        for (ZVLocation* made : {forRoot, forThis})
            if (made) g_forget(made);
        return kZVInvalid;
    }
    if (forRoot) {
        if (root->SetLocation(forRoot) != 0 || root->is_ghost()) return kZVInvalid;
    } else {
        ZVCoord q = p;
        root->FromWorld(q);
        root->backup_geometry();
        root->coord_ = ZVCoord(q.x(), q.y(), 0);
    }
    if (is_ghost()) return kZVInvalid;
    if (forThis) {
        if (SetLocation(forThis) != 0 || is_ghost()) return kZVInvalid;
    } else {
        ZVCoord q = r;
        FromWorld(q);
        backup_geometry();
        coord_ = ZVCoord(q.x(), q.y(), 0);
    }
    for (auto& [dim, at] : texts) {
        if (dim->is_ghost()) continue;
        // The two exchanged texts give up their text locations, which would otherwise pull them
        // back at the next update. The other children keep theirs.
        if (dim == root || dim == this) (void)dim->SetBaseLoc(nullptr);
        ZVCoord q = at;
        dim->FromWorld(q);
        dim->SetTextPosition(ZVCoord(q.x(), q.y(), 0));
    }
    // All distances now start from another point, and children may have changed sides, so every
    // value and list position is renewed.
    for (ZVBaseLinearDim* child : root->children_.elements()) {
        child->CalculateValue();
        root->SortChild(child);
    }
    root->Update(nullptr);
    return is_ghost() || root->is_ghost() ? kZVInvalid : 0;
}

// ---- following the points

void ZVBaseLinearDim::Update(const ZVBase* changed) {
    const bool wasSuppressed = IsSuppressed();
    ZVEntity::SetSuppressed(false);
    ZVLocation* point = location_.get();
    ZVLocation* text = GetBaseLoc();
    if (!wasSuppressed && changed && changed != point && changed != text) return;
    // Forgetting a lost location can delete this dimension; holding it here lets is_ghost() be
    // asked afterwards.
    const g_life_preserver keep(this);
    ZVCoord p;
    if (ZVBaseLinearDim* base = GetParentDim()) {
        // The child's coordinates are in the base's frame, which holds only while its own matrix
        // is the identity.
        if (!GetMatrix().IsIdentity()) {
            backup_matrix();
            SetMatrix(ZVMatrix());
        }
        if (point && (wasSuppressed || !changed || changed == point)) {
            const ZVLocation::Result status = point->GetCoord(p);
            if (status == ZVLocation::Lost) {
                g_forget(point);
                if (is_ghost()) return;
            } else if (status != ZVLocation::Valid) {
                // The point exists but has no valid position at present, so the last coordinate is
                // kept and the dimension is suppressed until a later update succeeds.
                SetSuppressed(true);
            } else {
                FromWorld(p);
                backup_geometry();
                coord_ = ZVCoord(p.x(), p.y(), 0);
                CalculateValue();
                base->SortChild(this);
                if (style_ == 1 || style_ == 3) base->AlignText();
            }
        }
        if (!changed || changed == text) {
            ZVCoord at(textPosition_.x(), textPosition_.y(), 0);
            if (text && text->GetCoord(p) != ZVLocation::Lost) {
                FromWorld(p);
                at = ZVCoord(p.x(), p.y(), 0);
            }
            // Only styles 0 and 2 place the text individually. In style 0 without jogging its X is
            // forced to that of the point, whatever the text location says. In styles 1 and 3 the
            // position is left to AlignText.
            if (style_ == 0 || style_ == 2) {
                if (style_ == 0 && !allowJogging_) at.x(coord_.x());
                SetTextPosition(at);
            }
            if (style_ != 0) base->AlignText();
        }
        base->RefreshDisplay();
        UpdateAll();
        return;
    }
    ZVCoord d(0, 0, 0);
    if (point && (wasSuppressed || !changed || changed == point)) {
        const ZVLocation::Result status = point->GetCoord(p);
        if (status == ZVLocation::Lost) {
            g_forget(point);
            if (is_ghost()) return;
        } else if (status != ZVLocation::Valid) {
            SetSuppressed(true);
        } else {
            FromWorld(p);
            if (!Is3DConstMode()) p.z(0);
            // For a base the point moves the frame and coord_ stays as it is. If the point lies 4
            // along X in the current frame, the frame moves by 4 and a text at (0, 6) becomes (-4,
            // 6), which is the same place in the world.
            d = p;
            if (ZVMath::Distance(d, ZVCoord(0, 0, 0), nullptr) > kTiny) {
                backup_matrix();
                ZVMatrix frame = GetMatrix();
                frame.TranslateLocal(d);
                SetMatrix(frame);
                SetTextPosition(textPosition_ - d);
            } else {
                // A shift within kTiny is cleared to exactly zero, because the test before the
                // children are shifted accepts any distance above zero.
                d = ZVCoord(0, 0, 0);
            }
            RefreshDisplay();
        }
    }
    if (!changed || changed == text) {
        ZVCoord at(textPosition_.x(), textPosition_.y(), 0);
        if (text && text->GetCoord(p) != ZVLocation::Lost) {
            FromWorld(p);
            at = ZVCoord(p.x(), p.y(), 0);
        }
        if (style_ != 2 && !allowJogging_) at.x(coord_.x());
        if (at != textPosition_) {
            SetTextPosition(at);
            RefreshDisplay();
            if (style_ == 1) AlignText();
        }
    }
    // Children are shifted before their own full update, so that free ones already have
    // coordinates in the moved frame when their values are computed.
    if (ZVMath::Distance(d, ZVCoord(0, 0, 0), nullptr) > 0)
        for (ZVBaseLinearDim* child : children_.elements()) child->OffsetPositions(d);
    if (!changed)
        for (ZVBaseLinearDim* child : children_.elements()) child->Update(nullptr);
    if (is_ghost()) return;
    CalculateValue();
    RefreshDisplay();
    UpdateAll();
}

// ---- stretch

bool ZVBaseLinearDim::InBox(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon) const {
    ZVCoord w = coord_;
    ToWorld(w);
    return ZVEntity::InBox(w, axes, polygon);
}

// The offset is given in world coordinates, so it is added there and the result brought back into
// the frame. A child moves only its own point. A base moves the frame, and the other points and
// texts are corrected to stay where they are.
int ZVBaseLinearDim::BoxMove(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon,
                             const ZVCoord& offset) {
    ZVCoord p = coord_;
    ToWorld(p);
    if (!ZVEntity::InBox(p, axes, polygon)) return 0;
    p += offset;
    FromWorld(p);
    if (!Is3DConstMode()) p.z(0);
    const g_life_preserver keep(this);
    if (ZVBaseLinearDim* base = GetParentDim()) {
        if (ZVMath::Distance(p, coord_, nullptr) <= kTiny) return 0;
        backup_geometry();
        coord_ = ZVCoord(p.x(), p.y(), 0);
        CalculateValue();
        base->SortChild(this);
        if (style_ == 1 || style_ == 3) base->AlignText();
        base->RefreshDisplay();
        UpdateAll();
        return 0;
    }
    const ZVCoord d = p - coord_;
    if (ZVMath::Distance(d, ZVCoord(0, 0, 0), nullptr) <= kTiny) return 0;
    backup_matrix();
    ZVMatrix frame = GetMatrix();
    frame.TranslateLocal(d);
    SetMatrix(frame);
    SetTextPosition(textPosition_ - d);
    // Works on a copy of the list, because SortChild rearranges the list itself during the second
    // loop.
    const std::vector<ZVBaseLinearDim*> children = children_.elements();
    for (ZVBaseLinearDim* child : children) child->OffsetPositions(d);
    // Sorting waits until all children are shifted, since it compares their values. It is needed
    // because sides can change: with the base moved by 5, a free child at 3 ends at -2.
    for (ZVBaseLinearDim* child : children)
        if (!child->is_ghost()) SortChild(child);
    if (is_ghost()) return 0;
    if (style_ == 1 || style_ == 3) AlignText();
    CalculateValue();
    RefreshDisplay();
    UpdateAll();
    return 0;
}

// ---- transforms

int ZVBaseLinearDim::XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
                           std::vector<ZVCoord>* points2) {
    if (IsChildDim()) return 0;  // the set's transform reaches a child through its base
    // A rigid transform changes only the frame, and the children's coordinates within it stay
    // valid.
    if (type == ZVS::Rigid) return ZVDimension::XForm(m, type, points, points2);
    backup_geometry();
    ZVMatrix before;
    GetNetMatrix(before);
    if (type == ZVS::Mirror) {
        // Turn the frame so that its X axis follows the mirrored one and move it to the mirrored
        // base point; the frame stays right-handed, so the texts still read from the front.
        ZVCoord o(0, 0, 0), x(1, 0, 0), axis(std::cos(axisAngle_), std::sin(axisAngle_), 0),
            base = coord_, text = textPosition_;
        // Each point goes out to the world, through the mirror and back into the old frame;
        // subtracting the mirrored origin then turns x and axis into directions.
        for (ZVCoord* p : {&o, &x, &axis, &base, &text}) {
            ToWorld(*p);
            m.Multiply(*p);
            FromWorld(*p);
        }
        x -= o;
        axis -= o;
        const double turn = ZVMath::atan3(x.y(), x.x());
        backup_matrix();
        ZVMatrix frame = GetMatrix();
        // Mirroring an unrotated frame at the world Y axis sends X to (-1, 0), so the frame turns
        // by half a turn. A child at (30, 5) mirrors to (-30, 5) in the world, which is (30, -5)
        // in the turned frame, so its X and its side of the base are kept.
        frame.RotateLocal(turn, ZVCoord(0, 0, 1));
        ZVMath::Rotate2DAxis(-turn, base);
        ZVMath::Rotate2DAxis(-turn, axis);
        ZVMath::Rotate2DAxis(-turn, text);
        frame.TranslateLocal(ZVCoord(base.x(), base.y(), 0));
        SetMatrix(frame);
        axisAngle_ = ZVMath::atan3(axis.y(), axis.x());
        SetTextPosition(ZVCoord(text.x() - base.x(), text.y() - base.y(), 0));
    } else if (const int r = ZVDimension::XForm(m, type, points, points2); r != 0) {
        return r;
    }
    // What the frame did not take, in frame coordinates.
    ZVMatrix rest = before;
    // Goes from the old frame to the world, through the transform and into the new frame. It
    // therefore converts coordinates stored in the old frame directly into the new one, and the
    // children use it too.
    rest *= m;
    ZVMatrix after;
    GetNetMatrix(after);
    rest /= after;
    rest.Multiply(coord_);
    if (!Is3DConstMode()) coord_.z(0);
    CalculateValue();
    const std::vector<ZVBaseLinearDim*> children = children_.elements();
    for (ZVBaseLinearDim* child : children) child->XFormChild(m, type, rest);
    for (ZVBaseLinearDim* child : children)
        if (!child->is_ghost()) SortChild(child);
    if (is_ghost()) return 0;
    if (style_ == 1 || style_ == 3) AlignText();
    RefreshDisplay();
    return 0;
}

void ZVBaseLinearDim::XFormChild(const ZVMatrix& m, ZVS::XFormType type, const ZVMatrix& rest) {
    backup_geometry();
    // A mirror skips the text's own transform, since the base's frame has been turned to keep the
    // text readable; only the positions are converted.
    if (type != ZVS::Mirror) {
        // The text part (its height under a scale); the child's own matrix stays the identity.
        (void)ZVText::XForm(m, type, nullptr, nullptr);
        backup_matrix();
        SetMatrix(ZVMatrix());
    }
    rest.Multiply(coord_);
    rest.Multiply(textPosition_);
    if (!Is3DConstMode()) coord_.z(0);
    textPosition_.z(0);
    // The base must have its new axis angle before it calls this, as XForm ensures by transforming
    // itself first.
    if (const ZVBaseLinearDim* base = GetParentDim()) axisAngle_ = base->axisAngle_;
    UpdateTextBox();
    CalculateValue();
}

// ---- burst, reports and export

int ZVBaseLinearDim::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    ZVStore* store = molecule();
    if (!store) return 0;
    (void)ZVDimension::BurstTo(pieces);
    ZVTextAttrib a;
    ZVText::GetAttrib(a);
    ZVMatrix net;
    GetNetMatrix(net);
    const auto add = [&](ZVLdrWit* w) {
        (void)w->SetNetMatrix(net, false);
        pieces.insert(w);
    };
    // A leader or witness line becomes a separate entity only when it is shown and has at least
    // two points. The pieces have no parent, so they receive the net matrix to stay at the same
    // place in the world.
    if (firstLeaderShown_ && leader1_.GetNumPoints() > 1)
        add(store->create<ZVLdrWit>(nullptr, a, ZVMatrix(), nullptr, leader1_, firstLeader_));
    if (secondLeaderShown_ && leader2_.GetNumPoints() > 1) {
        ZVTextAttrib second = a;
        // The second leader can have its own arrow, so its style and height replace those in a
        // copy of the text attributes.
        second.arrowStyle = GetSecondArrowStyle();
        second.arrowHeight = GetSecondArrowHeight();
        add(store->create<ZVLdrWit>(nullptr, second, ZVMatrix(), nullptr, leader2_, secondLeader_));
    }
    if (firstWitnessShown_ && witness_.GetNumPoints() > 1)
        add(store->create<ZVLdrWit>(nullptr, a, ZVMatrix(), nullptr, witness_));
    for (ZVBaseLinearDim* child : children_.elements()) (void)child->BurstTo(pieces);
    return 0;
}

std::string ZVBaseLinearDim::GetTypeString() const {
    if (style_ > 3) return std::string();
    // The strings lie in two consecutive groups of four, children first: style 2 loads 12038 for a
    // child and 12042 for a base. The style test above keeps a child from running into the base's
    // group.
    return ZVWinApp::LoadString((IsChildDim() ? 12036u : 12040u) + style_);
}

int ZVBaseLinearDim::OnVerifyEntity(std::string& text, int& line) {
    ZVDimension::OnVerifyEntity(text, line);
    ZVCoord p = coord_;
    ToWorld(p);
    AddVerifyValues(text, 9056, 548, 10, p, line);
    AddVerifyValues(text, 9057, 551, 10, WorldToCPlaneDisplay(p), line);
    AddVerifyValue(text, 9058, offset_, line);
    return 0;
}

int ZVBaseLinearDim::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem(type().class_name(), item);
    ZVDimension::AddToTree(node, row);
    witness_.AddToTree(node, node->InsertItem("Witness", row));
    leader1_.AddToTree(node, node->InsertItem("First Leader", row));
    leader2_.AddToTree(node, node->InsertItem("Second Leader", row));
    node->AddToTree(coord_, node->InsertItem("Coordinate", row));
    node->AddNode(node->InsertItem("Location", row), location_.get());
    node->InsertItem("Offset Value", row, offset_);
    node->InsertItem("Display Style", row, static_cast<int>(style_));
    node->InsertItem("Axis angle from CPlane X-axis", row, axisAngle_);
    const int children = node->InsertItem("Children", row);
    for (ZVBaseLinearDim* child : children_.elements()) node->AddNode(children, child);
    return 0;
}

// Writes the set as macro statements, the base first because each ADDBASEDIM refers to the
// hBaseDim it declares. A child called here writes only its general dimension part, and the base's
// loop adds the statement that joins it to the set. The result is -1 on every path.
int ZVBaseLinearDim::Export(ZVStdioFile* file, unsigned char flag, int option) {
    if (flag != 0 || !file) return -1;
    ZVDimension::Export(file, flag, option);
    if (IsChildDim()) return -1;
    const auto n = [](double v) { return FormatMacroNumber(v, 0); };
    const ZVLevel* level = GetLevel();
    const std::string font = "\"" + EscapeMacroString(GetFont()) + "\"";
    // The same array name is used for each point, so it is cleared before being declared again.
    const auto point = [&](const ZVCoord& p) {
        return "CLEAR adRefPnt\nDOUBLE adRefPnt[0]\nARRAY adRefPnt[3] = {" + n(p.x()) + ", " + n(p.y()) +
               ", " + n(p.z()) + "}\n";
    };
    std::string out = point(coord_) + "CLEAR hBaseDim\nHENTITY hBaseDim\nBASEDIM hBaseDim, 0.0, " +
                      std::to_string(style_) + ", , , adRefPnt, , ";
    // Style 2 leaves the three text coordinates empty but keeps their commas, so the later
    // arguments stay in their places.
    if (style_ != 2)
        out += n(textPosition_.x()) + ", " + n(textPosition_.y()) + ", " + n(textPosition_.z());
    else
        out += ", , ";
    out += ", 9, " + (level ? level->GetZVMLLevelName() : std::string()) + ", " + font +
           ", aiDimInfo, adDimInfo, adTextAtt, anEntAtt\n\n";
    file->WriteString(out + ExtraStatement());
    for (ZVBaseLinearDim* child : children_.elements()) {
        (void)child->Export(file, flag, option);
        const ZVCoord& t = child->textPosition_;
        file->WriteString(point(child->coord_) + "ADDBASEDIM hBaseDim, ,adRefPnt, ," + n(t.x()) + ", " +
                          n(t.y()) + ", " + n(t.z()) + ", , \"" + EscapeMacroString(child->GetFont()) +
                          "\", aiDimInfo, adDimInfo, adTextAtt, anEntAtt\n\n" + child->ExtraStatement());
    }
    return -1;
}
