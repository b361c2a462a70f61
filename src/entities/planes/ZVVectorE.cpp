/*
 * Derives a vector's matrix from one linked entity, a segment, a parameter and a direction flag.
 * Create, the constructor, Update and SetReversed all end in the same generation from these
 * inputs. The link to the entity is adopted in initialize and registered when the vector enters a
 * document.
 */
#include "entities/planes/ZVVectorE.h"

#include "entities/object/ZVDoctorNode.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

ZVVectorE::ZVVectorE() = default;

ZVVectorE::ZVVectorE(ZVBase* parent, const ZVEntityAttrib& attrib, double scale, bool reversed,
                     const zv_ptr<ZVEntity>& entity, int segment, double parameter)
    : zv_stored(parent, attrib, scale), reversed_(reversed), segment_(segment), param_(parameter) {
    entity_ = entity;
    ZVMatrix m;
    if (Generate(m) == 0) (void)SetNetMatrix(m, false);
}

int ZVVectorE::Create(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, double scale, bool reversed,
                      const zv_ptr<ZVEntity>& entity, int segment, double parameter, ZVVectorE*& made) {
    made = nullptr;
    ZVMatrix m;
    // Tests the inputs before the store is touched; the constructor then repeats the generation to
    // set the new object's own matrix.
    if (const int rc = GenerateVector(entity, reversed, segment, parameter, m); rc != 0) return rc;
    made = store.create<ZVVectorE>(parent, attrib, scale, reversed, entity, segment, parameter);
    return 0;
}

void ZVVectorE::stream(g_stream& s) {
    ZVVector::stream(s);
    // The stored order puts the entity last, unlike the argument order of GenerateVector.
    s << reversed_ << segment_ << param_ << entity_;
}

void ZVVectorE::initialize() {
    ZVVector::initialize();
    AdoptLink(entity_);
}

int ZVVectorE::Generate(ZVMatrix& m) const { return GenerateVector(entity_, reversed_, segment_, param_, m); }

void ZVVectorE::Update(const ZVBase*) {
    ZVMatrix m;
    const int rc = Generate(m);
    Regenerated(rc, m);
}

bool ZVVectorE::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVVector::OnAddToDocument(doc)) return false;
    RegisterLink(entity_);
    return true;
}

int ZVVectorE::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVVector::AddToTree(node, item);
    node->InsertItem("Reversed", item, reversed_ ? 1 : 0);
    return 0;
}

void ZVVectorE::SetReversed(bool reversed) {
    // Has to run before the assignment, while the flag and the matrix still hold their old state.
    backup_geometry();
    reversed_ = reversed;
    // Null is fine here because Update ignores its argument.
    Update(nullptr);
}
