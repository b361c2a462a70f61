// libFuzzer target for the object-stream reader, containers included. Whatever the bytes, a read
// either succeeds, and then the store writes the atoms again and reads that back, and undoing the
// read leaves the store empty; or it fails and leaves the store empty. Anything else aborts.
// Built only with clang (see scripts/fuzz-objstore.sh); ZV_FUZZ_SEEDS=<folder> writes seed
// streams there at start-up.
#include "ContainerTestAtoms.h"
#include "core/ZVRegisterCoreTypes.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void WriteSeeds(const char* folder) {
    InstallTestAtoms();
    ZVStore store;
    TestHolder* h = store.create<TestHolder>();
    std::vector<TestEntity*> es;
    for (int i = 1; i <= 5; ++i) {
        es.push_back(store.create<TestEntity>());
        es.back()->tag = i;
    }
    for (int i : {3, 0, 4}) h->plain.insert(zv_ptr_base(es[static_cast<std::size_t>(i)], 2));
    for (int i : {4, 1, 2}) h->set.insert(zv_ptr_base(es[static_cast<std::size_t>(i)], 2));
    h->map.insert(zv_ptr_pair(zv_ptr_base(es[0], 2), zv_ptr_base(es[1], 2)));
    h->omegaMap.insert(zv_ptr_pair(zv_ptr_base(es[2], 2), zv_ptr_base(es[3], 2)));
    for (int i : {2, 0}) h->members.insert(es[static_cast<std::size_t>(i)]);
    std::ofstream(std::string(folder) + "/holder.bin", std::ios::binary) << store.write(g_encoding::binary);
    std::ofstream(std::string(folder) + "/holder.txt", std::ios::binary) << store.write(g_encoding::text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZVRegisterCoreTypes();
    InstallTestAtoms();
    if (const char* folder = std::getenv("ZV_FUZZ_SEEDS")) WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ZVStore store;
    auto read = store.read(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read.ok()) {
        if (store.live_count() != 0) std::abort();
        return 0;
    }
    const std::string again = store.write(g_encoding::binary);
    ZVStore second;
    if (!second.read(again).ok()) std::abort();
    if (store.live_count() != 0 && (!store.undo() || store.live_count() != 0)) std::abort();
    return 0;
}
