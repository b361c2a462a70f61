// ZVEntity: construction, identity, attributes, matrix and persistence.
#include "entities/object/ZVEntity.h"

#include "base/ZVResultCode.h"
#include "entities/object/ZVCopious.h"
#include "platform/objstore/g_stream.h"

#include <atomic>
#include <unordered_map>

ZVEntity::ZVEntity() = default;

ZVEntity::ZVEntity(ZVBase* parent) : zv_stored(parent) {}

ZVEntity::ZVEntity(ZVBase* parent, const ZVMatrix& m) : zv_stored(parent) {
    if (!m.IsIdentity()) matrix_ = std::make_unique<ZVMatrix>(m);
}

ZVEntity::ZVEntity(ZVBase* parent, const ZVEntityAttrib& attrib)
    : zv_stored(parent),
      refControl_(attrib.refControl == -1 ? 0 : static_cast<std::uint32_t>(attrib.refControl)),
      attrib_(attrib.basic) {}

ZVEntity::ZVEntity(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m)
    : ZVEntity(parent, attrib) {
    if (!m.IsIdentity()) matrix_ = std::make_unique<ZVMatrix>(m);
}

ZVEntity::ZVEntity(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m, ZVBase* parent)
    : ZVEntity(parent, attrib, m) {
    id_ = id;
    if (attrib.group != 0 && attrib.subGroup != 0)
        group_ = static_cast<std::uint16_t>(attrib.group * 256 + attrib.subGroup);
}

ZVEntity::ZVEntity(const ZVEntity& other)
    : zv_stored(other),
      refControl_(other.refControl_),
      group_(other.group_),
      attrib_(other.attrib_),
      matrix_(other.matrix_ ? std::make_unique<ZVMatrix>(*other.matrix_) : nullptr),
      links_(other.links_ ? std::make_unique<Links>() : nullptr) {
    if (links_) {
        links_->copious = other.links_->copious;
        links_->references = other.links_->references;
    }
}

ZVEntity& ZVEntity::operator=(const ZVEntity& other) {
    if (this == &other) return *this;
    ZVBase::operator=(other);
    geometryCounted_ = other.geometryCounted_;
    geometryChanges_ = other.geometryChanges_;
    SetChangeStamp(other.ChangeStamp());
    matrixCounted_ = other.matrixCounted_;
    matrixChanges_ = other.matrixChanges_;
    id_ = other.id_;
    matrix_ = other.matrix_ ? std::make_unique<ZVMatrix>(*other.matrix_) : nullptr;
    attrib_ = other.attrib_;
    refControl_ = other.refControl_;
    group_ = other.group_;
    if (other.links_ || links_) {
        Links& l = MakeLinks();
        const Links& o = other.links();
        l.copious = o.copious;
        l.references = o.references;
        l.extRefs = o.extRefs;
    }
    if (highlighted_ || other.highlighted_) SetHighlightStack(other.HighlightStack());
    selectable_ = other.selectable_;
    suppressed_ = other.suppressed_;
    return *this;
}

ZVEntity::~ZVEntity() {
    SetChangeStamp(0);
    if (highlighted_) SetHighlightStack({});
}

void ZVEntity::stream(g_stream& s) {
    ZVBase::stream(s);
    if (s.is_visiting()) {
        // A visit (binding a new atom, the scans for owned atoms, a store's tear-down) looks only
        // for pointers and the parts that hold them: plain values show it nothing, and neither do
        // the empty stand-ins streamed for an absent matrix or absent lists.
        if (matrix_) s << *matrix_;
        s << attrib_;
        if (links_) s << links_->copious << links_->references;
        return;
    }
    if (s.kind() == g_stream::undo) {
        const std::uint16_t geometryBefore = geometryChanges_;
        const std::uint16_t matrixBefore = matrixChanges_;
        std::uint64_t stamp = ChangeStamp();
        s << geometryChanges_ << matrixChanges_ << stamp;
        // A restored counter that differs marks the change, so that OnUpdate redraws after undo.
        if (s.is_reading()) {
            if (geometryChanges_ != geometryBefore) geometryCounted_ = true;
            if (matrixChanges_ != matrixBefore) matrixCounted_ = true;
            SetChangeStamp(stamp);
        }
    }
    s << id_;
    if (matrix_) {
        s << *matrix_;
    } else {
        ZVMatrix m;
        s << m;
        if (s.is_reading() && !m.IsIdentity()) matrix_ = std::make_unique<ZVMatrix>(m);
    }
    s << attrib_;
    s << refControl_;
    s << group_;
    if (links_) {
        s << links_->copious << links_->references;
    } else {
        // Written (and visited) as two empty lists; read lists are kept only when they hold something.
        ZVAtomSet<ZVCopious> copious(2);
        ZVAtomSet<ZVBase> references(2);
        s << copious << references;
        if (s.is_reading() && (!copious.empty() || !references.empty())) {
            Links& l = MakeLinks();
            l.copious = copious;
            l.references = references;
        }
    }
    // A part file is outside input: a damaged matrix is repaired at once by the cleaning rules,
    // so that no transform ever runs on non-finite numbers (the attributes repair themselves).
    if (s.is_reading() && s.kind() == g_stream::file) {
        std::string ignored;
        if (matrix_) matrix_->OnCleanObject(ignored);
    }
}

