#include "entities/object/ZVBase.h"

#include "base/ZVResultCode.h"
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVNumberedValues.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

#include <cmath>

ZVBase::ZVBase() = default;

ZVBase::ZVBase(ZVBase* parent) { parent_.set_raw(parent); }

ZVBase::ZVBase(const ZVBase& other) : zv_stored(other) { parent_.set_raw(other.parent_.get_even_ghost()); }

ZVBase& ZVBase::operator=(const ZVBase& other) {
    if (this == &other) return *this;
    GAtom::operator=(other);
    document_ = other.document_;
    guard_ = other.guard_;
    keys_ = other.keys_ ? std::make_unique<Keys>(*other.keys_) : nullptr;
    parent_ = other.parent_;
    return *this;
}

ZVBase::~ZVBase() = default;

void ZVBase::stream(g_stream& s) {
    GAtom::stream(s);
    s << parent_;
}

void ZVBase::call_update_callbacks(void* data, bool undoing) {
    // The guard word is the update guard: an object in the middle of its own update propagation
    // is not redrawn by the undo replay.
    if (!undoing || guard_ == 0) OnUpdate();
    GAtom::call_update_callbacks(data, undoing);
}

void ZVBase::live_to_ghost() {
    OnDestroy();
    GAtom::live_to_ghost();
}

bool ZVBase::Displayed() const {
    const ZVBase* p = Parent();
    return p && p->Displayed();
}

int ZVBase::AddToHDB(bool) { return 0; }

void ZVBase::Update(const ZVBase*) {}

int ZVBase::Export(ZVStdioFile*, unsigned char, int) { return -1; }
int ZVBase::Import(ZVStdioFile*, unsigned char, int) { return -1; }

void ZVBase::AddEntities(ZVAtomSet<ZVEntity>&) {}

bool ZVBase::IsDisplayed() const {
    const ZVBase* p = Parent();
    return p && p->IsDisplayed();
}

bool ZVBase::IsSelectable() const {
    const ZVBase* p = Parent();
    return p && p->IsSelectable();
}

bool ZVBase::IsRefDisplayed() const {
    const ZVBase* p = Parent();
    return p && p->IsRefDisplayed();
}

ZVLevel* ZVBase::GetLevel() const {
    const ZVBase* p = Parent();
    return p ? p->GetLevel() : nullptr;
}

bool ZVBase::GetLevelLabel(std::string& name, std::string& number) const {
    const ZVBase* p = Parent();
    return p && p->GetLevelLabel(name, number);
}

ZVLayout* ZVBase::GetLayout() const {
    const ZVBase* p = Parent();
    return p ? p->GetLayout() : nullptr;
}

ZVDrawInst* ZVBase::GetDrawInst() const {
    const ZVBase* p = Parent();
    return p ? p->GetDrawInst() : nullptr;
}

// Every evaluation passes through these; an empty parent link needs no look-up in the store.
void ZVBase::ToWorld(ZVCoord& p) const {
    if (parent_.is_null()) return;
    if (const ZVBase* q = Parent()) q->ToWorld(p);
}
void ZVBase::ToWorld(ZVMatrix& m) const {
    if (const ZVBase* q = Parent()) q->ToWorld(m);
}
void ZVBase::FromWorld(ZVCoord& p) const {
    if (const ZVBase* q = Parent()) q->FromWorld(p);
}
void ZVBase::FromWorld(ZVMatrix& m) const {
    if (const ZVBase* q = Parent()) q->FromWorld(m);
}
void ZVBase::VectorToWorld(ZVCoord& v) const {
    if (parent_.is_null()) return;
    if (const ZVBase* q = Parent()) q->VectorToWorld(v);
}
void ZVBase::VectorFromWorld(ZVCoord& v) const {
    if (const ZVBase* q = Parent()) q->VectorFromWorld(v);
}

int ZVBase::Reparent(ZVBase* parent) {
    ZVBase* old = Parent();
    if (parent != old) {
        if (old) old->Reparenting(this);
        backup();
        parent_.set(parent);
    }
    ZVDocumentContext* doc = GetDocumentContext();
    if (!doc) return 0;
    return OnAddToDocument(doc) ? 0 : kZVInvalid;
}

