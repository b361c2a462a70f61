/*
 * Lets the entity-pointer containers work on test atoms and turns their callbacks into lines of
 * text. InstallTestAtoms must run before a container has to resolve a TestRef, since it hands
 * zv_ptr_base the resolver that leads from the reference to its target. The container callbacks
 * all end in Log or LogMap, which use Tag to name the atoms by number.
 */
#include "ContainerTestAtoms.h"

#include "core/zv_entity_resolver.h"

namespace {

class TestResolver final : public zv_entity_resolver {
public:
    const g_type& entity_type() const override { return TestEntityBase::Type; }
    const g_type& ent_ref_type() const override { return TestRef::Type; }
    // The cast is unchecked, so each atom passed in as a reference must really be a TestRef.
    GAtom* entity_of(GAtom& ref) const override { return static_cast<TestRef&>(ref).target.get(); }
    // A reference without a target answers 33, any other 0.
    int status_of(GAtom& ref) const override { return static_cast<TestRef&>(ref).target.get() ? 0 : 33; }
    // Two references without a target count as the same entity.
    bool same_entity(GAtom& a, GAtom& b) const override {
        return static_cast<TestRef&>(a).target.get() == static_cast<TestRef&>(b).target.get();
    }
    // Orders by the serial number of the target, not by address or tag. Comparing instead of
    // subtracting keeps the result free of overflow.
    int compare(GAtom& a, GAtom& b) const override {
        auto sa = static_cast<TestRef&>(a).target.target_serial(), sb = static_cast<TestRef&>(b).target.target_serial();
        return sa < sb ? -1 : sa > sb ? 1 : 0;
    }
    void held_by(GAtom&, GAtom&) const override {}
};

}  // namespace

void InstallTestAtoms() {
    // Only the address is handed over below, so the resolver must live as long as the program;
    // being static, it is also built just once.
    static const TestResolver resolver;
    g_register_types<TestEntity, TestRef, TestHolder>();
    zv_ptr_base::set_entity_resolver(&resolver);
}

int Tag(const zv_ptr_base& p) {
    auto* e = dynamic_cast<TestEntity*>(p.CastToGAtom());
    // 0 stands for a null pointer and -1 for one that is set but reaches no TestEntity. An entity
    // left at its default tag 0 reads like null, so give test entities other tags.
    return e ? e->tag : (p.library_ptr().is_null() ? 0 : -1);
}

namespace {
void Log(void* context, const char* what, const zv_ptr_call_data* d) {
    // An element with tag 7 and no relative, reported with kind 1, gives "add:1:7:0".
    static_cast<CallbackLog*>(context)->lines.push_back(std::string(what) + ":" + std::to_string(d->kind) +
                                                        ":" + std::to_string(Tag(d->element)) + ":" +
                                                        std::to_string(Tag(d->relative)));
}
void LogMap(void* context, const char* what, const zv_ptr_map_call_data* d) {
    // A pair shows both its tags, as in "add:1:3-4:0", but the relative pair shows only its first.
    static_cast<CallbackLog*>(context)->lines.push_back(
        std::string(what) + ":" + std::to_string(d->kind) + ":" + std::to_string(Tag(d->pair.first)) + "-" +
        std::to_string(Tag(d->pair.second)) + ":" + std::to_string(Tag(d->relative.first)));
}
}  // namespace

// The context is the log that Watch passed as this, so the log must stay in place while the
// container can still call back.
void CallbackLog::Added(void*, void* data, GAtom*, void* context) {
    Log(context, "add", static_cast<zv_ptr_call_data*>(data));
}
void CallbackLog::PreRemove(void*, void* data, GAtom*, void* context) {
    Log(context, "pre", static_cast<zv_ptr_call_data*>(data));
}
void CallbackLog::Removed(void*, void* data, GAtom*, void* context) {
    Log(context, "rem", static_cast<zv_ptr_call_data*>(data));
}
void CallbackLog::MapAdded(void*, void* data, GAtom*, void* context) {
    LogMap(context, "add", static_cast<zv_ptr_map_call_data*>(data));
}
void CallbackLog::MapRemoved(void*, void* data, GAtom*, void* context) {
    LogMap(context, "rem", static_cast<zv_ptr_map_call_data*>(data));
}
