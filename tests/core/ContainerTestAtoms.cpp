#include "ContainerTestAtoms.h"

const TestEntityBase::GType TestEntityBase::Type;
const g_type_of<TestEntity> TestEntity::Type("T", "TestEntity", "TENT", &TestEntityBase::Type, 1);
const g_type_of<TestRef> TestRef::Type("T", "ZVEntRef", "TREF", &GAtom::Type, 1);
const g_type_of<TestHolder> TestHolder::Type("T", "TestHolder", "THLD", &GAtom::Type, 1);

void TestRef::Install() {
    zv_ent_ref_ops ops;
    ops.get_entity = [](GAtom* ref) { return static_cast<TestRef*>(ref)->target.get(); };
    ops.get_status = [](GAtom* ref) { return static_cast<TestRef*>(ref)->target.get() ? 0 : 33; };
    ops.equal = [](GAtom* a, GAtom* b) {
        return static_cast<TestRef*>(a)->target.get() == static_cast<TestRef*>(b)->target.get();
    };
    ops.compare = [](GAtom* a, GAtom* b) {
        auto sa = static_cast<TestRef*>(a)->target.target_serial(),
             sb = static_cast<TestRef*>(b)->target.target_serial();
        return sa < sb ? -1 : sa > sb ? 1 : 0;
    };
    zv_ptr_base::set_ent_ref_ops(ops);
}

int Tag(const zv_ptr_base& p) {
    auto* e = dynamic_cast<TestEntity*>(p.CastToGAtom());
    return e ? e->tag : (p.library_ptr().is_null() ? 0 : -1);
}

namespace {
void Log(void* context, const char* what, const zv_ptr_call_data* d) {
    static_cast<CallbackLog*>(context)->lines.push_back(std::string(what) + ":" + std::to_string(d->kind) +
                                                        ":" + std::to_string(Tag(d->element)) + ":" +
                                                        std::to_string(Tag(d->relative)));
}
void LogMap(void* context, const char* what, const zv_ptr_map_call_data* d) {
    static_cast<CallbackLog*>(context)->lines.push_back(
        std::string(what) + ":" + std::to_string(d->kind) + ":" + std::to_string(Tag(d->pair.first)) + "-" +
        std::to_string(Tag(d->pair.second)) + ":" + std::to_string(Tag(d->relative.first)));
}
}  // namespace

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