bool ZVBase::OnAddToDocument(ZVDocumentContext* doc) {
    document_ = doc;
    return true;
}

bool ZVBase::OnCleanObject(std::string&) {
    backup();
    return true;
}

ZVDocumentContext* ZVBase::GetDocumentContext() const {
    if (!document_) LookupDocument();
    return document_;
}

ZVPartDoc* ZVBase::GetDocument() const {
    ZVDocumentContext* doc = GetDocumentContext();
    return doc ? doc->PartDocument() : nullptr;
}

ZVPartDoc* ZVBase::CachedDocument() const {
    return document_ ? document_->PartDocument() : nullptr;
}

void ZVBase::LookupDocument() const {
    if (const ZVBase* p = Parent()) document_ = p->GetDocumentContext();
}

std::string ZVBase::TreeText() const { return ZVDoctorNode::TreeText(this); }

// ---- verify text

namespace {

std::string CatalogFormat(unsigned id, std::initializer_list<ZVTextArg> values) {
    std::string line = ZVWinApp::FormatString(id, values);
    if (line.empty() || line.back() != '\n') line += "\r\n";
    return line;
}

double SnapZero(double v) { return std::fabs(v) <= 1e-8 ? 0.0 : v; }

}  // namespace

int ZVBase::OnVerifyEntity(std::string& text, int&) {
    text += GetTypeString();
    text += "\r\n";
    const ZVLevel* level = GetLevel();
    for (const ZVBase* p = Parent(); p; p = p->Parent()) {
        text += CatalogFormat(536, {p->GetTypeString()});
        if (static_cast<const void*>(p) == static_cast<const void*>(level)) break;
    }
    if (level) AppendLevelVerifyLine(text);
    return 0;
}

void ZVBase::AddVerifyValue(std::string& text, unsigned id, double value, int& line) {
    value = SnapZero(value);
    text += CatalogFormat(id, {value, line});
    ZVNumberedValues::Set(static_cast<unsigned>(line), value);
    ++line;
}

void ZVBase::AddVerifyValue(std::string& text, unsigned id, int index, double value, int& line) {
    value = SnapZero(value);
    text += CatalogFormat(id, {index, value, line});
    ZVNumberedValues::Set(static_cast<unsigned>(line), value);
    ++line;
}

void ZVBase::AddVerifyValue(std::string& text, unsigned id, int value, int& line) {
    text += CatalogFormat(id, {value, line});
    ZVNumberedValues::Set(static_cast<unsigned>(line), value);
    ++line;
}

void ZVBase::AddVerifyValue(std::string& text, unsigned id, unsigned long value, int& line) {
    text += CatalogFormat(id, {static_cast<long long>(value), line});
    ZVNumberedValues::Set(static_cast<unsigned>(line), static_cast<double>(value));
    ++line;
}

void ZVBase::AddVerifyValues(std::string& text, unsigned headingId, unsigned firstId, int n, const ZVCoord& p,
                             int& line) {
    if (headingId != 0) text += CatalogFormat(headingId, {});
    const double v[3] = {p.x(), p.y(), p.z()};
    for (unsigned i = 0; i < 3; ++i) AddVerifyValue(text, firstId + i, n, v[i], line);
}

// ---- browser rows

int ZVBase::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem(Type.class_name(), item);
    node->InsertItem("Parent", row, ZVDoctorNode::TreeText(Parent()).c_str());
    char doc[24];
    std::snprintf(doc, sizeof doc, "0x%p", static_cast<const void*>(CachedDocument()));
    node->InsertItem("PartDoc", row, doc);
    node->InsertItem("SKey", row, GetSegmentKey(false));
    node->InsertItem("RSKey", row, GetSegmentKey(true));
    node->InsertItem("GKey", row, GetGeometryKey(false));
    node->InsertItem("RGKey", row, GetGeometryKey(true));
    return 0;
}