ZVEntity* ZVEntity::GetParentEntity() const {
    ZVBase* p = Parent();
    return p ? p->GetEntityPtr() : nullptr;
}

// ---- change counting

namespace {

// The change stamps of the entities that changed in this run (the thread that owns the parts only).
// Never freed: entities of parts still open at exit leave it last.
std::unordered_map<const ZVEntity*, std::uint64_t>& ChangeStamps() {
    static auto* stamps = new std::unordered_map<const ZVEntity*, std::uint64_t>();
    return *stamps;
}

std::uint64_t NewChangeStamp() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

std::uint64_t ZVEntity::ChangeStamp() const {
    const auto& stamps = ChangeStamps();
    if (stamps.empty()) return 0;
    const auto it = stamps.find(this);
    return it == stamps.end() ? 0 : it->second;
}

void ZVEntity::SetChangeStamp(std::uint64_t stamp) {
    auto& stamps = ChangeStamps();
    if (stamp != 0)
        stamps[this] = stamp;
    else if (!stamps.empty())
        stamps.erase(this);
}

// What an entity shows includes what its parts show: the entities it belongs to change with it.
void ZVEntity::RenewChangeStamp() {
    const std::uint64_t stamp = NewChangeStamp();
    for (ZVEntity* e = this; e != nullptr; e = e->GetParentEntity()) e->SetChangeStamp(stamp);
}

void ZVEntity::backup_geometry() {
    backup();
    RenewChangeStamp();
    if (!geometryCounted_) {
        ++geometryChanges_;
        geometryCounted_ = true;
    }
}

void ZVEntity::backup_matrix() {
    backup();
    RenewChangeStamp();
    if (!matrixCounted_) {
        ++matrixChanges_;
        matrixCounted_ = true;
    }
}

// ---- identity and control

void ZVEntity::SetID(std::uint32_t id) {
    if (id_ != 0 || id == id_) return;
    backup();
    id_ = id;
}

void ZVEntity::SetRefControl(std::uint32_t control) {
    if (control == refControl_) return;
    backup();
    refControl_ = control;
}

bool ZVEntity::Forbids(std::uint32_t bit) const {
    if (const ZVEntity* p = GetParentEntity(); p && p->Forbids(bit)) return true;
    return !links().copious.empty() && (refControl_ & bit) != 0;
}

void ZVEntity::SetViewNum(int view) {
    backup_matrix();
    MutableMatrix().SetStandardView(view);
    UpdateAll();
}

// ---- attributes

void ZVEntity::GetAttrib(ZVEntityAttrib& a) const {
    attrib_.GetValues(a.basic);
    a.group = static_cast<unsigned char>(group_ >> 8);
    a.subGroup = static_cast<unsigned char>(group_ & 0xFF);
    a.refControl = refControl_;
    a.id = id_;
}

namespace {
enum Field { kColour, kPen, kStyle, kWidth };

unsigned char ValueOf(const ZVAttrib& a, int f) {
    switch (f) {
    case kColour: return a.GetColor();
    case kPen: return a.GetPen();
    case kStyle: return a.GetStyle();
    default: return a.GetWidth();
    }
}
unsigned char FlagsOf(const ZVAttrib& a, int f) {
    switch (f) {
    case kColour: return a.GetColorFlags();
    case kPen: return a.GetPenFlags();
    case kStyle: return a.GetStyleFlags();
    default: return a.GetWidthFlags();
    }
}
// What an entity passes to a child whose value is v: a locked value always, an own value only
// where the child's value is still inherited.
unsigned char ChildValue(const ZVAttrib& a, int f, unsigned char v) {
    const unsigned char flags = FlagsOf(a, f);
    if ((flags & ZVAttrib::kLock) != 0 || ((flags & ZVAttrib::kInherit) == 0 && v == 255)) return ValueOf(a, f);
    return v;
}
unsigned char NetValue(const ZVEntity* e, int f) {
    const ZVAttrib& a = e->GetAttrib();
    unsigned char v = (FlagsOf(a, f) & ZVAttrib::kInherit) != 0 ? 255 : ValueOf(a, f);
    int steps = 0;
    for (const ZVEntity* p = e->GetParentEntity(); p && ++steps <= ZVBase::kMaxParentDepth;
         p = p->GetParentEntity())
        v = ChildValue(p->GetAttrib(), f, v);
    return v;
}
}  // namespace

unsigned char ZVEntity::GetChildColor(unsigned char v) const { return ChildValue(attrib_, kColour, v); }
unsigned char ZVEntity::GetChildPen(unsigned char v) const { return ChildValue(attrib_, kPen, v); }
unsigned char ZVEntity::GetChildStyle(unsigned char v) const { return ChildValue(attrib_, kStyle, v); }
unsigned char ZVEntity::GetChildWidth(unsigned char v) const { return ChildValue(attrib_, kWidth, v); }

unsigned char ZVEntity::GetNetColor() const { return NetValue(this, kColour); }
unsigned char ZVEntity::GetNetPen() const { return NetValue(this, kPen); }
unsigned char ZVEntity::GetNetStyle() const { return NetValue(this, kStyle); }
unsigned char ZVEntity::GetNetWidth() const { return NetValue(this, kWidth); }

void ZVEntity::GetNetAttrib(ZVBasicAttrib& a) const {
    // The four values in one walk up the parents: placing a large selection asks for them all of
    // every member, and each value's own walk would look each parent up again.
    unsigned char v[4];
    for (const int f : {kColour, kPen, kStyle, kWidth})
        v[f] = (FlagsOf(attrib_, f) & ZVAttrib::kInherit) != 0 ? 255 : ValueOf(attrib_, f);
    int steps = 0;
    for (const ZVEntity* p = GetParentEntity(); p && ++steps <= ZVBase::kMaxParentDepth; p = p->GetParentEntity())
        for (const int f : {kColour, kPen, kStyle, kWidth}) v[f] = ChildValue(p->GetAttrib(), f, v[f]);
    a.colour = v[kColour];
    a.pen = v[kPen];
    a.style = v[kStyle];
    a.width = v[kWidth];
}

void ZVEntity::GetNetAttrib(ZVEntityAttrib& a) const {
    GetAttrib(a);
    GetNetAttrib(a.basic);
}

int ZVEntity::SetOne(int which, unsigned char value) {
    backup();
    if (!Forbids(ZVS::RC_Attrib)) {
        if (value == 255) {
            SetOneFlags(which, ZVAttrib::kInherit);
        } else {
            int r = 0;
            switch (which) {
            case kColour: r = attrib_.SetColor(value); break;
            case kPen: r = attrib_.SetPen(value); break;
            case kStyle: r = attrib_.SetStyle(value); break;
            default: r = attrib_.SetWidth(value); break;
            }
            if (r != 0) return kZVInvalid;
        }
    }
    if (!links().copious.empty()) {
        ZVEntityAttrib one;
        switch (which) {
        case kColour: one.basic.colour = value; break;
        case kPen: one.basic.pen = value; break;
        case kStyle: one.basic.style = value; break;
        default: one.basic.width = value; break;
        }
        CallAttribOverlay(one);
    }
    return 0;
}

void ZVEntity::SetOneFlags(int which, unsigned char flags) {
    if (flags > 2) return;
    backup();
    switch (which) {
    case kColour: attrib_.SetColorFlags(flags); break;
    case kPen: attrib_.SetPenFlags(flags); break;
    case kStyle: attrib_.SetStyleFlags(flags); break;
    default: attrib_.SetWidthFlags(flags); break;
    }
}

int ZVEntity::SetColor(unsigned char v) { return SetOne(kColour, v); }
int ZVEntity::SetPen(unsigned char v) { return SetOne(kPen, v); }
int ZVEntity::SetStyle(unsigned char v) { return SetOne(kStyle, v); }
int ZVEntity::SetWidth(unsigned char v) { return SetOne(kWidth, v); }
void ZVEntity::SetColorFlags(unsigned char f) { SetOneFlags(kColour, f); }
void ZVEntity::SetPenFlags(unsigned char f) { SetOneFlags(kPen, f); }
void ZVEntity::SetStyleFlags(unsigned char f) { SetOneFlags(kStyle, f); }
void ZVEntity::SetWidthFlags(unsigned char f) { SetOneFlags(kWidth, f); }

void ZVEntity::SetAttrib(const ZVEntityAttrib& a) {
    backup();
    if (a.refControl != -1) refControl_ = static_cast<std::uint32_t>(a.refControl);
    if (!Forbids(ZVS::RC_Attrib)) {
        (void)attrib_.SetValues(a.basic);
        if (a.group != 255 && static_cast<std::uint16_t>(a.group * 256 + a.subGroup) != group_)
            (void)AddToGroup(a.group, a.subGroup);
    }
    if (!links().copious.empty()) CallAttribOverlay(a);
}

// ---- matrix and coordinates

void ZVEntity::ToWorld(ZVMatrix& m) const {
    m *= GetMatrix();
    ZVBase::ToWorld(m);
}

void ZVEntity::FromWorld(ZVMatrix& m) const {
    ZVMatrix toWorld;
    ToWorld(toWorld);
    toWorld.Invert();
    m *= toWorld;
}

// Without a matrix of its own the entity adds nothing (the identity changes no value).
void ZVEntity::ToWorld(ZVCoord& p) const {
    if (matrix_) matrix_->Multiply(p);
    ZVBase::ToWorld(p);
}

void ZVEntity::FromWorld(ZVCoord& p) const {
    ZVBase::FromWorld(p);
    GetMatrix().Divide(p);
}

void ZVEntity::VectorToWorld(ZVCoord& v) const {
    if (matrix_) matrix_->VectorMultiply(v);
    ZVBase::VectorToWorld(v);
}

void ZVEntity::VectorFromWorld(ZVCoord& v) const {
    ZVBase::VectorFromWorld(v);
    GetMatrix().VectorDivide(v);
}

int ZVEntity::SetNetMatrix(const ZVMatrix& world, bool update) {
    ZVMatrix local = world;
    ZVBase::FromWorld(local);
    if (!local.IsRigidTransform()) return kZVInvalid;
    backup_matrix();
    MutableMatrix() = local;
    if (update) UpdateAll();
    return 0;
}

void ZVEntity::TranslateTo(ZVCoord world) {
    ZVBase::FromWorld(world);
    backup_matrix();
    MutableMatrix().TranslateTo(world);
}

int ZVEntity::Reparent(ZVBase* parent) {
    ZVBase* old = Parent();
    if (ZVBase::Reparent(parent) != 0) return kZVInvalid;
    if (parent && parent != old) {
        const bool levels = old && old->IsLevel() && parent->IsLevel();
        if (!levels) Update(nullptr);
    }
    return 0;
}

// ---- the weak lists

const ZVMatrix& ZVEntity::IdentityMatrix() {
    static const ZVMatrix identity;
    return identity;
}

ZVMatrix& ZVEntity::MutableMatrix() {
    if (!matrix_) matrix_ = std::make_unique<ZVMatrix>();
    return *matrix_;
}

const ZVEntity::Links& ZVEntity::links() const {
    static const Links none;
    return links_ ? *links_ : none;
}

ZVEntity::Links& ZVEntity::MakeLinks() {
    if (!links_) {
        links_ = std::make_unique<Links>();
        // The stored lists back this entity up before they change; the external list is not
        // stored and changes nothing that undo keeps.
        links_->copious.owner(this);
        links_->references.owner(this);
    }
    return *links_;
}

bool ZVEntity::add_reference(ZVBase* dependent) { return MakeLinks().references.insert(dependent); }
bool ZVEntity::remove_reference(ZVBase* dependent) { return links_ && links_->references.erase(dependent); }
bool ZVEntity::add_ext_ref(ZVBase* dependent) { return MakeLinks().extRefs.insert(dependent); }
bool ZVEntity::remove_ext_ref(ZVBase* dependent) { return links_ && links_->extRefs.erase(dependent); }

// ---- curve queries of the base class

int ZVEntity::LocalEvaluate(bool, bool, int, double, ZVCoord*, ZVCoord*, ZVCoord*, ZVCoord*) const { return kZVNotSupported; }

// A part holds entities by the million: the plain entity stays within these sizes (the block
// pool hands them out in blocks of exactly that size).
static_assert(sizeof(ZVBase) <= 96, "the entity base grew");
static_assert(sizeof(ZVEntity) <= 144, "the plain entity grew");
